// MultiByteToWideChar and WideCharToMultiByte: known texts in the code pages
// the components meet (1252, 932, UTF-8 with surrogate pairs, the others by
// one characteristic letter each), invalid input with and without
// MB_ERR_INVALID_CHARS, default characters, buffer sizing with guard bytes,
// argument errors, and CP_ACP following the machine store.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "machine_fixture.h"
#include <stringapiset.h>
#include <winnls.h>

namespace {

using kvwin::test::kGuard;
using kvwin::test::kSentinel;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineString;

constexpr const char* kCodePageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";

// Converts with a buffer of exactly the size asked for, checking the size
// query, the guard after the buffer and the last error.
struct Widened {
    int result;
    DWORD error;
    std::u16string text;
};

Widened Widen(UINT cp, DWORD flags, std::string_view bytes) {
    Widened w{};
    SetLastError(kSentinel);
    int needed =
        MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    w.error = GetLastError();
    w.result = needed;
    if (needed <= 0)
        return w;
    std::vector<char16_t> buffer(needed + 4, char16_t(0xABAB));
    SetLastError(kSentinel);
    int written = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()),
                                      buffer.data(), needed);
    EXPECT_EQ(written, needed);
    EXPECT_EQ(GetLastError(), kSentinel);
    for (int i = needed; i < needed + 4; ++i)
        EXPECT_EQ(buffer[i], char16_t(0xABAB)) << "written past the end at " << i;
    w.text.assign(buffer.data(), written > 0 ? written : 0);
    return w;
}

struct Narrowed {
    int result;
    DWORD error;
    std::string bytes;
    BOOL usedDefault;
};

Narrowed Narrow(UINT cp, DWORD flags, std::u16string_view text, const char* defaultChar = nullptr,
                bool askUsedDefault = true) {
    Narrowed n{};
    n.usedDefault = 7;
    BOOL* used = askUsedDefault ? &n.usedDefault : nullptr;
    SetLastError(kSentinel);
    int needed = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr,
                                     0, defaultChar, used);
    n.error = GetLastError();
    n.result = needed;
    if (needed <= 0)
        return n;
    std::vector<char> buffer(needed + 4, static_cast<char>(kGuard));
    int written = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()),
                                      buffer.data(), needed, defaultChar, used);
    EXPECT_EQ(written, needed);
    for (int i = needed; i < needed + 4; ++i)
        EXPECT_EQ(static_cast<unsigned char>(buffer[i]), kGuard) << "written past the end";
    n.bytes.assign(buffer.data(), written > 0 ? written : 0);
    return n;
}

class CodePageTest : public MachineTest {};

TEST_F(CodePageTest, Windows1252BothWays) {
    Widened w = Widen(1252, 0, "caf\xE9 \x80 \x9F");
    EXPECT_EQ(w.text, u"caf\u00E9 \u20AC \u0178");
    Narrowed n = Narrow(1252, 0, u"caf\u00E9 \u20AC \u0178");
    EXPECT_EQ(n.bytes, "caf\xE9 \x80 \x9F");
    EXPECT_FALSE(n.usedDefault);

    // Every byte, the five unassigned ones too, reads and writes back.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    Widened every = Widen(1252, MB_ERR_INVALID_CHARS, all);
    ASSERT_EQ(every.text.size(), 255u);
    EXPECT_EQ(every.text[0x81 - 1], u'\u0081');
    EXPECT_EQ(every.text[0x9D - 1], u'\u009D');
    EXPECT_EQ(Narrow(1252, 0, every.text).bytes, all);
}

TEST_F(CodePageTest, Windows932Japanese) {
    // "日本語", then a half-width katakana A and a backslash.
    Widened w = Widen(932, 0, "\x93\xFA\x96\x7B\x8C\xEA\xB1\x5C");
    EXPECT_EQ(w.text, u"\u65E5\u672C\u8A9E\uFF71\\");
    Narrowed n = Narrow(932, 0, u"\u65E5\u672C\u8A9E\uFF71\\");
    EXPECT_EQ(n.bytes, "\x93\xFA\x96\x7B\x8C\xEA\xB1\x5C");
    // A lead byte at the end is the code page's default character.
    EXPECT_EQ(Widen(932, 0, "a\x93").text, u"a\u30FB");
    Widened strict = Widen(932, MB_ERR_INVALID_CHARS, "a\x93");
    EXPECT_EQ(strict.result, 0);
    EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION);
}

