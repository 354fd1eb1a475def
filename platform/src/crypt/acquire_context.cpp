// CryptAcquireContextA and CryptReleaseContext: the one provider there is
// (the base RSA provider, PROV_RSA_FULL) and its key containers.
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "crypt/crypt_errors.h"
#include "crypt/crypt_objects.h"
#include "crypt/key_containers.h"
#include <kvwin/ascii.h>
#include <wincrypt.h>

using namespace kvwin::crypt;

namespace {

constexpr DWORD kKnownFlags = CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET |
                              CRYPT_MACHINE_KEYSET | CRYPT_SILENT;
constexpr size_t kMaxContainerName = MAX_PATH;
constexpr DWORD kMaxProviderType = 999;

// ERROR_SUCCESS when the provider name and type select the base provider.
DWORD CheckProvider(LPCSTR name, DWORD type) {
    if (name == nullptr || *name == '\0') {
        if (type == 0 || type > kMaxProviderType)
            return static_cast<DWORD>(NTE_BAD_PROV_TYPE);
        return type == PROV_RSA_FULL ? ERROR_SUCCESS : static_cast<DWORD>(NTE_PROV_TYPE_NOT_DEF);
    }
    if (!kvwin::EqualsIgnoringAsciiCase(name, MS_DEF_PROV_A))
        return static_cast<DWORD>(NTE_KEYSET_NOT_DEF);
    return type == PROV_RSA_FULL ? ERROR_SUCCESS : static_cast<DWORD>(NTE_PROV_TYPE_NO_MATCH);
}

// A null or empty name is the default container, named after the
// process's account.
std::string ContainerName(LPCSTR given) {
    if (given != nullptr && *given != '\0')
        return given;
    uid_t uid = geteuid();
    passwd entry{};
    passwd* account = nullptr;
    char buf[1024];
    if (getpwuid_r(uid, &entry, buf, sizeof(buf), &account) == 0 && account != nullptr)
        return account->pw_name;
    return "uid" + std::to_string(uid);
}

const char* SeamName(DWORD flags) {
    if (flags & CRYPT_DELETEKEYSET)
        return "CryptAcquireContextA.DELETEKEYSET";
    if (flags & CRYPT_NEWKEYSET)
        return "CryptAcquireContextA.NEWKEYSET";
    return "CryptAcquireContextA.open";
}

} // namespace

extern "C" BOOL WINAPI CryptAcquireContextA(HCRYPTPROV* phProv, LPCSTR szContainer,
                                            LPCSTR szProvider, DWORD dwProvType, DWORD dwFlags) {
    if (SeamFails("CryptAcquireContextA") || SeamFails(SeamName(dwFlags)))
        return FALSE;
    const DWORD verify = dwFlags & CRYPT_VERIFYCONTEXT;
    const bool create = dwFlags & CRYPT_NEWKEYSET;
    const bool remove = dwFlags & CRYPT_DELETEKEYSET;
    const bool machine = dwFlags & CRYPT_MACHINE_KEYSET;
    if ((dwFlags & ~kKnownFlags) != 0 || (create && remove) ||
        (verify != 0 && (verify != CRYPT_VERIFYCONTEXT || create || remove)))
        return Fail(NTE_BAD_FLAGS);
    if (DWORD err = CheckProvider(szProvider, dwProvType))
        return Fail(err);
    if (phProv == nullptr && !remove)
        return Fail(ERROR_INVALID_PARAMETER);
    if (phProv != nullptr)
        *phProv = 0;

    if (verify != 0) {
        // A context without a container takes no container name.
        if (szContainer != nullptr && *szContainer != '\0')
            return Fail(NTE_BAD_FLAGS);
        *phProv = AddCryptHandle(HandleKind::CryptProvider,
                                 std::make_shared<ProviderContext>(std::string(), machine));
        return TRUE;
    }
    if (szContainer != nullptr && std::strlen(szContainer) > kMaxContainerName)
        return Fail(NTE_BAD_KEYSET_PARAM);
    std::string name = ContainerName(szContainer);

    DWORD err = remove   ? DeleteKeyContainer(name, machine)
                : create ? CreateKeyContainer(name, machine)
                         : OpenKeyContainer(name, machine);
    if (err != ERROR_SUCCESS)
        return Fail(err);
    if (remove)
        return TRUE;
    *phProv = AddCryptHandle(HandleKind::CryptProvider,
                             std::make_shared<ProviderContext>(std::move(name), machine));
    return TRUE;
}

extern "C" BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags) {
    if (SeamFails("CryptReleaseContext"))
        return FALSE;
    if (!RemoveCryptHandle(hProv, HandleKind::CryptProvider))
        return Fail(ERROR_INVALID_HANDLE);
    // As on Windows, flags other than 0 fail the call but the context is
    // released all the same.
    if (dwFlags != 0)
        return Fail(NTE_BAD_FLAGS);
    return TRUE;
}
