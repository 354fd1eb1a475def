// The known code pages, their iconv names, and conversion through iconv
// with Windows' handling of bytes and characters a code page lacks.
#include "text/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include <winnls.h>

#include "text/utf8.h"

namespace kvwin::text {
namespace {

constexpr UINT kOemCodePage = 437;
constexpr UINT kMacCodePage = 10000;

constexpr CodePage kCodePages[] = {
    {437, "CP437", false, u'?'},         {850, "CP850", false, u'?'},
    {866, "CP866", false, u'?'},         {874, "CP874", false, u'?'},
    {932, "CP932", true, u'\u30FB'},     {936, "CP936", true, u'?'},
    {949, "CP949", true, u'?'},          {950, "CP950", true, u'?'},
    {1250, "CP1250", false, u'?'},       {1251, "CP1251", false, u'?'},
    {1252, "CP1252", false, u'?'},       {1253, "CP1253", false, u'?'},
    {1254, "CP1254", false, u'?'},       {1255, "CP1255", false, u'?'},
    {1256, "CP1256", false, u'?'},       {1257, "CP1257", false, u'?'},
    {1258, "CP1258", false, u'?'},       {10000, "MACINTOSH", false, u'?'},
    {20127, "US-ASCII", false, u'?'},    {20866, "KOI8-R", false, u'?'},
    {21866, "KOI8-U", false, u'?'},      {28591, "ISO-8859-1", false, u'?'},
    {28592, "ISO-8859-2", false, u'?'},  {28593, "ISO-8859-3", false, u'?'},
    {28594, "ISO-8859-4", false, u'?'},  {28595, "ISO-8859-5", false, u'?'},
    {28596, "ISO-8859-6", false, u'?'},  {28597, "ISO-8859-7", false, u'?'},
    {28598, "ISO-8859-8", false, u'?'},  {28599, "ISO-8859-9", false, u'?'},
    {28605, "ISO-8859-15", false, u'?'}, {CP_UTF8, nullptr, false, u'\uFFFD'},
};

// Windows' 1252 maps the five bytes that the code page leaves unassigned to
// the C1 controls of the same value, both ways; iconv refuses them.
bool IsUnassigned1252(unsigned value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// One iconv descriptor, closed with its owner.
class IconvHandle {
  public:
    IconvHandle() = default;
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    bool open(const char* to, const char* from) {
        cd_ = iconv_open(to, from);
        return valid();
    }
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

struct CachedConverters {
    IconvHandle decoder; // code page to UTF-16LE
    IconvHandle encoder; // UTF-16LE to code page
    bool tried = false;
};

// The calling thread's descriptors for page, opened on first use; the
// table is indexed like kCodePages.
CachedConverters* ConvertersFor(const CodePage& page) {
    thread_local CachedConverters cache[std::size(kCodePages)];
    CachedConverters& entry = cache[&page - kCodePages];
    if (!entry.tried) {
        entry.tried = true;
        entry.decoder.open("UTF-16LE", page.iconvName);
        entry.encoder.open(page.iconvName, "UTF-16LE");
    }
    if (!entry.decoder.valid() || !entry.encoder.valid())
        return nullptr;
    // A fresh conversion state for every call.
    iconv(entry.decoder.get(), nullptr, nullptr, nullptr, nullptr);
    iconv(entry.encoder.get(), nullptr, nullptr, nullptr, nullptr);
    return &entry;
}

// Runs iconv over the whole input into out (bytes), calling onInvalid at
// each sequence that iconv refuses; onInvalid consumes input and may
// append output, or return false to stop the conversion.
template <typename OnInvalid>
bool RunIconv(iconv_t cd, const char* input, size_t inputBytes, std::string* out, size_t unitBytes,
              OnInvalid onInvalid) {
    auto* in = const_cast<char*>(input);
    size_t inLeft = inputBytes;
    size_t used = out->size();
    out->resize(used + inputBytes * 2 + 16);
    for (;;) {
        char* outPtr = out->data() + used;
        size_t outLeft = out->size() - used;
        // Once the input is gone, a last call flushes what iconv holds back.
        bool flush = inLeft == 0;
        size_t result = flush ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                              : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = static_cast<size_t>(outPtr - out->data());
        if (result != static_cast<size_t>(-1)) {
            if (flush)
                break;
            continue;
        }
        if (errno == E2BIG) {
            out->resize(out->size() * 2 + 16);
            continue;
        }
        if (flush)
            break;
        // EILSEQ, or EINVAL for a sequence cut short at the end.
        std::string replacement;
        size_t consumed = 0;
        if (!onInvalid(in, inLeft, &replacement, &consumed))
            return false;
        if (consumed == 0 || consumed > inLeft)
            consumed = inLeft < unitBytes ? inLeft : unitBytes;
        in += consumed;
        inLeft -= consumed;
        if (out->size() - used < replacement.size() + 16)
            out->resize(out->size() * 2 + replacement.size() + 16);
        std::memcpy(out->data() + used, replacement.data(), replacement.size());
        used += replacement.size();
    }
    out->resize(used);
    return true;
}

std::string UnitBytes(char16_t unit) {
    return std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
}

} // namespace

const CodePage* FindCodePage(UINT number) {
    switch (number) {
    case CP_ACP:
    case CP_THREAD_ACP:
        number = GetACP();
        break;
    case CP_OEMCP:
        number = kOemCodePage;
        break;
    case CP_MACCP:
        number = kMacCodePage;
        break;
    default:
        break;
    }
    for (const CodePage& page : kCodePages)
        if (page.number == number)
            return &page;
    return nullptr;
}

bool IsAvailable(const CodePage& page) {
    return page.iconvName == nullptr || ConvertersFor(page) != nullptr;
}

bool IsLeadByte(const CodePage& page, unsigned char byte) {
    if (!page.doubleByte)
        return false;
    if (page.number == 932)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return byte >= 0x81 && byte <= 0xFE;
}

bool DecodeText(const CodePage& page, std::string_view bytes, bool strict, std::u16string* out) {
    if (page.iconvName == nullptr)
        return DecodeUtf8(bytes, strict, out);
    CachedConverters* converters = ConvertersFor(page);
    if (converters == nullptr)
        return false;
    std::string utf16;
    bool ok =
        RunIconv(converters->decoder.get(), bytes.data(), bytes.size(), &utf16, 1,
                 [&](const char* at, size_t left, std::string* replacement, size_t* consumed) {
                     auto byte = static_cast<unsigned char>(*at);
                     if (page.number == 1252 && IsUnassigned1252(byte)) {
                         *replacement = UnitBytes(byte);
                         *consumed = 1;
                         return true;
                     }
                     if (strict)
                         return false;
                     *replacement = UnitBytes(page.undecodable);
                     // A lead byte with a trail byte that makes no
                     // character reads as one replacement.
                     *consumed = IsLeadByte(page, byte) && left >= 2 &&
                                         static_cast<unsigned char>(at[1]) >= 0x40
                                     ? 2
                                     : 1;
                     return true;
                 });
    if (!ok)
        return false;
    size_t base = out->size();
    out->resize(base + utf16.size() / 2);
    for (size_t i = 0; i + 1 < utf16.size(); i += 2)
        (*out)[base + i / 2] = static_cast<char16_t>(static_cast<unsigned char>(utf16[i]) |
                                                     static_cast<unsigned char>(utf16[i + 1]) << 8);
    return true;
}

bool EncodeText(const CodePage& page, std::u16string_view units, const char* defaultChar,
                bool strict, std::string* out, bool* usedDefault) {
    if (page.iconvName == nullptr)
        return EncodeUtf8(units, strict, out);
    CachedConverters* converters = ConvertersFor(page);
    if (converters == nullptr)
        return false;
    std::string fallback = "?";
    if (defaultChar != nullptr) {
        size_t length = page.doubleByte ? strnlen(defaultChar, 2) : 1;
        fallback.assign(defaultChar, length == 0 ? 1 : length);
    }
    std::string utf16;
    utf16.reserve(units.size() * 2);
    for (char16_t unit : units)
        utf16 += UnitBytes(unit);
    return RunIconv(converters->encoder.get(), utf16.data(), utf16.size(), out, 2,
                    [&](const char* at, size_t left, std::string* replacement, size_t* consumed) {
                        unsigned unit = static_cast<unsigned char>(at[0]);
                        if (left >= 2)
                            unit |= static_cast<unsigned>(static_cast<unsigned char>(at[1])) << 8;
                        *consumed = 2;
                        if (page.number == 1252 && IsUnassigned1252(unit)) {
                            *replacement = std::string(1, static_cast<char>(unit));
                            return true;
                        }
                        *replacement = fallback;
                        if (usedDefault != nullptr)
                            *usedDefault = true;
                        return true;
                    });
}

} // namespace kvwin::text
