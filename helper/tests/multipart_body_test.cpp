// The byte rules of an upload body, on small bodies: the boundary line, the
// parts it delimits, the header region and content of a part, and the
// attributes found by their markers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "multipart_body.h"
#include "upload_name.h"

namespace {

using kvhelper::Bytes;
using kvhelper::FindBytes;
using kvhelper::MultipartBody;
using kvhelper::Slice;

Bytes AsBytes(const std::string& text) {
    return Bytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string Text(const MultipartBody& body, std::optional<Slice> slice) {
    if (!slice)
        return "<none>";
    Bytes bytes = body.Of(*slice);
    return std::string(bytes.begin(), bytes.end());
}

TEST(FindBytesTest, FirstOccurrence) {
    struct Case {
        std::string range;
        std::string pattern;
        std::optional<size_t> found;
    };
    const Case cases[] = {
        {"abcabc", "bc", 1},
        {"abcabc", "abc", 0},
        {"aaab", "aab", 1},
        {"ab", "abc", std::nullopt},
        {"", "a", std::nullopt},
        {"abc", "", 0},
        {std::string("a\0b", 3), std::string("\0b", 2), 1},
        {"xyz", "yzz", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range + " / " + c.pattern);
        EXPECT_EQ(FindBytes(AsBytes(c.range), c.pattern), c.found);
    }
}

TEST(MultipartBodyTest, BoundaryLine) {
    struct Case {
        std::string body;
        const char* boundary; // null: none
    };
    const Case cases[] = {
        {"--XyZ\r\nrest", "--XyZ"},
        {"--XyZ\r\n", "--XyZ"},
        {"a\rb\r\n", "a\rb"},
        {"\r\n--XyZ\r\n", nullptr},
        {"--XyZ\n\r", nullptr},
        {"--XyZ\r", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::optional<MultipartBody> body = MultipartBody::Open(AsBytes(c.body));
        if (c.boundary == nullptr) {
            EXPECT_FALSE(body.has_value());
            continue;
        }
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(body->boundary(), c.boundary);
    }
}

// The parts of a body, from the start, as FindNextPart walks them.
std::vector<std::string> Parts(const std::string& text) {
    std::vector<std::string> parts;
    std::optional<MultipartBody> body = MultipartBody::Open(AsBytes(text));
    if (!body)
        return parts;
    size_t position = 0;
    while (std::optional<Slice> part = body->FindNextPart(position)) {
        parts.push_back(Text(*body, part));
        position = part->start + part->length;
    }
    return parts;
}

TEST(MultipartBodyTest, PartsRunFromBoundaryToBoundary) {
    struct Case {
        std::string body;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"--B\r\na\r\n--B\r\nb\r\n--B--\r\n", {"--B\r\na\r\n", "--B\r\nb\r\n", "--B--\r\n"}},
        // The boundary is searched again only after its own bytes.
        {"BB\r\nBBB", {"BB\r\n", "BBB"}},
        {"B\r\nxBy", {"B\r\nx", "By"}},
        {"--B\r\nno further boundary", {"--B\r\nno further boundary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Parts(c.body), c.parts);
    }
}

TEST(MultipartBodyTest, ContentLeavesOutTheEmptyLineAndTheLineEnd) {
    struct Case {
        std::string part; // the one part of a body whose boundary is "--B"
        const char* content;
    };
    const Case cases[] = {
        {"--B\r\nH: v\r\n\r\nabc\r\n", "abc"},
        {"--B\r\nH: v\r\n\r\n\r\n", ""},
        {"--B\r\nH: v\r\n\r\nab", ""},
        {"--B\r\nH: v\r\n\r\na", ""},
        {"--B\r\nH: v\r\n\r\n", ""},
        {"--B\r\nH: v\r\n\r\na\r\n\r\nb\r\n", "a\r\n\r\nb"},
        {"--B\r\nno empty line\r\n", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        std::optional<MultipartBody> body = MultipartBody::Open(AsBytes(c.part));
        ASSERT_TRUE(body.has_value());
        std::optional<Slice> part = body->FindNextPart(0);
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(Text(*body, body->PartData(*part)), c.content);
    }
}

TEST(MultipartBodyTest, AttributesByMarker) {
    struct Case {
        std::string header; // after the boundary line, before the empty line
        const char* name;
        const char* fileName;
        const char* cutFileName;
    };
    const Case cases[] = {
        {"CD: form-data; name=\"a\"", "a", "<none>", "<none>"},
        {"CD: form-data; name=\"f\"; filename=\"C:\\d\\r.txt\"", "f", "C:\\d\\r.txt", "r.txt"},
        // name= is found inside filename= when that comes first.
        {"CD: form-data; filename=\"x/y.txt\"; name=\"f\"", "x/y.txt", "x/y.txt", "y.txt"},
        // The byte after the marker is skipped whatever it is.
        {"CD: name='a\"", "a", "<none>", "<none>"},
        {"CD: name=abc\"", "bc", "<none>", "<none>"},
        // Missing closing quote, empty value, marker at the region's end.
        {"CD: name=\"a", "<none>", "<none>", "<none>"},
        {"CD: name=\"\"", "<none>", "<none>", "<none>"},
        {"CD: name=", "<none>", "<none>", "<none>"},
        {"CD: name=\"", "<none>", "<none>", "<none>"},
        // A quote past the header region does not count.
        {"CD: name=\"a\r\n\r\nb\"", "<none>", "<none>", "<none>"},
        // Case matters; a value ending in a slash cuts to nothing.
        {"CD: NAME=\"a\"; FILENAME=\"b\"", "<none>", "<none>", "<none>"},
        {"CD: name=\"f\"; filename=\"dir\\\"", "f", "dir\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string text = "--B\r\n" + c.header + "\r\n\r\ncontent\r\n--B--";
        std::optional<MultipartBody> body = MultipartBody::Open(AsBytes(text));
        ASSERT_TRUE(body.has_value());
        std::optional<Slice> part = body->FindNextPart(0);
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(Text(*body, body->HeaderAttribute(*part, kvhelper::kNameMarker)), c.name);
        EXPECT_EQ(Text(*body, body->HeaderAttribute(*part, kvhelper::kFileNameMarker)), c.fileName);
        EXPECT_EQ(Text(*body, body->PartFileName(*part)), c.cutFileName);
    }
}

TEST(MultipartBodyTest, PartWithoutHeaderRegionHasNoAttributes) {
    const std::string text = "--B\r\nCD: name=\"a\"\r\ncontent\r\n--B--";
    std::optional<MultipartBody> body = MultipartBody::Open(AsBytes(text));
    ASSERT_TRUE(body.has_value());
    std::optional<Slice> part = body->FindNextPart(0);
    ASSERT_TRUE(part.has_value());
    EXPECT_FALSE(body->HeaderAttribute(*part, kvhelper::kNameMarker));
    EXPECT_FALSE(body->PartData(*part));
}

TEST(UploadNameTest, BaseFittedToTheRoom) {
    struct Case {
        std::u16string base;
        long room;
        std::u16string fitted;
    };
    const Case cases[] = {
        {u"abcdefghij", 7, u"abcdefg"},
        {u"abc", 7, u"abc"},
        {u"abc", 0, u""},
        {u"abc", -1, u"abc"},
        {u"\u00E9t\u00E9", 100, u"00E9t00E9"},
        {u"\u00E9t\u00E9", 9, u"00E9t00E9"},
        {u"\u00E9t\u00E9", 6, u"00E9t0"},
        {u"\u00E9t\u00E9", 2, u"00"},
        {u"\u00E9t\u00E9", -3, u"00E9t00E9"},
        {u"a\uFFFDb", 100, u"aFFFDb"},
        {u"\u007F\u0080", 100, u"\u007F0080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(kvhelper::FitBase(c.base, c.room), c.fitted);
    }
    EXPECT_EQ(kvhelper::BaseRoom(240, 4), 7);
    EXPECT_EQ(kvhelper::BaseRoom(250, 4), -3);
}

TEST(UploadNameTest, SplitAndNumbered) {
    struct Case {
        std::u16string name;
        std::u16string base;
        std::u16string extension;
        std::u16string numbered; // with suffix 12
    };
    const Case cases[] = {
        {u"a.txt", u"a", u".txt", u"a12.txt"},    {u"a.b.c", u"a.b", u".c", u"a.b12.c"},
        {u"README", u"README", u"", u"README12"}, {u".htaccess", u"", u".htaccess", u"12.htaccess"},
        {u"dot.", u"dot", u".", u"dot12."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        kvhelper::SplitFileName split = kvhelper::SplitAtLastDot(c.name);
        EXPECT_EQ(split.base, c.base);
        EXPECT_EQ(split.extension, c.extension);
        EXPECT_EQ(kvhelper::NumberedName(split.base, 12, split.extension), c.numbered);
        EXPECT_EQ(kvhelper::NumberedName(split.base, 0, split.extension), c.name);
    }
}

} // namespace
