// The HTTP connector.
#include "http_connector.h"

#include "http_exchange.h"
#include "toolkit_text.h"

namespace kvwin::soap {

InterfaceTable HttpConnector::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<HttpConnector, ISoapConnector>(IID_ISoapConnector),
        Entry<HttpConnector, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

HttpConnector::~HttpConnector() {
    if (request_)
        request_->Release();
    if (answer_)
        answer_->Release();
}

STDMETHODIMP HttpConnector::get_Property(BSTR name, VARIANT* value) {
    ClearError();
    if (!value)
        return E_POINTER;
    try {
        std::string problem;
        const HRESULT hr = GetSetting(settings_, ViewOf(name), value, problem);
        return FAILED(hr) ? Fail(IID_ISoapConnector, hr, problem) : hr;
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP HttpConnector::put_Property(BSTR name, VARIANT value) {
    ClearError();
    try {
        std::string problem;
        const HRESULT hr = PutSetting(settings_, ViewOf(name), value, problem);
        return FAILED(hr) ? Fail(IID_ISoapConnector, hr, problem) : hr;
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP HttpConnector::get_RequestStream(IStream** stream) {
    ClearError();
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    if (answer_)
        return Fail(IID_ISoapConnector, E_UNEXPECTED, "The request has been sent already.");
    if (!request_) {
        const HRESULT hr = CreateMemoryStream(&request_);
        if (FAILED(hr))
            return hr;
    }
    request_->AddRef();
    *stream = request_;
    return S_OK;
}

STDMETHODIMP HttpConnector::get_AnswerStream(IStream** stream) {
    ClearError();
    if (!stream)
        return E_POINTER;
    *stream = nullptr;
    if (!answer_) {
        if (!request_ || request_->bytes().empty())
            return Fail(IID_ISoapConnector, E_UNEXPECTED, "No request has been written.");
        try {
            HttpOutcome outcome =
                PostRequest(settings_, request_->contentType(), request_->bytes());
            if (FAILED(outcome.result))
                return Fail(IID_ISoapConnector, outcome.result, outcome.problem);
            HRESULT hr = CreateMemoryStream(&answer_);
            if (FAILED(hr))
                return hr;
            answer_->bytes() = std::move(outcome.answer);
        } catch (const std::exception&) {
            return E_OUTOFMEMORY;
        }
    }
    LARGE_INTEGER start{};
    answer_->Seek(start, STREAM_SEEK_SET, nullptr);
    answer_->AddRef();
    *stream = answer_;
    return S_OK;
}

} // namespace kvwin::soap