TEST_F(CodePageTest, Utf8WithSurrogatePairs) {
    const char bytes[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
    Widened w = Widen(CP_UTF8, 0, bytes);
    EXPECT_EQ(w.text, u"a\u00E9\u20AC\U0001F600z");
    EXPECT_EQ(w.text.size(), 6u);
    Narrowed n = Narrow(CP_UTF8, 0, w.text, nullptr, false);
    EXPECT_EQ(n.bytes, bytes);
}

TEST_F(CodePageTest, InvalidUtf8) {
    struct Case {
        const char* label;
        std::string bytes;
        std::u16string replaced;
    } cases[] = {
        {"cut short at the end", "a\xC3", u"a\uFFFD"},
        {"cut short inside", "a\xE2\x82z", u"a\uFFFDz"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"stray continuation", "\x80x", u"\uFFFDx"},
        {"FF byte", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Widen(CP_UTF8, 0, c.bytes).text, c.replaced);
        Widened strict = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes);
        EXPECT_EQ(strict.result, 0);
        EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION);
    }
}

TEST_F(CodePageTest, LoneSurrogatesWhenNarrowing) {
    const char16_t lone[] = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
    std::u16string_view text(lone, 4);
    EXPECT_EQ(Narrow(CP_UTF8, 0, text, nullptr, false).bytes, "a\xEF\xBF\xBD"
                                                              "b\xEF\xBF\xBD");
    Narrowed strict = Narrow(CP_UTF8, WC_ERR_INVALID_CHARS, text, nullptr, false);
    EXPECT_EQ(strict.result, 0);
    EXPECT_EQ(strict.error, ERROR_NO_UNICODE_TRANSLATION);
    Narrowed ansi = Narrow(1252, 0, text);
    EXPECT_EQ(ansi.bytes, "a?b?");
    EXPECT_TRUE(ansi.usedDefault);
}

TEST_F(CodePageTest, DefaultCharacterWhenNarrowing) {
    Narrowed n = Narrow(1252, 0, u"A\u4E00B");
    EXPECT_EQ(n.bytes, "A?B");
    EXPECT_TRUE(n.usedDefault);
    n = Narrow(1252, 0, u"A\u4E00B", "*");
    EXPECT_EQ(n.bytes, "A*B");
    n = Narrow(1252, 0, u"plain");
    EXPECT_FALSE(n.usedDefault);
    n = Narrow(932, 0, u"\u00E9", "\x81\x48"); // a double-byte default
    EXPECT_EQ(n.bytes, "\x81\x48");
    EXPECT_EQ(Narrow(1252, 0, u"\U0001F600").bytes, "??");
}

TEST_F(CodePageTest, OneLetterOfEachCodePage) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {437, "\x82\xE1", u"\u00E9\u00DF"},
        {850, "\x82", u"\u00E9"},
        {874, "\xA1", u"\u0E01"},
        {936, "\xC4\xE3", u"\u4F60"},
        {949, "\xC7\xD1", u"\uD55C"},
        {950, "\xA4\x40", u"\u4E00"},
        {1250, "\x8A", u"\u0160"},
        {1251, "\xC0", u"\u0410"},
        {1253, "\xC1", u"\u0391"},
        {1254, "\xD0", u"\u011E"},
        {1255, "\xE0", u"\u05D0"},
        {1256, "\xC7", u"\u0627"},
        {1257, "\xC0", u"\u0104"},
        {1258, "\xC3", u"\u0102"},
        {20127, "Az", u"Az"},
        {28591, "\xE9", u"\u00E9"},
        {CP_OEMCP, "\x82", u"\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cp);
        Widened w = Widen(c.cp, 0, c.bytes);
        EXPECT_EQ(w.text, c.text);
        Narrowed n = Narrow(c.cp, 0, c.text);
        EXPECT_EQ(n.bytes, c.bytes);
        EXPECT_FALSE(n.usedDefault);
    }
}

