// This computer's local security policy, named by the computer's name.
#include "operations/local_policy.h"

#include <string>

#include "common/product_account.h"

namespace kvops {

LSA_HANDLE OpenLocalPolicy() {
    std::u16string computer;
    if (ThisComputerName(&computer) != ERROR_SUCCESS)
        return nullptr;
    LSA_UNICODE_STRING system{};
    system.Buffer = computer.data();
    system.Length = static_cast<USHORT>(computer.size() * sizeof(WCHAR));
    system.MaximumLength = static_cast<USHORT>(system.Length + sizeof(WCHAR));
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    NTSTATUS status = LsaOpenPolicy(&system, &attributes, POLICY_ALL_ACCESS, &policy);
    if (LsaNtStatusToWinError(status) != ERROR_SUCCESS)
        return nullptr;
    return policy;
}

} // namespace kvops
