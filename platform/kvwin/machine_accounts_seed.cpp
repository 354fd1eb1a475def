// The part of `kvwin machine init` that goes beyond single values: the
// account tables with the built-in groups, and the Time Zones key with one
// subkey per Windows zone, its "Std" (and "Dlt") name as Windows' English
// names run (the zone's name, with "Daylight" for "Standard").
#include <string>

#include "commands.h"
#include <kvwin/machine_accounts.h>
#include <kvwin/reg_key.h>
#include <winreg.h>

namespace kvwin::tool {

namespace {

constexpr const char* kTimeZonesKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

std::string DaylightName(std::string name) {
    size_t at = name.find("Standard");
    if (at != std::string::npos)
        name.replace(at, 8, "Daylight");
    return name;
}

// Sets the value unless it exists and not `force`; counts what it wrote.
LONG SeedString(HKEY key, const char* name, const std::string& text, bool force, int* written) {
    if (!force) {
        DWORD size = 0;
        LONG err = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
        if (err == ERROR_SUCCESS)
            return ERROR_SUCCESS;
        if (err != ERROR_FILE_NOT_FOUND)
            return err;
    }
    ++*written;
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

} // namespace

int SeedAccountsAndTimeZones(bool force, int* written) {
    if (DWORD err = kvwin::SeedAccountTables())
        return ReportRegistryError(static_cast<LONG>(err), "the account tables");
    for (const std::string& zone : kvwin::WindowsTimeZoneNames()) {
        std::string path = std::string(kTimeZonesKey) + "\\" + zone;
        RegKey key;
        LONG err = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), nullptr);
        if (err == ERROR_SUCCESS)
            err = SeedString(key.get(), "Std", zone, force, written);
        if (err == ERROR_SUCCESS)
            err = SeedString(key.get(), "Dlt", DaylightName(zone), force, written);
        if (err != ERROR_SUCCESS)
            return ReportRegistryError(err, "HKEY_LOCAL_MACHINE\\" + path);
    }
    return 0;
}

} // namespace kvwin::tool
