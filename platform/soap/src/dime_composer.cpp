// The DIME composer.
#include "dime_composer.h"

#include <kvwin/com_ptr.h>

#include <cstring>
#include <string>
#include <vector>

#include "dime_writer.h"
#include "file_attachment.h"
#include "toolkit_text.h"
#include "variant_value.h"

namespace kvwin::soap {

namespace {

constexpr std::u16string_view kDimeContentType = u"application/dime";

// An attachment's DIME properties, as UTF-8.
struct AttachmentFacts {
    DimeTypeFormat format = DimeTypeFormat::Unknown;
    std::string type;
    std::string id;
};

HRESULT TextProperty(ISoapAttachment* attachment, const char16_t* name, std::u16string& text) {
    BSTR bstrName = SysAllocString(name);
    if (!bstrName)
        return E_OUTOFMEMORY;
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = attachment->get_Property(bstrName, &value);
    SysFreeString(bstrName);
    if (SUCCEEDED(hr) && !TextOf(value, text))
        hr = DISP_E_TYPEMISMATCH;
    VariantClear(&value);
    return hr;
}

HRESULT FactsOf(ISoapAttachment* attachment, AttachmentFacts& facts) {
    std::u16string formatName, type, id;
    HRESULT hr = TextProperty(attachment, u"DimeTNF", formatName);
    if (SUCCEEDED(hr))
        hr = TextProperty(attachment, u"DimeType", type);
    if (SUCCEEDED(hr))
        hr = TextProperty(attachment, u"DimeID", id);
    if (FAILED(hr))
        return hr;
    if (!DimeTypeFormatOf(formatName, facts.format))
        return Fail(IID_IMessageComposer, E_INVALIDARG, "An attachment has no DIME type format.");
    facts.type = Utf8Of(type);
    facts.id = Utf8Of(id);
    return S_OK;
}

} // namespace

InterfaceTable DimeComposer::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<DimeComposer, IDimeComposer>(IID_IDimeComposer),
        Entry<DimeComposer, IMessageComposer>(IID_IMessageComposer),
        Entry<DimeComposer, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

STDMETHODIMP DimeComposer::Initialize(BSTR, LONG chunkKilobytes, LONG maxMessageBytes) {
    ClearError();
    if (chunkKilobytes < 0 || maxMessageBytes < -1)
        return Fail(IID_IDimeComposer, E_INVALIDARG,
                    "The chunk size must be 0 or more and the largest message -1 or more.");
    chunkBytes_ = static_cast<size_t>(chunkKilobytes) * 1024;
    maxMessageBytes_ = maxMessageBytes;
    return S_OK;
}

STDMETHODIMP DimeComposer::get_ContentType(BSTR* contentType) {
    if (!contentType)
        return E_POINTER;
    *contentType = NewBstr(kDimeContentType);
    return *contentType ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP DimeComposer::Compose(ISequentialStream* destination, const BYTE* envelope, ULONG size,
                                   ULONG attachmentCount, ISoapAttachment* const* attachments) {
    ClearError();
    if (!destination || (!envelope && size) || (!attachments && attachmentCount))
        return E_POINTER;
    try {
        const long long limit = maxMessageBytes_;
        uint64_t total = 0;
        DimeWriter writer(
            [&](const void* data, size_t count) -> HRESULT {
                total += count;
                if (limit >= 0 && total > static_cast<uint64_t>(limit))
                    return Fail(IID_IMessageComposer, STG_E_MEDIUMFULL,
                                "The message is longer than " + std::to_string(limit) + " bytes.");
                for (size_t done = 0; done < count;) {
                    const ULONG part = static_cast<ULONG>(std::min<size_t>(count - done, 1u << 30));
                    ULONG written = 0;
                    const HRESULT hr =
                        destination->Write(static_cast<const char*>(data) + done, part, &written);
                    if (FAILED(hr))
                        return hr;
                    if (written == 0)
                        return STG_E_MEDIUMFULL;
                    done += written;
                }
                return S_OK;
            },
            chunkBytes_);

        // Every attachment is opened first: its size goes into the message's,
        // and a file that cannot be read stops the message before any byte.
        std::vector<AttachmentFacts> facts(attachmentCount);
        std::vector<kvwin::com::ComPtr<ISequentialStream>> contents(attachmentCount);
        std::vector<ULONGLONG> sizes(attachmentCount);
        for (ULONG i = 0; i < attachmentCount; ++i) {
            if (!attachments[i])
                return E_POINTER;
            HRESULT hr = FactsOf(attachments[i], facts[i]);
            if (SUCCEEDED(hr))
                hr = attachments[i]->OpenContent(contents[i].Out(), &sizes[i]);
            if (FAILED(hr))
                return hr;
        }
        const DimePayload envelopePayload{DimeTypeFormat::AbsoluteUri, kSoapEnvelopeUri, {}, size};
        uint64_t messageBytes = DimeWriter::PayloadBytes(envelopePayload, chunkBytes_);
        for (ULONG i = 0; i < attachmentCount; ++i)
            messageBytes += DimeWriter::PayloadBytes(
                {facts[i].format, facts[i].type, facts[i].id, sizes[i]}, chunkBytes_);
        if (limit >= 0 && messageBytes > static_cast<uint64_t>(limit))
            return Fail(IID_IMessageComposer, STG_E_MEDIUMFULL,
                        "The message is longer than " + std::to_string(limit) + " bytes.");
        // A destination that can grow to the message's size at once saves
        // growing it write by write.
        kvwin::com::ComPtr<IStream> sized;
        if (SUCCEEDED(destination->QueryInterface(IID_IStream, sized.OutVoid()))) {
            ULARGE_INTEGER position{};
            LARGE_INTEGER none{};
            if (SUCCEEDED(sized->Seek(none, STREAM_SEEK_CUR, &position))) {
                ULARGE_INTEGER grown;
                grown.QuadPart = position.QuadPart + messageBytes;
                sized->SetSize(grown);
            }
        }

        size_t envelopeRead = 0;
        HRESULT hr = writer.WritePayload(
            envelopePayload,
            [&](void* data, size_t count) {
                std::memcpy(data, envelope + envelopeRead, count);
                envelopeRead += count;
                return S_OK;
            },
            attachmentCount == 0);
        for (ULONG i = 0; SUCCEEDED(hr) && i < attachmentCount; ++i) {
            ISequentialStream* content = contents[i].Get();
            const DimePayload payload{facts[i].format, facts[i].type, facts[i].id, sizes[i]};
            hr = writer.WritePayload(
                payload,
                [&](void* data, size_t count) -> HRESULT {
                    ULONG got = 0;
                    const HRESULT read = content->Read(data, static_cast<ULONG>(count), &got);
                    if (FAILED(read))
                        return Fail(IID_IMessageComposer, read, "An attachment cannot be read.");
                    if (got != count)
                        return Fail(IID_IMessageComposer, STG_E_READFAULT,
                                    "An attachment file became shorter while it was read.");
                    return S_OK;
                },
                i + 1 == attachmentCount);
            if (hr == E_INVALIDARG)
                return Fail(IID_IMessageComposer, hr,
                            "An attachment's DIME type or identifier does not fit its type "
                            "format or the record.");
        }
        return hr;
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace kvwin::soap
