// The file attachment class.
#include "file_attachment.h"

#include "file_stream.h"
#include "toolkit_text.h"
#include "variant_value.h"

namespace kvwin::soap {

namespace {

constexpr std::u16string_view kTypeFormatProperty = u"DimeTNF";
constexpr std::u16string_view kTypeProperty = u"DimeType";
constexpr std::u16string_view kIdProperty = u"DimeID";

struct TypeFormatName {
    std::u16string_view name;
    DimeTypeFormat format;
};
constexpr TypeFormatName kTypeFormatNames[] = {
    {u"media-type", DimeTypeFormat::MediaType},
    {u"absoluteURI", DimeTypeFormat::AbsoluteUri},
    {u"unknown", DimeTypeFormat::Unknown},
    {u"none", DimeTypeFormat::None},
};

} // namespace

bool DimeTypeFormatOf(std::u16string_view name, DimeTypeFormat& format) {
    for (const TypeFormatName& entry : kTypeFormatNames) {
        if (SameName(name, entry.name)) {
            format = entry.format;
            return true;
        }
    }
    return false;
}

InterfaceTable FileAttachment::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<FileAttachment, IFileAttachment>(IID_IFileAttachment),
        Entry<FileAttachment, ISoapAttachment>(IID_ISoapAttachment),
        Entry<FileAttachment, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

STDMETHODIMP FileAttachment::get_FileName(BSTR* fileName) {
    if (!fileName)
        return E_POINTER;
    *fileName = NewBstr(fileName_);
    return *fileName ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP FileAttachment::put_FileName(BSTR fileName) {
    ClearError();
    try {
        fileName_.assign(ViewOf(fileName));
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP FileAttachment::get_Property(BSTR name, VARIANT* value) {
    ClearError();
    if (!value)
        return E_POINTER;
    const std::u16string_view wanted = ViewOf(name);
    if (SameName(wanted, kTypeFormatProperty))
        return PutText(value, typeFormatName_);
    if (SameName(wanted, kTypeProperty))
        return PutText(value, type_);
    if (SameName(wanted, kIdProperty))
        return PutText(value, id_);
    VariantInit(value);
    return Fail(IID_ISoapAttachment, DISP_E_UNKNOWNNAME,
                "The attachment has no property '" + Utf8Of(wanted) + "'.");
}

STDMETHODIMP FileAttachment::put_Property(BSTR name, VARIANT value) {
    ClearError();
    try {
        const std::u16string_view wanted = ViewOf(name);
        std::u16string text;
        if (!TextOf(value, text))
            return Fail(IID_ISoapAttachment, DISP_E_TYPEMISMATCH,
                        "The value of the attachment's property '" + Utf8Of(wanted) +
                            "' is not text.");
        if (SameName(wanted, kTypeFormatProperty)) {
            DimeTypeFormat format;
            if (!DimeTypeFormatOf(text, format))
                return Fail(IID_ISoapAttachment, E_INVALIDARG,
                            "'" + Utf8Of(text) +
                                "' is no DIME type format (media-type, absoluteURI, unknown or "
                                "none).");
            typeFormatName_ = std::move(text);
        } else if (SameName(wanted, kTypeProperty)) {
            type_ = std::move(text);
        } else if (SameName(wanted, kIdProperty)) {
            id_ = std::move(text);
        } else {
            return Fail(IID_ISoapAttachment, DISP_E_UNKNOWNNAME,
                        "The attachment has no property '" + Utf8Of(wanted) + "'.");
        }
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP FileAttachment::OpenContent(ISequentialStream** content, ULONGLONG* size) {
    ClearError();
    if (!content || !size)
        return E_POINTER;
    *content = nullptr;
    *size = 0;
    try {
        const std::string path = Utf8Of(fileName_);
        if (path.empty())
            return Fail(IID_ISoapAttachment, E_INVALIDARG, "The attachment names no file.");
        const HRESULT hr = OpenFileStream(path, content, size);
        if (FAILED(hr))
            return Fail(IID_ISoapAttachment, hr,
                        "The attachment file '" + path + "' cannot be read.");
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace kvwin::soap
