// The serializer.
#include "soap_serializer.h"

#include "memory_stream.h"
#include "toolkit_text.h"

namespace kvwin::soap {

namespace {

constexpr std::u16string_view kUtf8 = u"UTF-8";

// A destination that is not the connector's own stream: the envelope alone
// as text/xml when there is no composer.
constexpr std::u16string_view kXmlContentType = u"text/xml; charset=\"UTF-8\"";

} // namespace

InterfaceTable SoapSerializer::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<SoapSerializer, ISoapSerializer>(IID_ISoapSerializer),
        Entry<SoapSerializer, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

HRESULT SoapSerializer::Step(HRESULT hr, const char* what) {
    if (hr == E_UNEXPECTED)
        return Fail(IID_ISoapSerializer, hr,
                    std::string(what) + " does not fit the message written so far.");
    if (hr == E_INVALIDARG)
        return Fail(IID_ISoapSerializer, hr, std::string(what) + ": the name is no XML name.");
    return hr;
}

STDMETHODIMP SoapSerializer::Init(VARIANT destination, IMessageComposer* composer) {
    ClearError();
    const VARIANT* held = &destination;
    if (held->vt == (VT_BYREF | VT_VARIANT) && held->pvarVal)
        held = held->pvarVal;
    IUnknown* object = nullptr;
    if (held->vt == VT_UNKNOWN || held->vt == VT_DISPATCH)
        object = held->punkVal;
    if (!object)
        return Fail(IID_ISoapSerializer, E_INVALIDARG, "The destination is no stream object.");
    kvwin::com::ComPtr<ISequentialStream> stream;
    if (FAILED(object->QueryInterface(IID_ISequentialStream, stream.OutVoid())))
        return Fail(IID_ISoapSerializer, E_NOINTERFACE, "The destination is no stream object.");
    destination_ = std::move(stream);
    composer_ = kvwin::com::ComPtr<IMessageComposer>();
    if (composer) {
        composer->AddRef();
        composer_ = kvwin::com::ComPtr<IMessageComposer>::Attach(composer);
    }
    envelope_ = EnvelopeWriter();
    attachments_.clear();
    finished_ = false;
    return S_OK;
}

STDMETHODIMP SoapSerializer::StartEnvelope(BSTR prefix, BSTR encodingStyle,
                                           BSTR characterEncoding) {
    ClearError();
    if (!destination_)
        return Fail(IID_ISoapSerializer, E_UNEXPECTED, "The serializer has no destination.");
    const std::u16string_view encoding = ViewOf(characterEncoding);
    if (!encoding.empty() && encoding != kUtf8)
        return Fail(IID_ISoapSerializer, E_INVALIDARG, "Messages are written in UTF-8 only.");
    try {
        return Step(envelope_.StartEnvelope(Utf8Of(ViewOf(prefix)), Utf8Of(ViewOf(encodingStyle))),
                    "The envelope");
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP SoapSerializer::StartBody(BSTR encodingStyle) {
    ClearError();
    try {
        return Step(envelope_.StartBody(Utf8Of(ViewOf(encodingStyle))), "The body");
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP SoapSerializer::StartElement(BSTR name, BSTR namespaceUri, BSTR encodingStyle,
                                          BSTR prefix) {
    ClearError();
    try {
        return Step(envelope_.StartElement(Utf8Of(ViewOf(name)), Utf8Of(ViewOf(namespaceUri)),
                                           Utf8Of(ViewOf(encodingStyle)), Utf8Of(ViewOf(prefix))),
                    "The element");
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP SoapSerializer::WriteXml(BSTR xml) {
    ClearError();
    try {
        return Step(envelope_.WriteXml(Utf8Of(ViewOf(xml))), "The markup");
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP SoapSerializer::AddAttachment(ISoapAttachment* attachment) {
    ClearError();
    if (!attachment)
        return E_POINTER;
    if (!composer_)
        return Fail(IID_ISoapSerializer, E_UNEXPECTED,
                    "Attachments need a composer: the serializer was given none.");
    if (finished_)
        return Step(E_UNEXPECTED, "The attachment");
    try {
        attachment->AddRef();
        attachments_.push_back(kvwin::com::ComPtr<ISoapAttachment>::Attach(attachment));
    } catch (const std::exception&) {
        attachment->Release();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP SoapSerializer::EndElement() {
    ClearError();
    return Step(envelope_.EndElement(), "The element's end");
}

STDMETHODIMP SoapSerializer::EndBody() {
    ClearError();
    return Step(envelope_.EndBody(), "The body's end");
}

STDMETHODIMP SoapSerializer::EndEnvelope() {
    ClearError();
    return Step(envelope_.EndEnvelope(), "The envelope's end");
}

STDMETHODIMP SoapSerializer::Finished() {
    ClearError();
    if (!envelope_.complete() || finished_)
        return Step(E_UNEXPECTED, "Finishing the message");
    try {
        BSTR contentType = nullptr;
        if (composer_) {
            const HRESULT typed = composer_->get_ContentType(&contentType);
            if (FAILED(typed))
                return typed;
        } else if (!(contentType = NewBstr(kXmlContentType))) {
            return E_OUTOFMEMORY;
        }
        kvwin::com::ComPtr<IMessageContentType> typedDestination;
        if (SUCCEEDED(
                destination_->QueryInterface(IID_IMessageContentType, typedDestination.OutVoid())))
            typedDestination->put_ContentType(contentType);
        SysFreeString(contentType);

        const std::string& text = envelope_.text();
        HRESULT hr = S_OK;
        if (composer_) {
            std::vector<ISoapAttachment*> list;
            list.reserve(attachments_.size());
            for (const auto& attachment : attachments_)
                list.push_back(attachment.Get());
            hr = composer_->Compose(destination_.Get(), reinterpret_cast<const BYTE*>(text.data()),
                                    static_cast<ULONG>(text.size()),
                                    static_cast<ULONG>(list.size()), list.data());
        } else {
            ULONG written = 0;
            hr = destination_->Write(text.data(), static_cast<ULONG>(text.size()), &written);
        }
        if (SUCCEEDED(hr))
            finished_ = true;
        return hr;
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace kvwin::soap
