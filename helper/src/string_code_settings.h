// The settings of the ten-character string code. Every installation that
// must read texts that another one encrypted needs the same three values:
// the code of the key decides the encryption key.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvhelper {

// 59 distinct ASCII letters and digits (all but 0, O and l, which read alike),
// in an order of our own; the code's characters are taken from it.
inline constexpr std::string_view CodeAlphabet =
    "XSYrRecCnbifwgLu5Aa48Dq9dt1jUBQpszW32h7KGEZFyomPTkJvHIVN6xM";
// The start value of the sum from which each code character is chosen.
inline constexpr uint32_t CodeSumStart = 3491;
// The start value of the wrap counter.
inline constexpr uint32_t CodeWrapStart = 17;

static_assert(CodeAlphabet.size() == 59);

} // namespace kvhelper