TEST_F(CodePageTest, AnsiCodePageComesFromTheMachine) {
    EXPECT_EQ(Widen(CP_ACP, 0, "\xE9").text, u"\u00E9"); // 1252 when unset
    ASSERT_EQ(SetMachineString(kCodePageKey, "ACP", "932"), ERROR_SUCCESS);
    EXPECT_EQ(Widen(CP_ACP, 0, "\x93\xFA").text, u"\u65E5");
    EXPECT_EQ(Narrow(CP_ACP, 0, u"\u65E5").bytes, "\x93\xFA");
    EXPECT_EQ(Widen(CP_THREAD_ACP, 0, "\x93\xFA").text, u"\u65E5");
    ASSERT_EQ(SetMachineString(kCodePageKey, "ACP", "1251"), ERROR_SUCCESS);
    EXPECT_EQ(Widen(CP_ACP, 0, "\xC0").text, u"\u0410");
}

TEST_F(CodePageTest, LengthsAndBuffers) {
    // -1 takes the terminator along.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    char16_t wide[8];
    std::fill(std::begin(wide), std::end(wide), char16_t(0xABAB));
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 4), 4);
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"abc", 4));
    EXPECT_EQ(wide[4], char16_t(0xABAB));
    // Without -1 no terminator is written.
    std::fill(std::begin(wide), std::end(wide), char16_t(0xABAB));
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 8), 3);
    EXPECT_EQ(wide[3], char16_t(0xABAB));
    // A buffer one short.
    SetLastError(kSentinel);
    std::fill(std::begin(wide), std::end(wide), char16_t(0xABAB));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcd", 4, wide, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[3], char16_t(0xABAB));

    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
    char narrow[8];
    std::memset(narrow, kGuard, sizeof narrow);
    SetLastError(kSentinel);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(static_cast<unsigned char>(narrow[2]), kGuard);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, narrow, 4, nullptr, nullptr), 4);
    EXPECT_STREQ(narrow, "\xE2\x82\xAC");
    EXPECT_EQ(static_cast<unsigned char>(narrow[4]), kGuard);
}

TEST_F(CodePageTest, ArgumentErrors) {
    char16_t wide[4];
    char narrow[4];
    BOOL used = FALSE;
    struct Case {
        const char* label;
        std::function<int()> call;
        DWORD error;
    } cases[] = {
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"UTF-7", [&] { return MultiByteToWideChar(CP_UTF7, 0, "a", 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(1252, 0, nullptr, 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"empty input", [&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"length -2", [&] { return MultiByteToWideChar(1252, 0, "a", -2, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"negative output", [&] { return MultiByteToWideChar(1252, 0, "a", 1, wide, -1); },
         ERROR_INVALID_PARAMETER},
        {"null output", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 precomposed",
         [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"both compositions",
         [&] { return MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x1000, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"narrow unknown code page",
         [&] { return WideCharToMultiByte(4242, 0, u"a", 1, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"narrow null input",
         [&] { return WideCharToMultiByte(1252, 0, nullptr, 1, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"narrow null output",
         [&] { return WideCharToMultiByte(1252, 0, u"a", 1, nullptr, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"narrow length -2",
         [&] { return WideCharToMultiByte(1252, 0, u"a", -2, narrow, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 with a default",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 asked for the default",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"1252 strict",
         [&] {
             return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 4, nullptr,
                                        nullptr);
         },
         ERROR_INVALID_FLAGS},
        {"UTF-8 default flag",
         [&] {
             return WideCharToMultiByte(CP_UTF8, WC_DEFAULTCHAR, u"a", 1, narrow, 4, nullptr,
                                        nullptr);
         },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetLastError(kSentinel);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

// Each thread keeps its own converters; several at once give the same
// results as one.
TEST_F(CodePageTest, ThreadsConvertAtTheSameTime) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    const UINT pages[] = {932, 1252, CP_UTF8, 936};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const char16_t text[] = u"\u4F60a\u00E9";
                UINT cp = pages[(t + i) % 4];
                char bytes[16];
                BOOL used = FALSE;
                int n = WideCharToMultiByte(cp, 0, text, 3, bytes, sizeof bytes, nullptr,
                                            cp == CP_UTF8 ? nullptr : &used);
                char16_t back[8];
                int m = MultiByteToWideChar(cp, 0, bytes, n, back, 8);
                bool lossless = cp == CP_UTF8 || cp == 936;
                if (n <= 0 || m <= 0 || (lossless && std::u16string(back, m) != u"\u4F60a\u00E9"))
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
