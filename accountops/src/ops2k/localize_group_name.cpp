// The built-in groups by SID, and their local names.
#include "ops2k/localize_group_name.h"

#include "common/group_membership.h"
#include <errhandlingapi.h>
#include <sddl.h>
#include <winbase.h>

namespace kvops {

namespace {

struct BuiltinGroup {
    const char16_t* englishName;
    const char16_t* sid;
};

constexpr BuiltinGroup kBuiltinGroups[] = {{u"Administrators", u"S-1-5-32-544"},
                                           {u"Users", u"S-1-5-32-545"},
                                           {u"Guests", u"S-1-5-32-546"}};

// Name and domain buffers of the look-up, in characters.
constexpr DWORD kLookupBuffer = 255;

} // namespace

INT LocalizeGroupName(std::u16string* groupName) {
    const char16_t* sidText = nullptr;
    for (const BuiltinGroup& group : kBuiltinGroups) {
        if (*groupName == group.englishName)
            sidText = group.sid;
    }
    if (sidText == nullptr)
        return 0;
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(sidText, &sid))
        return static_cast<INT>(GetLastError());
    WCHAR name[kLookupBuffer] = {};
    WCHAR domain[kLookupBuffer] = {};
    DWORD nameSize = kLookupBuffer;
    DWORD domainSize = kLookupBuffer;
    SID_NAME_USE use = SidTypeUnknown;
    BOOL found = LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use);
    DWORD err = found ? ERROR_SUCCESS : GetLastError();
    LocalFree(sid);
    if (!found)
        return static_cast<INT>(err);
    groupName->assign(name, nameSize < kMaxGroupName ? nameSize : kMaxGroupName);
    return 1;
}

} // namespace kvops
