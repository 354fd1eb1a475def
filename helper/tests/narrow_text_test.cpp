// Byte-for-byte narrowing of names and patterns: characters up to 255 kept
// as bytes, longer or wider texts refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "narrow_text.h"

namespace {

using kvhelper::kMaxNarrowChars;
using kvhelper::NarrowBytewise;

// A BSTR-shaped buffer (length prefix, text, terminator) without the
// automation-string allocator, so these cases need nothing of the runtime.
class FakeBstr {
  public:
    explicit FakeBstr(const std::u16string& text) : storage_(text.size() + 3, u'\0') {
        UINT bytes = static_cast<UINT>(text.size() * sizeof(OLECHAR));
        std::memcpy(storage_.data(), &bytes, sizeof(bytes));
        std::copy(text.begin(), text.end(), storage_.begin() + 2);
    }
    BSTR get() { return storage_.data() + 2; }

  private:
    std::u16string storage_;
};

struct NarrowCase {
    const char* label;
    std::u16string input;
    bool accepted;
    std::string output;
};

TEST(NarrowTextTest, NarrowsByteForByte) {
    const NarrowCase cases[] = {
        {"ASCII", u"SOFTWARE\\Dalvorn", true, "SOFTWARE\\Dalvorn"},
        {"Latin-1 kept as its byte", u"caf\u00e9 \u00ff", true, "caf\xe9 \xff"},
        {"empty", u"", true, ""},
        {"stops at the first NUL", std::u16string(u"ab\0cd", 5), true, "ab"},
        {"unit 256 refused", u"a\u0100", false, ""},
        {"euro sign refused", u"\u20ac", false, ""},
        {"longest accepted", std::u16string(kMaxNarrowChars, u'x'), true,
         std::string(kMaxNarrowChars, 'x')},
        {"one too long", std::u16string(kMaxNarrowChars + 1, u'x'), false, ""},
        {"long only after a NUL",
         std::u16string(u"ok") + u'\0' + std::u16string(kMaxNarrowChars + 5, u'x'), true, "ok"},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeBstr text(c.input);
        std::string out = "untouched";
        EXPECT_EQ(NarrowBytewise(text.get(), &out), c.accepted);
        EXPECT_EQ(out, c.accepted ? c.output : std::string("untouched"));
    }
}

TEST(NarrowTextTest, NullReadsAsEmpty) {
    std::string out = "untouched";
    EXPECT_TRUE(NarrowBytewise(nullptr, &out));
    EXPECT_EQ(out, "");
}

} // namespace
