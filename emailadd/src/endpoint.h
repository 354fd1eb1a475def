// The add-record page of a workgroup: its web address, a "/" unless the
// address ends in one, and "API/kvaddAPI.asp". Only the forward slash
// counts; the address is not otherwise examined.
#pragma once

#include <string>
#include <string_view>

#include "vb_error.h"

namespace kvemailadd {

// The invalid-argument error for an empty address.
VbError EndPointUrlOf(std::u16string_view workgroupUrl, std::u16string& endpoint);

} // namespace kvemailadd
