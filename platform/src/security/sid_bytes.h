// SIDs as bytes and as text, for the security calls and the account store:
// the store keeps every SID as its text ("S-1-5-32-544"), the calls hand
// out the Windows byte layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <securitybaseapi.h>

namespace kvwin::security {

// Well-known SIDs of this system.
inline constexpr const char* kEveryoneSid = "S-1-1-0";
inline constexpr const char* kLocalSystemSid = "S-1-5-18";
inline constexpr const char* kAdministratorsSid = "S-1-5-32-544";
inline constexpr const char* kUsersSid = "S-1-5-32-545";
inline constexpr const char* kGuestsSid = "S-1-5-32-546";

// The length of a valid SID that lies in `available` bytes, or 0.
size_t ValidSidLength(const void* sid, size_t available);
// The length of a SID the caller vouches for (its header is read), or 0 for
// one that is invalid.
size_t SidLength(const void* sid);

// "S-1-..." for a valid SID.
std::string SidToText(const void* sid);
// The bytes of "S-R-A-S1-..." (A decimal or 0x hexadecimal, at most 15
// sub-authorities, each a 32-bit number), or nothing.
std::optional<std::vector<uint8_t>> SidFromText(std::string_view text);

} // namespace kvwin::security
