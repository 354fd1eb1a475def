// Applying a registration script to the registry: registration writes the
// tree; unregistration removes exactly what registration creates, keeping
// NoRemove keys (and the keys above them).
#include "comserver/registration_script.h"
#include <kvwin/reg_key.h>

namespace kvwin::com::script {
namespace {

bool Missing(LONG err) {
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

LONG SetValue(HKEY key, const std::string& name, const Value& value) {
    switch (value.type) {
    case ValueType::None:
        return ERROR_SUCCESS;
    case ValueType::String:
    case ValueType::ExpandString:
        return RegSetValueExA(key, name.c_str(), 0,
                              value.type == ValueType::String ? REG_SZ : REG_EXPAND_SZ,
                              reinterpret_cast<const BYTE*>(value.text.c_str()),
                              static_cast<DWORD>(value.text.size() + 1));
    case ValueType::Dword:
        return RegSetValueExA(key, name.c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&value.number), sizeof(DWORD));
    }
    return ERROR_INVALID_DATA;
}

LONG RegisterKey(HKEY parent, const Key& key) {
    if (key.flag == KeyFlag::ForceRemove) {
        const LONG err = RegDeleteTreeA(parent, key.name.c_str());
        if (err != ERROR_SUCCESS && !Missing(err))
            return err;
    }
    kvwin::RegKey opened;
    LONG err = RegCreateKeyExA(parent, key.name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                               opened.out(), nullptr);
    if (err != ERROR_SUCCESS)
        return err;
    if ((err = SetValue(opened.get(), "", key.defaultValue)) != ERROR_SUCCESS)
        return err;
    for (const NamedValue& named : key.values) {
        if ((err = SetValue(opened.get(), named.name, named.value)) != ERROR_SUCCESS)
            return err;
    }
    for (const Key& subkey : key.subkeys) {
        if ((err = RegisterKey(opened.get(), subkey)) != ERROR_SUCCESS)
            return err;
    }
    return ERROR_SUCCESS;
}

LONG UnregisterKey(HKEY parent, const Key& key) {
    if (key.flag != KeyFlag::NoRemove) {
        const LONG err = RegDeleteTreeA(parent, key.name.c_str());
        return Missing(err) ? ERROR_SUCCESS : err;
    }
    kvwin::RegKey opened;
    LONG err = RegOpenKeyExA(parent, key.name.c_str(), 0, KEY_ALL_ACCESS, opened.out());
    if (Missing(err))
        return ERROR_SUCCESS;
    if (err != ERROR_SUCCESS)
        return err;
    for (const NamedValue& named : key.values) {
        err = RegDeleteValueA(opened.get(), named.name.c_str());
        if (err != ERROR_SUCCESS && !Missing(err))
            return err;
    }
    for (const Key& subkey : key.subkeys) {
        if ((err = UnregisterKey(opened.get(), subkey)) != ERROR_SUCCESS)
            return err;
    }
    return ERROR_SUCCESS;
}

HRESULT Apply(const Script& script, LONG (*apply)(HKEY, const Key&)) {
    for (const Root& root : script.roots) {
        for (const Key& key : root.keys) {
            const LONG err = apply(root.key, key);
            if (err != ERROR_SUCCESS)
                return HRESULT_FROM_WIN32(static_cast<DWORD>(err));
        }
    }
    return S_OK;
}

} // namespace

HRESULT ApplyRegistration(const Script& script) {
    return Apply(script, &RegisterKey);
}

HRESULT ApplyUnregistration(const Script& script) {
    return Apply(script, &UnregisterKey);
}

} // namespace kvwin::com::script
