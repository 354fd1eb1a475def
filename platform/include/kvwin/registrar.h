// Self-registration of an in-process server: registration scripts, the
// type library's keys, and DllRegisterServer/DllUnregisterServer over both.
//
// A registration script is text of this form (keywords ignore case):
//
//   HKCR
//   {
//       Widget.Widget.1 = s 'Widget Class'
//       {
//           CLSID = s '{01234567-89AB-CDEF-0123-456789ABCDEF}'
//       }
//       NoRemove CLSID
//       {
//           ForceRemove {01234567-89AB-CDEF-0123-456789ABCDEF} = s 'Widget Class'
//           {
//               InprocServer32 = s '%MODULE%'
//               {
//                   val ThreadingModel = s 'Apartment'
//               }
//           }
//       }
//   }
//
// Roots: HKCR, HKCU, HKLM, HKU or their long names. A key is a name (a bare
// word or 'quoted', with '' for a quote inside), an optional default value
// `= s 'text'` and an optional block of subkeys and named values
// `val Name = s 'text'`. Value types: s (REG_SZ), e (REG_EXPAND_SZ), d
// (REG_DWORD, decimal or 0x hex). %NAME% in names and texts is replaced by
// the caller's value for NAME (%% is one %); an unknown name is an error.
// Key names hold no backslash.
//
// Registration writes every key and value (ForceRemove: the key is first
// deleted whole). Unregistration deletes every key of the script whole,
// with all its subkeys, except a NoRemove key, which stays while the keys
// and named values listed in it are removed. A script that does not parse
// gives kScriptSyntaxError and touches nothing; all of one registration or
// unregistration is one registry transaction, so a failure leaves nothing
// half written. Registry failures come back as HRESULT_FROM_WIN32(code).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <oaidl.h>

#include "com_module.h"
#include "dispatch_table.h"

namespace kvwin::com {

inline constexpr HRESULT kScriptSyntaxError = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

struct ScriptReplacement {
    std::string_view name; // without the % signs
    std::string_view value;
};

HRESULT RegisterScript(std::string_view script, std::span<const ScriptReplacement> replacements);
HRESULT UnregisterScript(std::string_view script, std::span<const ScriptReplacement> replacements);

// A type library as the registry knows it, standing in for the library
// itself: HKCR\TypeLib\{libid}\major.minor = help, with \0\win32 = module
// path, \FLAGS = "0" and \HELPDIR = the module's folder; and for each
// interface HKCR\Interface\{iid} = name, with \ProxyStubClsid32 = the
// automation marshaller's CLSID and \TypeLib = {libid} and Version.
struct TypeLibrary {
    const GUID* libid;
    WORD majorVersion;
    WORD minorVersion;
    const char* help;
    std::span<const DispatchInterface* const> interfaces;
    LCID locale = 0; // the library's locale key (409 for U.S. English), 0 for neutral
};

HRESULT RegisterTypeLibrary(const TypeLibrary& library, std::string_view modulePath);
// Removes the version's key and the interfaces' keys, and the library's key
// when no other version is left in it.
HRESULT UnregisterTypeLibrary(const TypeLibrary& library);

// The absolute path of the module (executable or shared object) that holds
// `address`; empty when it cannot be found.
std::string ModulePathOf(const void* address);

// Every script with %MODULE% the module's path, then the type library (when
// given), in one transaction; unregistration in the opposite order.
HRESULT RegisterModule(std::string_view modulePath, std::span<const std::string_view> scripts,
                       const TypeLibrary* library);
HRESULT UnregisterModule(std::string_view modulePath, std::span<const std::string_view> scripts,
                         const TypeLibrary* library);

// For DllRegisterServer and DllUnregisterServer of the module that calls it:
//
//   STDAPI DllRegisterServer() {
//       return kvwin::com::RegisterServer({kWidgetScript}, &kWidgetLibrary);
//   }
[[gnu::visibility("hidden")]] inline HRESULT
RegisterServer(std::initializer_list<std::string_view> scripts,
               const TypeLibrary* library = nullptr) {
    return RegisterModule(ModulePathOf(ThisModuleAddress()),
                          std::span<const std::string_view>(scripts.begin(), scripts.size()),
                          library);
}
[[gnu::visibility("hidden")]] inline HRESULT
UnregisterServer(std::initializer_list<std::string_view> scripts,
                 const TypeLibrary* library = nullptr) {
    return UnregisterModule(ModulePathOf(ThisModuleAddress()),
                            std::span<const std::string_view>(scripts.begin(), scripts.size()),
                            library);
}

} // namespace kvwin::com
