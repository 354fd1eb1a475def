// Self-registration: scripts and type-library keys written or removed in
// one store transaction, so that a failure anywhere leaves the registry as
// it was.
#include <kvwin/registrar.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <vector>

#include "com/guid_text.h"
#include "comserver/registration_script.h"
#include "host/host_paths.h"
#include <kvwin/store_transaction.h>

namespace kvwin::com {
namespace {

// The automation marshaller, which serves every dual interface.
constexpr char kAutomationProxyStub[] = "{00020424-0000-0000-C000-000000000046}";

HRESULT ParseAll(std::span<const std::string_view> scripts,
                 std::span<const ScriptReplacement> replacements,
                 std::vector<script::Script>* parsed) {
    for (std::string_view text : scripts) {
        script::Script tree;
        script::ParseError error;
        if (!script::ParseScript(text, replacements, &tree, &error))
            return kScriptSyntaxError;
        parsed->push_back(std::move(tree));
    }
    return S_OK;
}

script::Key KeyWithText(std::string name, std::string text,
                        script::KeyFlag flag = script::KeyFlag::Normal) {
    script::Key key;
    key.name = std::move(name);
    key.flag = flag;
    key.defaultValue.type = script::ValueType::String;
    key.defaultValue.text = std::move(text);
    return key;
}

script::Key NoRemoveKey(std::string name) {
    script::Key key;
    key.name = std::move(name);
    key.flag = script::KeyFlag::NoRemove;
    return key;
}

std::string VersionText(const TypeLibrary& library) {
    char text[32];
    std::snprintf(text, sizeof(text), "%x.%x", library.majorVersion, library.minorVersion);
    return text;
}

// The library's keys as a script tree: the version key and each
// interface's key replaced whole on registration and removed whole on
// unregistration; TypeLib, Interface and the library's own key stay.
script::Script TypeLibraryTree(const TypeLibrary& library, std::string_view modulePath) {
    const std::string libid = GuidToText(*library.libid);
    const std::string version = VersionText(library);

    script::Key versionKey =
        KeyWithText(version, library.help ? library.help : "", script::KeyFlag::ForceRemove);
    script::Key locale;
    char localeName[16];
    std::snprintf(localeName, sizeof localeName, "%x", static_cast<unsigned>(library.locale));
    locale.name = localeName;
    locale.subkeys.push_back(KeyWithText("win32", std::string(modulePath)));
    versionKey.subkeys.push_back(std::move(locale));
    versionKey.subkeys.push_back(KeyWithText("FLAGS", "0"));
    versionKey.subkeys.push_back(KeyWithText("HELPDIR", ParentDir(std::string(modulePath))));
    script::Key libraryKey = NoRemoveKey(libid);
    libraryKey.subkeys.push_back(std::move(versionKey));
    script::Key typeLibs = NoRemoveKey("TypeLib");
    typeLibs.subkeys.push_back(std::move(libraryKey));

    script::Key interfaces = NoRemoveKey("Interface");
    for (const DispatchInterface* iface : library.interfaces) {
        script::Key key =
            KeyWithText(GuidToText(*iface->iid), iface->name, script::KeyFlag::ForceRemove);
        key.subkeys.push_back(KeyWithText("ProxyStubClsid32", kAutomationProxyStub));
        script::Key typeLib = KeyWithText("TypeLib", libid);
        script::NamedValue versionValue;
        versionValue.name = "Version";
        versionValue.value.type = script::ValueType::String;
        versionValue.value.text = version;
        typeLib.values.push_back(std::move(versionValue));
        key.subkeys.push_back(std::move(typeLib));
        interfaces.subkeys.push_back(std::move(key));
    }

    script::Root root;
    root.key = HKEY_CLASSES_ROOT;
    root.keys.push_back(std::move(typeLibs));
    root.keys.push_back(std::move(interfaces));
    script::Script tree;
    tree.roots.push_back(std::move(root));
    return tree;
}

// Deletes HKCR\TypeLib\{libid} once no version is left below it.
HRESULT RemoveEmptyLibraryKey(const TypeLibrary& library) {
    const std::string path = "TypeLib\\" + GuidToText(*library.libid);
    HKEY key = nullptr;
    LONG err = RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (err == ERROR_FILE_NOT_FOUND)
        return S_OK;
    if (err != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(static_cast<DWORD>(err));
    char name[256];
    DWORD size = sizeof(name);
    err = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    if (err == ERROR_SUCCESS)
        return S_OK; // another version stays
    if (err != ERROR_NO_MORE_ITEMS)
        return HRESULT_FROM_WIN32(static_cast<DWORD>(err));
    err = RegDeleteKeyA(HKEY_CLASSES_ROOT, path.c_str());
    return err == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(err));
}

HRESULT OpenTransaction(kvwin::StoreTransaction& transaction) {
    return transaction.status() == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(transaction.status());
}

HRESULT CommitTransaction(kvwin::StoreTransaction& transaction) {
    const DWORD err = transaction.Commit();
    return err == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(err);
}

HRESULT RunModule(std::string_view modulePath, std::span<const std::string_view> scripts,
                  const TypeLibrary* library, bool registering) {
    if (modulePath.empty())
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    const ScriptReplacement module[] = {{"MODULE", modulePath}};
    std::vector<script::Script> parsed;
    HRESULT hr = ParseAll(scripts, module, &parsed);
    if (FAILED(hr))
        return hr;
    kvwin::StoreTransaction transaction;
    if (FAILED(hr = OpenTransaction(transaction)))
        return hr;
    if (registering) {
        for (const script::Script& tree : parsed) {
            if (FAILED(hr = script::ApplyRegistration(tree)))
                return hr;
        }
        if (library && FAILED(hr = RegisterTypeLibrary(*library, modulePath)))
            return hr;
    } else {
        if (library && FAILED(hr = UnregisterTypeLibrary(*library)))
            return hr;
        for (auto tree = parsed.rbegin(); tree != parsed.rend(); ++tree) {
            if (FAILED(hr = script::ApplyUnregistration(*tree)))
                return hr;
        }
    }
    return CommitTransaction(transaction);
}

HRESULT RunScript(std::string_view text, std::span<const ScriptReplacement> replacements,
                  bool registering) {
    script::Script tree;
    script::ParseError error;
    if (!script::ParseScript(text, replacements, &tree, &error))
        return kScriptSyntaxError;
    kvwin::StoreTransaction transaction;
    HRESULT hr = OpenTransaction(transaction);
    if (FAILED(hr))
        return hr;
    hr = registering ? script::ApplyRegistration(tree) : script::ApplyUnregistration(tree);
    return FAILED(hr) ? hr : CommitTransaction(transaction);
}

} // namespace

HRESULT RegisterScript(std::string_view script, std::span<const ScriptReplacement> replacements) {
    return RunScript(script, replacements, true);
}

HRESULT UnregisterScript(std::string_view script, std::span<const ScriptReplacement> replacements) {
    return RunScript(script, replacements, false);
}

HRESULT RegisterTypeLibrary(const TypeLibrary& library, std::string_view modulePath) {
    kvwin::StoreTransaction transaction;
    HRESULT hr = OpenTransaction(transaction);
    if (FAILED(hr))
        return hr;
    hr = script::ApplyRegistration(TypeLibraryTree(library, modulePath));
    return FAILED(hr) ? hr : CommitTransaction(transaction);
}

HRESULT UnregisterTypeLibrary(const TypeLibrary& library) {
    kvwin::StoreTransaction transaction;
    HRESULT hr = OpenTransaction(transaction);
    if (FAILED(hr))
        return hr;
    hr = script::ApplyUnregistration(TypeLibraryTree(library, ""));
    if (SUCCEEDED(hr))
        hr = RemoveEmptyLibraryKey(library);
    return FAILED(hr) ? hr : CommitTransaction(transaction);
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return "";
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return info.dli_fname;
    return resolved;
}

HRESULT RegisterModule(std::string_view modulePath, std::span<const std::string_view> scripts,
                       const TypeLibrary* library) {
    return RunModule(modulePath, scripts, library, true);
}

HRESULT UnregisterModule(std::string_view modulePath, std::span<const std::string_view> scripts,
                         const TypeLibrary* library) {
    return RunModule(modulePath, scripts, library, false);
}

} // namespace kvwin::com
