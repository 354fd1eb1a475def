// Fuzzes ParseAndSaveFile with arbitrary bodies: the first byte picks the
// code page, the second how many bytes are parsed (the whole array, fewer,
// more, or a negative count). Every field and the outcome are read back,
// and every run checks that nothing was written outside the target folder
// (two levels below a folder that must stay as it was) and that no saved
// file is larger than the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <kvtest/temp_dir.h>
#include <kvwin/com_object.h>

#include "helper_object.h"

namespace {

void Check(bool condition) {
    if (!condition)
        abort();
}

constexpr INT kCodePages[] = {1252, 932, 65001, 0, 12345, 28591, 936, 1251};

struct Scratch {
    kvtest::TempDir top{"kv_upload_fuzz"};
    std::filesystem::path target = std::filesystem::path(top / "a") / "b" / "up";
    Scratch() { std::filesystem::create_directories(target); }
};

size_t EntriesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

void ReadEverything(kvhelper::IHelper* helper) {
    BSTR text = nullptr;
    Check(helper->get_GetUploadedFileName(&text) == S_OK);
    SysFreeString(text);
    Check(helper->get_GetUploadedErrors(&text) == S_OK);
    SysFreeString(text);
    LONG count = -1;
    Check(helper->get_FormFieldCount(&count) == S_OK && count >= 0);
    for (LONG i = 0; i < count; ++i) {
        BSTR key = nullptr;
        Check(helper->get_FormFieldKey(i, &key) == S_OK);
        VARIANT byName;
        VariantInit(&byName);
        Check(helper->get_FormFieldValue(key, &byName) == S_OK && byName.vt == VT_BSTR);
        VARIANT at;
        VariantInit(&at);
        Check(helper->get_FormFieldValueAt(i, &at) == S_OK && at.vt == VT_BSTR);
        VariantClear(&byName);
        VariantClear(&at);
        SysFreeString(key);
    }
    BSTR key = nullptr;
    Check(helper->get_FormFieldKey(count, &key) == E_FAIL);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scratch scratch;
    if (size < 2)
        return 0;
    const INT codePage = kCodePages[data[0] % std::size(kCodePages)];
    const size_t bodySize = size - 2;
    INT total = static_cast<INT>(bodySize);
    switch (data[1] % 4) {
    case 1:
        total -= data[1] / 4;
        break;
    case 2:
        total += data[1];
        break;
    case 3:
        total = -static_cast<INT>(data[1]);
        break;
    }

    VARIANT buf;
    VariantInit(&buf);
    buf.vt = VT_ARRAY | VT_UI1;
    buf.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bodySize));
    if (bodySize != 0)
        std::memcpy(buf.parray->pvData, data + 2, bodySize);

    kvhelper::IHelper* helper = nullptr;
    Check(kvwin::com::CreateObject<kvhelper::Helper>(kvhelper::IID_IHelper, &helper) == S_OK);
    const std::string dir = scratch.target.string();
    std::u16string wideDir(dir.begin(), dir.end());
    BSTR target = SysAllocStringLen(wideDir.data(), static_cast<UINT>(wideDir.size()));
    const HRESULT hr = helper->ParseAndSaveFile(&buf, target, total, codePage);
    Check(hr == S_OK || hr == E_FAIL);
    ReadEverything(helper);
    SysFreeString(target);
    helper->Release();
    Check(buf.parray->cLocks == 0);
    VariantClear(&buf);

    // Nothing beside the target folder, nothing saved larger than the body.
    Check(EntriesIn(scratch.top.Path()) == 1 &&
          EntriesIn(scratch.target.parent_path().parent_path()) == 1 &&
          EntriesIn(scratch.target.parent_path()) == 1);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.target)) {
        Check(entry.is_regular_file() && entry.file_size() <= bodySize);
        std::filesystem::remove(entry.path());
    }
    return 0;
}
