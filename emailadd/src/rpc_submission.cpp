// RunRPC: submits the add-record document as one SOAP request through the
// SOAP toolkit (connector, serializer, DIME composer, a file attachment per
// listed file, reader), in the order the toolkit's callers have always
// used, and turns the answer into the result properties. Each toolkit
// object is held by a ComPtr of this call, so that every path out of it,
// a failing step included, releases all of them.
#include <kvwin/com_ptr.h>
#include <kvwin/soap_toolkit.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>

#include "failure_text.h"
#include "fault_texts.h"
#include "kv_client.h"
#include "request_texts.h"
#include "toolkit_call.h"

namespace kvemailadd {

using kvwin::com::ComPtr;
namespace soap = kvwin::soap;

namespace {

// Creates a toolkit object, with a clean error record before the call.
template <class I> HRESULT CreateToolkitObject(REFCLSID clsid, REFIID iid, ComPtr<I>& object) {
    SetErrorInfo(0, nullptr);
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object.OutVoid());
}

// The text of an element the reader handed out; the missing-object error
// (as an HRESULT) when it handed out none.
HRESULT TextOf(const ComPtr<soap::ISoapElement>& element, std::u16string& text) {
    if (!element)
        return VbErrorHResult(VbError::ObjectNotSet);
    OwnedBstr value;
    SetErrorInfo(0, nullptr);
    const HRESULT hr = element->get_Text(value.out());
    if (SUCCEEDED(hr))
        text.assign(value.view());
    return hr;
}

} // namespace

