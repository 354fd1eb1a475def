// KVGetVersionEx's description of the operating system, built from the
// platform's version record and the machine's product type.
#pragma once

#include <string>

namespace kvhelper {

// The description, every piece ending in a blank, for example
// "Microsoft Windows 2000 Server 5.0 "; "-1" when no version record can be had.
std::string DescribeOperatingSystem();

} // namespace kvhelper
