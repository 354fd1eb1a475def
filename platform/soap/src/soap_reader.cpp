// The reader and its elements.
#include "soap_reader.h"

#include <kvwin/com_ptr.h>

#include "toolkit_text.h"

namespace kvwin::soap {

InterfaceTable SoapElement::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<SoapElement, ISoapElement>(IID_ISoapElement),
    };
    return kTable;
}

STDMETHODIMP SoapElement::get_Name(BSTR* name) {
    if (!name)
        return E_POINTER;
    try {
        *name = NewBstr(Utf16Of(element_.name));
    } catch (const std::exception&) {
        *name = nullptr;
    }
    return *name ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP SoapElement::get_Text(BSTR* text) {
    if (!text)
        return E_POINTER;
    try {
        *text = NewBstr(Utf16Of(element_.text));
    } catch (const std::exception&) {
        *text = nullptr;
    }
    return *text ? S_OK : E_OUTOFMEMORY;
}

InterfaceTable SoapReader::Interfaces() {
    static constexpr InterfaceEntry kTable[] = {
        Entry<SoapReader, ISoapReader>(IID_ISoapReader),
        Entry<SoapReader, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

STDMETHODIMP SoapReader::Load(VARIANT source, ISoapParser* parser, BSTR, VARIANT_BOOL* loaded) {
    ClearError();
    if (loaded)
        *loaded = VARIANT_FALSE;
    document_ = AnswerDocument{};
    if (parser)
        return Fail(IID_ISoapReader, E_NOTIMPL, "The reader parses with its own parser only.");
    const VARIANT* held = &source;
    if (held->vt == (VT_BYREF | VT_VARIANT) && held->pvarVal)
        held = held->pvarVal;
    if ((held->vt != VT_UNKNOWN && held->vt != VT_DISPATCH) || !held->punkVal)
        return Fail(IID_ISoapReader, E_INVALIDARG, "The reader loads from a stream object only.");
    kvwin::com::ComPtr<ISequentialStream> stream;
    if (FAILED(held->punkVal->QueryInterface(IID_ISequentialStream, stream.OutVoid())))
        return Fail(IID_ISoapReader, E_NOINTERFACE, "The reader loads from a stream object only.");
    try {
        std::string bytes;
        char block[64 * 1024];
        for (;;) {
            ULONG got = 0;
            const HRESULT hr = stream->Read(block, sizeof(block), &got);
            if (FAILED(hr))
                return Fail(IID_ISoapReader, hr, "The answer cannot be read from its stream.");
            if (bytes.size() + got > kMaxAnswerBytes)
                return Fail(IID_ISoapReader, E_FAIL,
                            "The answer is longer than " + std::to_string(kMaxAnswerBytes) +
                                " bytes.");
            bytes.append(block, got);
            if (got == 0 || hr == S_FALSE)
                break;
        }
        std::string problem;
        AnswerDocument parsed;
        if (ParseAnswer(bytes, parsed, problem) != AnswerStatus::Loaded)
            return Fail(IID_ISoapReader, E_FAIL, problem);
        document_ = std::move(parsed);
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    if (loaded)
        *loaded = VARIANT_TRUE;
    return S_OK;
}

HRESULT SoapReader::Hand(const std::optional<AnswerElement>& element, ISoapElement** out) {
    ClearError();
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!element)
        return S_OK;
    try {
        return kvwin::com::CreateObject<SoapElement>(IID_ISoapElement, out, *element);
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP SoapReader::get_Fault(ISoapElement** fault) {
    return Hand(document_.fault, fault);
}

STDMETHODIMP SoapReader::get_FaultCode(ISoapElement** faultCode) {
    return Hand(document_.faultCode, faultCode);
}

STDMETHODIMP SoapReader::get_FaultString(ISoapElement** faultString) {
    return Hand(document_.faultString, faultString);
}

STDMETHODIMP SoapReader::get_BodyFirstElement(ISoapElement** element) {
    return Hand(document_.bodyFirstElement, element);
}

} // namespace kvwin::soap
