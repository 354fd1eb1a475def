// Blocks that the network management and policy calls hand out: one
// allocation holding a record and the strings it points to.
#pragma once

#include <cstring>
#include <string>

#include <windef.h>

namespace kvwin::accounts {

// Lays strings out after a fixed part inside one block.
class PackedBlock {
  public:
    // Room for `fixed` bytes and the given number of 16-bit units (with
    // their terminators); nullptr when memory runs out.
    static BYTE* Allocate(size_t fixed, size_t units);

    PackedBlock(BYTE* block, size_t fixed) : next_(reinterpret_cast<WCHAR*>(block + fixed)) {}
    // Copies the text with a terminator and returns where it now lives.
    WCHAR* Add(const std::u16string& text) {
        WCHAR* here = next_;
        std::memcpy(here, text.data(), text.size() * sizeof(WCHAR));
        here[text.size()] = u'\0';
        next_ += text.size() + 1;
        return here;
    }

  private:
    WCHAR* next_;
};

} // namespace kvwin::accounts
