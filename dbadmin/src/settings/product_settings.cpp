// Reading and writing string values of the product registry key. Every key
// is opened one below the other and closed by its owner, whatever step fails.
#include "settings/product_settings.h"

#include <vector>

#include <kvwin/reg_key.h>
#include <winreg.h>

namespace dbadmin {
namespace {

// The product registry key, one level at a time below HKEY_LOCAL_MACHINE.
constexpr const char* kProductKeyPath[] = {"SOFTWARE", "Dalvorn", "Korvane", "5"};

// Longest REG_SZ value read: 253 characters and the terminating zero.
constexpr DWORD kReadBufferSize = 254;

// The keys of the path, parents first; the last one is where values go.
class KeyChain {
  public:
    HKEY Last() const { return keys_.empty() ? HKEY_LOCAL_MACHINE : keys_.back().get(); }

    // false with the call's result in status when the key cannot be made.
    bool Create(const char* name, LSTATUS* status) {
        kvwin::RegKey key;
        DWORD disposition = 0;
        *status = RegCreateKeyExA(Last(), name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                  nullptr, key.out(), &disposition);
        if (*status != ERROR_SUCCESS)
            return false;
        keys_.push_back(std::move(key));
        return true;
    }

    bool Open(const char* name) {
        kvwin::RegKey key;
        if (RegOpenKeyExA(Last(), name, 0, KEY_READ, key.out()) != ERROR_SUCCESS)
            return false;
        keys_.push_back(std::move(key));
        return true;
    }

    ~KeyChain() {
        // Children close before their parents.
        while (!keys_.empty())
            keys_.pop_back();
    }

  private:
    std::vector<kvwin::RegKey> keys_;
};

} // namespace

int WriteProductSetting(const std::string& subkey, const std::string& valueName,
                        const std::string& value, LSTATUS* status) {
    LSTATUS result = ERROR_SUCCESS;
    if (!status)
        status = &result;
    KeyChain keys;
    for (const char* name : kProductKeyPath) {
        if (!keys.Create(name, status))
            return -1;
    }
    if (!keys.Create(subkey.c_str(), status))
        return -1;
    const auto* data = reinterpret_cast<const BYTE*>(value.c_str());
    *status = RegSetValueExA(keys.Last(), valueName.c_str(), 0, REG_SZ, data,
                             static_cast<DWORD>(value.size() + 1));
    return *status == ERROR_SUCCESS ? 0 : -1;
}

std::string ReadProductSetting(const std::string& subkey, const std::string& valueName) {
    KeyChain keys;
    for (const char* name : kProductKeyPath) {
        if (!keys.Open(name))
            return "";
    }
    if (!subkey.empty() && !keys.Open(subkey.c_str()))
        return "";
    BYTE buffer[kReadBufferSize] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(keys.Last(), valueName.c_str(), nullptr, &type, buffer, &size) !=
        ERROR_SUCCESS)
        return "";
    if (type != REG_SZ)
        return "";
    if (size > sizeof buffer)
        size = sizeof buffer;
    std::string text(reinterpret_cast<const char*>(buffer), size);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

} // namespace dbadmin
