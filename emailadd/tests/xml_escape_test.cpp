// KVClient::XMLEscape: exactly "&", "<" and ">" become entities.
#include <gtest/gtest.h>

#include "kv_client.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

using test::Shown;

struct EscapeCase {
    const char* name;
    std::u16string input;
    std::u16string expected;
};

TEST(XmlEscapeTest, ReplacesOnlyTheThreeMarkupCharacters) {
    const EscapeCase cases[] = {
        {"empty", u"", u""},
        {"plain", u"abc", u"abc"},
        {"ampersand", u"A&B", u"A&amp;B"},
        {"angles", u"x<y>z", u"x&lt;y&gt;z"},
        {"entity escaped again", u"&lt;&amp;", u"&amp;lt;&amp;amp;"},
        {"runs", u"<<&&>>", u"&lt;&lt;&amp;&amp;&gt;&gt;"},
        {"at both ends", u">mid<", u"&gt;mid&lt;"},
        {"quotes and apostrophes", u"\"it's\"", u"\"it's\""},
        {"control characters", u"a\tb\r\nc\x01", u"a\tb\r\nc\x01"},
        {"NUL kept", std::u16string(u"a\0&b", 4), std::u16string(u"a\0&amp;b", 8)},
        {"full-width look-alikes", u"\uFF06\uFF1C\uFF1E", u"\uFF06\uFF1C\uFF1E"},
        {"non-ASCII beside markup", u"\u00E9&\u4E2D", u"\u00E9&amp;\u4E2D"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string escaped = u"stale";
        EXPECT_EQ(KVClient::XMLEscape(c.input, escaped), VbError::None);
        EXPECT_EQ(Shown(escaped), Shown(c.expected));
    }
}

} // namespace
} // namespace kvemailadd
