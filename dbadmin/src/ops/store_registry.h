// The store registry of a multi-store installation: the ODBC data source
// "Vendry_Info". Requests name it bare; the driver manager finds a data
// source by name only after the DSN keyword, so every connection to it uses
// kStoreRegistryConnection.
#pragma once

#include <string_view>

namespace dbadmin {

inline constexpr std::string_view kStoreRegistryName = "Vendry_Info";
inline constexpr const char kStoreRegistryConnection[] = "DSN=Vendry_Info";

} // namespace dbadmin
