// The COM server framework's names, as the toolkit's classes use them.
#pragma once

#include <kvwin/com_object.h>
#include <objidl.h>

namespace kvwin::soap {

using kvwin::com::ComObject;
using kvwin::com::Entry;
using kvwin::com::InterfaceEntry;
using kvwin::com::InterfaceTable;

} // namespace kvwin::soap
