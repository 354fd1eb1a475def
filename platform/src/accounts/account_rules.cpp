// Computer names, administrators, qualified account names and password
// hashes of the account calls.
#include "accounts/account_rules.h"

#include <crypt.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "security/sid_bytes.h"
#include "text/utf8.h"
#include <kvwin/wide_text.h>
#include <winbase.h>
#include <winerror.h>

namespace kvwin::accounts {

namespace {

// libxcrypt's default cost for yescrypt.
constexpr const char* kHashPrefix = "$y$";

bool SameFold(const std::u16string& a, const std::u16string& b) {
    return FoldedName(a) == FoldedName(b);
}

std::string ProcessUserName() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> scratch(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == ERANGE &&
           scratch.size() < (1u << 20))
        scratch.resize(scratch.size() * 2);
    return found != nullptr && entry.pw_name != nullptr ? entry.pw_name : "";
}

} // namespace

std::u16string ComputerName() {
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size))
        return u"";
    return std::u16string(name, size);
}

bool IsThisComputer(const char16_t* server) {
    if (server == nullptr || *server == u'\0')
        return true;
    std::u16string name(server);
    if (name.starts_with(u"\\\\"))
        name.erase(0, 2);
    std::u16string own = ComputerName();
    return !own.empty() && SameFold(name, own);
}

DWORD CallerIsAdministrator(AccountTables& tables, bool* yes) {
    *yes = geteuid() == 0;
    if (*yes)
        return ERROR_SUCCESS;
    std::u16string name;
    if (!text::DecodeUtf8(ProcessUserName(), true, &name) || name.empty())
        return ERROR_SUCCESS;
    std::optional<Principal> account;
    if (DWORD err = tables.FindByName(name, &account))
        return err;
    if (!account || account->kind != PrincipalKind::User)
        return ERROR_SUCCESS;
    return tables.IsMember(security::kAdministratorsSid, account->sid, yes);
}

DWORD RequireAdministrator(AccountTables& tables) {
    bool admin = false;
    if (DWORD err = CallerIsAdministrator(tables, &admin))
        return err;
    return admin ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD FindNamed(AccountTables& tables, const char16_t* name, PrincipalKind kind, DWORD missing,
                std::optional<Principal>* out) {
    if (DWORD err = tables.FindByName(WideString(name), out))
        return err;
    if (!*out || (*out)->kind != kind)
        return missing;
    return ERROR_SUCCESS;
}

std::u16string DomainOf(const Principal& principal) {
    return principal.kind == PrincipalKind::Group ? std::u16string(kBuiltinDomain) : ComputerName();
}

DWORD FindAccount(AccountTables& tables, const std::u16string& qualified,
                  std::optional<Principal>* out) {
    out->reset();
    size_t slash = qualified.find(u'\\');
    std::u16string name = slash == std::u16string::npos ? qualified : qualified.substr(slash + 1);
    if (name.empty())
        return ERROR_SUCCESS;
    std::optional<Principal> found;
    if (DWORD err = tables.FindByName(name, &found))
        return err;
    if (found && slash != std::u16string::npos &&
        !SameFold(qualified.substr(0, slash), DomainOf(*found)))
        return ERROR_SUCCESS;
    *out = std::move(found);
    return ERROR_SUCCESS;
}

std::optional<std::string> HashPassword(const std::u16string& password) {
    std::string bytes;
    if (!text::EncodeUtf8(password, true, &bytes))
        return std::nullopt;
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(kHashPrefix, 0, nullptr, 0, setting, sizeof(setting)) == nullptr)
        return std::nullopt;
    auto data = std::make_unique<crypt_data>();
    const char* hash = crypt_r(bytes.c_str(), setting, data.get());
    if (hash == nullptr || hash[0] == '*')
        return std::nullopt;
    return std::string(hash);
}

bool PasswordMatches(const std::u16string& password, const std::string& hash) {
    std::string bytes;
    if (hash.empty() || !text::EncodeUtf8(password, true, &bytes))
        return false;
    auto data = std::make_unique<crypt_data>();
    const char* again = crypt_r(bytes.c_str(), hash.c_str(), data.get());
    if (again == nullptr || again[0] == '*')
        return false;
    std::string computed(again);
    if (computed.size() != hash.size())
        return false;
    unsigned char differ = 0; // compared in full, whatever the first difference
    for (size_t i = 0; i < hash.size(); ++i)
        differ |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return differ == 0;
}

} // namespace kvwin::accounts
