// The operating-system description: the family's name, for the NT family the
// product word of ProductOptions and the version numbers.
#include "version_text.h"

#include <cstdio>
#include <cstring>

#include <kvwin/ascii.h>
#include <kvwin/reg_key.h>
#include <sysinfoapi.h>
#include <winreg.h>

namespace kvhelper {

namespace {

constexpr const char* kNoVersionText = "-1";
constexpr const char* kWin32sText = "Microsoft Win32s ";
constexpr const char* kWindows95Text = "Microsoft Windows 95 ";
constexpr const char* kWindows98Text = "Microsoft Windows 98 ";
constexpr const char* kWindowsNtText = "Microsoft Windows NT ";
constexpr const char* kWindows2000Text = "Microsoft Windows 2000 ";
constexpr const char* kUnknownText = "Unknown ";
constexpr const char* kWorkstationText = "Workstation ";
constexpr const char* kProfessionalText = "Professional ";
constexpr const char* kServerText = "Server ";

constexpr const char* kProductOptionsKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kProductTypeValue = "ProductType";
constexpr const char* kWorkstationProduct = "WINNT";
constexpr const char* kServerProduct = "SERVERNT";
constexpr DWORD kProductTypeBuffer = 80;

// The extended record, or the basic one when the extended is refused.
bool QueryVersion(OSVERSIONINFOEXA* info) {
    *info = {};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info)))
        return true;
    *info = {};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info)) != FALSE;
}

// ProductType as text; false when the key or value cannot be read into the
// buffer.
bool ReadProductType(std::string* out) {
    kvwin::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductOptionsKey, 0, KEY_QUERY_VALUE, key.out()) !=
        ERROR_SUCCESS)
        return false;
    char buffer[kProductTypeBuffer] = {};
    DWORD size = sizeof(buffer);
    if (RegQueryValueExA(key.get(), kProductTypeValue, nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
        return false;
    out->assign(buffer, strnlen(buffer, size));
    return true;
}

const char* ProductWord(DWORD major) {
    std::string product;
    if (!ReadProductType(&product))
        return "";
    if (kvwin::EqualsIgnoringAsciiCase(product, kWorkstationProduct)) {
        if (major <= 4)
            return kWorkstationText;
        return major == 5 ? kProfessionalText : "";
    }
    if (kvwin::EqualsIgnoringAsciiCase(product, kServerProduct))
        return kServerText;
    return "";
}

std::string DescribeNt(const OSVERSIONINFOEXA& info) {
    std::string text;
    if (info.dwMajorVersion <= 4)
        text = kWindowsNtText;
    else if (info.dwMajorVersion == 5)
        text = kWindows2000Text;
    else
        text = kUnknownText;
    text += ProductWord(info.dwMajorVersion);
    char numbers[32];
    std::snprintf(numbers, sizeof(numbers), "%d.%d ", static_cast<int>(info.dwMajorVersion),
                  static_cast<int>(info.dwMinorVersion));
    return text + numbers;
}

} // namespace

std::string DescribeOperatingSystem() {
    OSVERSIONINFOEXA info;
    if (!QueryVersion(&info))
        return kNoVersionText;
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        return kWin32sText;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (info.dwMajorVersion > 4 || (info.dwMajorVersion == 4 && info.dwMinorVersion > 0))
            return kWindows98Text;
        return kWindows95Text;
    case VER_PLATFORM_WIN32_NT:
        return DescribeNt(info);
    default:
        return "";
    }
}

} // namespace kvhelper
