// Walking key trees through the registry functions.
#include "registry_tree.h"

#include <utility>

#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>
#include <kvwin/store_transaction.h>

namespace kvwin::tool {

namespace {

constexpr size_t kFirstNameBuffer = 256;
constexpr size_t kLargestNameBuffer = 1u << 24;

template <typename Enum> LONG EnumName(Enum enumerate, std::string* name) {
    std::string buffer(kFirstNameBuffer, '\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG err = enumerate(buffer.data(), &size);
        if (err == ERROR_MORE_DATA && buffer.size() < kLargestNameBuffer) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (err != ERROR_SUCCESS)
            return err;
        name->assign(buffer.data(), size);
        return ERROR_SUCCESS;
    }
}

} // namespace

LONG EnumKeyName(HKEY key, DWORD index, std::string* name) {
    return EnumName(
        [&](char* buffer, DWORD* size) {
            return RegEnumKeyExA(key, index, buffer, size, nullptr, nullptr, nullptr, nullptr);
        },
        name);
}

LONG EnumValueName(HKEY key, DWORD index, std::string* name) {
    return EnumName(
        [&](char* buffer, DWORD* size) {
            return RegEnumValueA(key, index, buffer, size, nullptr, nullptr, nullptr, nullptr);
        },
        name);
}

LONG ForEachValue(HKEY key, const std::function<void(ExportValue&&)>& visit) {
    for (DWORD index = 0;; ++index) {
        ExportValue value;
        LONG err = EnumValueName(key, index, &value.name);
        if (err == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (err == ERROR_SUCCESS)
            err = ReadRegValue(key, value.name.c_str(), &value.type, &value.data);
        if (err != ERROR_SUCCESS)
            return err;
        visit(std::move(value));
    }
}

LONG ForEachSubkeyName(HKEY key, const std::function<void(std::string&&)>& visit) {
    for (DWORD index = 0;; ++index) {
        std::string name;
        LONG err = EnumKeyName(key, index, &name);
        if (err == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (err != ERROR_SUCCESS)
            return err;
        visit(std::move(name));
    }
}

LONG ReadTree(const KeyName& top, std::vector<ExportKey>* keys) {
    keys->clear();
    // Depth first with an explicit stack: (full path, subkey path under the root).
    std::vector<std::pair<std::string, std::string>> pending{{top.Full(), top.subkey}};
    while (!pending.empty()) {
        auto [path, subkey] = std::move(pending.back());
        pending.pop_back();
        RegKey key;
        LONG err = RegOpenKeyExA(top.root, subkey.c_str(), 0, KEY_READ, key.out());
        if (err != ERROR_SUCCESS)
            return err;
        ExportKey entry;
        entry.path = path;
        err = ForEachValue(key.get(),
                           [&](ExportValue&& value) { entry.values.push_back(std::move(value)); });
        if (err != ERROR_SUCCESS)
            return err;
        keys->push_back(std::move(entry));

        std::vector<std::string> children;
        err = ForEachSubkeyName(key.get(),
                                [&](std::string&& name) { children.push_back(std::move(name)); });
        if (err != ERROR_SUCCESS)
            return err;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            std::string childSubkey = subkey.empty() ? *it : subkey + "\\" + *it;
            pending.emplace_back(path + "\\" + *it, std::move(childSubkey));
        }
    }
    return ERROR_SUCCESS;
}

LONG WriteTree(const std::vector<ExportKey>& keys, std::string* error) {
    kvwin::StoreTransaction tx;
    if (tx.status() != ERROR_SUCCESS) {
        *error = "the machine store cannot be written";
        return static_cast<LONG>(tx.status());
    }
    for (const ExportKey& entry : keys) {
        KeyName name;
        if (!ParseKeyName(entry.path, &name)) {
            *error = "unknown root key in [" + entry.path + "]";
            return ERROR_BADKEY;
        }
        RegKey key;
        LONG err = RegCreateKeyExA(name.root, name.subkey.c_str(), 0, nullptr, 0, KEY_WRITE,
                                   nullptr, key.out(), nullptr);
        if (err != ERROR_SUCCESS) {
            *error = "cannot create [" + entry.path + "]";
            return err;
        }
        for (const ExportValue& value : entry.values) {
            err = RegSetValueExA(key.get(), value.name.c_str(), 0, value.type,
                                 reinterpret_cast<const BYTE*>(value.data.data()),
                                 static_cast<DWORD>(value.data.size()));
            if (err != ERROR_SUCCESS) {
                *error = "cannot set a value in [" + entry.path + "]";
                return err;
            }
        }
    }
    DWORD err = tx.Commit();
    if (err != ERROR_SUCCESS)
        *error = "the import could not be committed";
    return static_cast<LONG>(err);
}

} // namespace kvwin::tool
