// The store registry of a multi-store installation: the ODBC data source
// "Vendry_Info", named bare like any other data source (DataSource makes
// the connection string of a bare name).
#pragma once

#include <string_view>

namespace dbadmin {

inline constexpr std::string_view kStoreRegistryName = "Vendry_Info";

} // namespace dbadmin
