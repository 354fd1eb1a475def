// The hexadecimal form of encrypted text: each byte as two lower-case
// digits, no separator and no prefix.
#pragma once

#include <string>

#include <windef.h>

namespace kvhelper {

// The byte that two characters (in the ANSI code page) stand for: "a" to
// "f" count 10 to 15, every other character its code minus that of "0",
// taken as a signed byte; the result is the low 8 bits of 16 times the
// first value plus the second. Upper-case digits are not recognised ("0A"
// is 17), as texts written elsewhere never hold them.
BYTE HexPairToByte(char first, char second);

// `bytes` as two lower-case digits each.
std::string BytesToHex(const std::string& bytes);

// The bytes of `digits`, two digits each; a trailing single digit is
// ignored.
std::string HexToBytes(const std::string& digits);

} // namespace kvhelper