SHORT KVClient::RunRPC(std::u16string_view endpoint, std::u16string_view method,
                       std::u16string_view document) {
    SHORT result = 0;
    SetResult({}, {}, {});
    if (method.empty()) {
        SetResult(faults::kEmptyMethodCode, faults::kEmptyMethod, {});
        return 0;
    }
    if (document.empty()) {
        std::u16string message(faults::kEmptyDocument);
        message.append(method);
        SetResult(faults::kEmptyDocumentCode, message, {});
        return 0;
    }

    // Declared before every use, so that they are released on every return.
    ComPtr<soap::ISoapConnector> connector;
    ComPtr<soap::ISoapSerializer> serializer;
    ComPtr<soap::IDimeComposer> composer;
    ComPtr<soap::IMessageComposer> messageComposer;
    ComPtr<IStream> requestStream;
    ComPtr<soap::ISoapReader> reader;
    ComPtr<IStream> answerStream;

    auto stepReport = [&](std::u16string_view code, std::u16string_view message, HRESULT hr) {
        std::u16string text(message);
        text += FailureDetails(CallFailureDescription(hr), hr);
        SetResult(code, text, {});
        return SHORT{0};
    };
    auto genericReport = [&](HRESULT hr) {
        // The missing-object error of the client itself has no record.
        const std::u16string description = hr == VbErrorHResult(VbError::ObjectNotSet)
                                               ? VbErrorDescription(VbError::ObjectNotSet)
                                               : CallFailureDescription(hr);
        const LONG number =
            hr == VbErrorHResult(VbError::ObjectNotSet) ? LONG{91} : static_cast<LONG>(hr);
        ReportFailure(number, description);
        return result;
    };
    auto putProperty = [&](std::u16string_view name, const OwnedVariant& value) -> HRESULT {
        OwnedBstr bstrName(name);
        if (!bstrName)
            return E_OUTOFMEMORY;
        SetErrorInfo(0, nullptr);
        return connector->put_Property(bstrName.get(), value.get());
    };
    auto putText = [&](std::u16string_view name, std::u16string_view text) -> HRESULT {
        OwnedVariant value;
        if (!value.SetText(text))
            return E_OUTOFMEMORY;
        return putProperty(name, value);
    };
    auto putLong = [&](std::u16string_view name, LONG number) {
        OwnedVariant value;
        value.SetLong(number);
        return putProperty(name, value);
    };

    HRESULT hr =
        CreateToolkitObject(soap::CLSID_HttpConnector30, soap::IID_ISoapConnector, connector);
    if (FAILED(hr))
        return stepReport(faults::kConnectorCode, faults::kConnector, hr);

    std::u16string action(request::kApiBaseAddress);
    action.append(request::kActionPath).append(method);
    if (FAILED(hr = putText(u"EndPointURL", endpoint)) ||
        FAILED(hr = putText(u"SoapAction", action)))
        return genericReport(hr);

    if (FAILED(hr = putLong(u"ConnectTimeout", HTTPConnectTimeout_)) ||
        FAILED(hr = putLong(u"Timeout", HTTPTimeout_)))
        return stepReport(faults::kTimeoutsCode, faults::kTimeouts, hr);

    if (WindowsAuthenticationType_ != 0) {
        OwnedVariant scheme;
        scheme.SetShort(WindowsAuthenticationType_);
        if (FAILED(hr = putProperty(u"WinHTTPAuthScheme", scheme)) ||
            FAILED(hr = putText(u"AuthUser", WindowsUserName_)) ||
            FAILED(hr = putText(u"AuthPassword", WindowsUserPassword_)))
            return stepReport(faults::kWindowsAuthenticationCode, faults::kWindowsAuthentication,
                              hr);
    }
    if (!ProxyServer_.empty()) {
        if (FAILED(hr = putText(u"ProxyServer", ProxyServer_)) ||
            FAILED(hr = putText(u"ProxyUser", ProxyUser_)) ||
            FAILED(hr = putText(u"ProxyPassword", ProxyUserPassword_)))
            return stepReport(faults::kProxyCode, faults::kProxy, hr);
    }
    if (!SSLClientCertificateName_.empty()) {
        if (FAILED(hr = putText(u"SSLClientCertificateName", SSLClientCertificateName_)))
            return stepReport(faults::kClientCertificateCode, faults::kClientCertificate, hr);
    }

    if (FAILED(hr = CreateToolkitObject(soap::CLSID_SoapSerializer30, soap::IID_ISoapSerializer,
                                        serializer)))
        return stepReport(faults::kSerializerCode, faults::kSerializer, hr);
    if (FAILED(hr = CreateToolkitObject(soap::CLSID_DimeComposer30, soap::IID_IDimeComposer,
                                        composer)))
        return stepReport(faults::kComposerCode, faults::kComposer, hr);

    const OwnedBstr empty(u""), noStyle(request::kNoEncodingStyle), methodName(method);
    std::u16string namespaceUri(request::kApiBaseAddress);
    namespaceUri.append(request::kMessagePath);
    const OwnedBstr namespaceText(namespaceUri), documentText(document);
    const OwnedBstr composerFolder(request::kComposerFolder);
    if (!empty || !noStyle || !methodName || !namespaceText || !documentText || !composerFolder)
        return genericReport(E_OUTOFMEMORY);

    SetErrorInfo(0, nullptr);
    if (FAILED(hr = composer->Initialize(composerFolder.get(), request::kComposerChunkKilobytes,
                                         request::kComposerMaxMessage)))
        return genericReport(hr);

    SetErrorInfo(0, nullptr);
    if (FAILED(hr = connector->get_RequestStream(requestStream.Out())))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr =
                   composer->QueryInterface(soap::IID_IMessageComposer, messageComposer.OutVoid())))
        return genericReport(hr);
    {
        OwnedVariant destination;
        destination.SetObject(requestStream.Get());
        SetErrorInfo(0, nullptr);
        if (FAILED(hr = serializer->Init(destination.get(), messageComposer.Get())))
            return genericReport(hr);
    }

    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->StartEnvelope(empty.get(), noStyle.get(), empty.get())))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->StartBody(noStyle.get())))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->StartElement(methodName.get(), namespaceText.get(), noStyle.get(),
                                             empty.get())))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->WriteXml(documentText.get())))
        return genericReport(hr);

    for (SHORT index = 0; index < fileCount_; ++index) {
        ComPtr<soap::IFileAttachment> file;
        ComPtr<soap::ISoapAttachment> attachment;
        if (FAILED(hr = CreateToolkitObject(soap::CLSID_FileAttachment30, soap::IID_IFileAttachment,
                                            file)))
            return genericReport(hr);
        const OwnedBstr path(files_[static_cast<size_t>(index)]);
        if (!path)
            return genericReport(E_OUTOFMEMORY);
        SetErrorInfo(0, nullptr);
        if (FAILED(hr = file->put_FileName(path.get())))
            return genericReport(hr);
        SetErrorInfo(0, nullptr);
        if (FAILED(hr = file->QueryInterface(soap::IID_ISoapAttachment, attachment.OutVoid())))
            return genericReport(hr);
        for (const auto& [name, text] :
             {std::pair{request::kDimeTypeFormatProperty, request::kDimeTypeFormat},
              std::pair{request::kDimeTypeProperty, request::kDimeType}}) {
            OwnedBstr bstrName(name);
            OwnedVariant value;
            if (!bstrName || !value.SetText(text))
                return genericReport(E_OUTOFMEMORY);
            SetErrorInfo(0, nullptr);
            if (FAILED(hr = attachment->put_Property(bstrName.get(), value.get())))
                return genericReport(hr);
        }
        SetErrorInfo(0, nullptr);
        if (FAILED(hr = serializer->AddAttachment(attachment.Get())))
            return genericReport(hr);
    }

    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->EndElement()))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->EndBody()))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->EndEnvelope()))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = serializer->Finished()))
        return genericReport(hr);

    if (FAILED(hr = CreateToolkitObject(soap::CLSID_SoapReader30, soap::IID_ISoapReader, reader)))
        return stepReport(faults::kReaderCode, faults::kReader, hr);

    SetErrorInfo(0, nullptr);
    if (FAILED(hr = connector->get_AnswerStream(answerStream.Out())))
        return genericReport(hr);
    {
        OwnedVariant source;
        source.SetObject(answerStream.Get());
        VARIANT_BOOL loaded = VARIANT_FALSE;
        SetErrorInfo(0, nullptr);
        if (FAILED(hr = reader->Load(source.get(), nullptr, empty.get(), &loaded)))
            return genericReport(hr);
    }

    ComPtr<soap::ISoapElement> fault;
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = reader->get_Fault(fault.Out())))
        return genericReport(hr);
    if (!fault) {
        result = 1;
        ComPtr<soap::ISoapElement> first;
        std::u16string text;
        SetErrorInfo(0, nullptr);
        if (FAILED(hr = reader->get_BodyFirstElement(first.Out())) ||
            FAILED(hr = TextOf(first, text)))
            return genericReport(hr);
        SetResult({}, {}, text);
        return result;
    }
    ComPtr<soap::ISoapElement> faultCode, faultString;
    std::u16string code, message;
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = reader->get_FaultCode(faultCode.Out())) || FAILED(hr = TextOf(faultCode, code)))
        return genericReport(hr);
    SetErrorInfo(0, nullptr);
    if (FAILED(hr = reader->get_FaultString(faultString.Out())) ||
        FAILED(hr = TextOf(faultString, message)))
        return genericReport(hr);
    SetResult(code, message, {});
    return result;
}

} // namespace kvemailadd
