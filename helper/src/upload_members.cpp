// The Helper object's upload members: ParseAndSaveFile saves the files of a
// multipart body and collects its fields; the others read back how the
// last file went and the fields collected over the object's life.
#include <climits>

#include <kvwin/wide_text.h>

#include "ansi_text.h"
#include "byte_array_access.h"
#include "error_report.h"
#include "helper_object.h"
#include "upload_passes.h"
#include "upload_texts.h"

namespace kvhelper {

namespace {

BSTR AllocBstr(const std::u16string& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

HRESULT Fail(const char* description) {
    ReportError(description);
    return E_FAIL;
}

// A VT_BSTR copy of `text` into *out.
HRESULT SetVariantText(const std::u16string& text, VARIANT* out) {
    BSTR copy = AllocBstr(text);
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = copy;
    return S_OK;
}

} // namespace

STDMETHODIMP Helper::ParseAndSaveFile(VARIANT* buf, BSTR strPathName, INT intTotalBytes,
                                      INT intCodePage) {
    ByteArrayAccess array(buf);
    if (!array.HasData())
        return Fail(kInvalidBufferText);
    // A negative count gives no body; one past the array's end stops there.
    const size_t count = intTotalBytes > 0 ? static_cast<size_t>(intTotalBytes) : 0;
    std::optional<MultipartBody> body = MultipartBody::Open(array.First(count));
    if (!body)
        return Fail(kInvalidBufferText);

    const UINT codePage = static_cast<UINT>(intCodePage);
    WalkResult walk =
        SaveFilesAndFillForm(*body, kvwin::WideString(strPathName), codePage, &formFields_);
    if (walk.lastUpload) {
        BSTR name = AllocBstr(walk.lastUpload->fileName);
        if (name == nullptr)
            return E_OUTOFMEMORY;
        SysFreeString(uploadedFileName_);
        uploadedFileName_ = name;
        lastUploadMessage_ = std::move(walk.lastUpload->message);
    }
    if (!walk.fieldsComplete)
        return Fail(kFillFormInvalidBufferText);
    return S_OK;
}

STDMETHODIMP Helper::get_GetUploadedFileName(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = SysAllocStringLen(uploadedFileName_, SysStringLen(uploadedFileName_));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Helper::get_GetUploadedErrors(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = AllocBstr(FromAnsi(lastUploadMessage_));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Helper::get_FormFieldValue(BSTR strFieldName, VARIANT* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    VariantInit(pVal);
    const std::u16string* value = formFields_.Find(kvwin::WideString(strFieldName));
    if (value == nullptr)
        return Fail(kKeyNotFoundText);
    return SetVariantText(*value, pVal);
}

STDMETHODIMP Helper::get_FormFieldCount(LONG* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    *pVal = formFields_.Count();
    return S_OK;
}

STDMETHODIMP Helper::get_FormFieldKey(LONG intIndex, BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    const std::u16string* key = formFields_.Key(intIndex);
    if (key == nullptr)
        return Fail(kInvalidKeyIndexText);
    *pVal = AllocBstr(*key);
    return *pVal ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Helper::get_FormFieldValueAt(LONG intIndex, VARIANT* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    const std::u16string* value = formFields_.Value(intIndex);
    if (value == nullptr)
        return Fail(kInvalidValueIndexText);
    return SetVariantText(*value, pVal);
}

} // namespace kvhelper
