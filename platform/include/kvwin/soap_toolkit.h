// The SOAP toolkit's classes and the interfaces its callers use, as the
// toolkit stand-in (platform/soap, SoapToolkit.so) registers and implements
// them. The declarations carry what a caller of the toolkit needs: setting
// the connector's properties by name and taking its two streams, writing
// an envelope with attachments through the serializer and the DIME
// composer, and reading an answer's fault or first body element.
//
// Every interface derives from IUnknown and is called early-bound; each
// failing call sets the thread's error info with its description.
#pragma once

#include <guiddef.h>
#include <oaidl.h>
#include <objidl.h>

namespace kvwin::soap {

// HttpConnector30.
inline constexpr CLSID CLSID_HttpConnector30 = {
    0x0AF40C53, 0x9257, 0x11D5, {0x87, 0xEA, 0x00, 0xB0, 0xD0, 0xBE, 0x64, 0x79}};
// SoapSerializer30.
inline constexpr CLSID CLSID_SoapSerializer30 = {
    0xB76585B0, 0x9257, 0x11D5, {0x87, 0xEA, 0x00, 0xB0, 0xD0, 0xBE, 0x64, 0x79}};
// DimeComposer30.
inline constexpr CLSID CLSID_DimeComposer30 = {
    0xB85E6E71, 0x1493, 0x442F, {0xBC, 0x97, 0xB5, 0x11, 0xBE, 0x0D, 0x5D, 0x96}};
// FileAttachment30.
inline constexpr CLSID CLSID_FileAttachment30 = {
    0x90A299F3, 0x26C6, 0x457D, {0xA5, 0x14, 0x40, 0x43, 0x35, 0x10, 0x9E, 0xDD}};
// SoapReader30.
inline constexpr CLSID CLSID_SoapReader30 = {
    0xA8D986B6, 0x9257, 0x11D5, {0x87, 0xEA, 0x00, 0xB0, 0xD0, 0xBE, 0x64, 0x79}};

inline constexpr IID IID_ISoapConnector = {
    0x0AF40C4E, 0x9257, 0x11D5, {0x87, 0xEA, 0x00, 0xB0, 0xD0, 0xBE, 0x64, 0x79}};
inline constexpr IID IID_ISoapSerializer = {
    0x23BDF2B5, 0x2304, 0x4550, {0xBB, 0xE2, 0xF1, 0x97, 0xE2, 0xCC, 0x47, 0xB6}};
inline constexpr IID IID_IDimeComposer = {
    0xABAADE34, 0xEEF6, 0x408A, {0x88, 0x96, 0x65, 0xBE, 0x66, 0x9D, 0x27, 0xFA}};
inline constexpr IID IID_IMessageComposer = {
    0x906A72B9, 0xFF88, 0x4A49, {0xAF, 0xA2, 0xCC, 0x4C, 0xAB, 0x51, 0x04, 0xEC}};
inline constexpr IID IID_IFileAttachment = {
    0xD6DEA9EB, 0x28EA, 0x45C7, {0xA4, 0x6A, 0x72, 0xD2, 0x66, 0x8C, 0x1E, 0xA0}};
inline constexpr IID IID_ISoapAttachment = {
    0xA2C40FB2, 0xB768, 0x4EC8, {0x80, 0x9A, 0x6E, 0xCB, 0x4B, 0x89, 0xC6, 0xA7}};
inline constexpr IID IID_ISoapReader = {
    0xB21F31CA, 0x0F45, 0x4046, {0xA2, 0x31, 0xCF, 0xB3, 0x86, 0xE9, 0xE4, 0x5F}};
inline constexpr IID IID_ISoapParser = {
    0x3B2A98E6, 0xF76A, 0x48B1, {0x8F, 0x7D, 0x01, 0x39, 0xA8, 0xD0, 0x25, 0x8C}};
// The elements the reader hands out {5D9259C8-D046-4486-B26E-03DFF4E3DE92}.
inline constexpr IID IID_ISoapElement = {
    0x5D9259C8, 0xD046, 0x4486, {0xB2, 0x6E, 0x03, 0xDF, 0xF4, 0xE3, 0xDE, 0x92}};

// The transport: properties by name, the stream the request is written
// to, and the answer's stream. Asking for the answer sends the request
// written so far (once) and waits for the whole answer.
struct ISoapConnector : IUnknown {
    STDMETHOD(get_Property)(BSTR name, VARIANT* value) PURE;
    STDMETHOD(put_Property)(BSTR name, VARIANT value) PURE;
    STDMETHOD(get_RequestStream)(IStream** stream) PURE;
    STDMETHOD(get_AnswerStream)(IStream** stream) PURE;
};

// A message body writer for the serializer: the DIME composer's face
// towards it. The serializer hands it the whole envelope and the
// attachments, in order, once the message is finished.
struct ISoapAttachment;
struct IMessageComposer : IUnknown {
    // The HTTP content type of the composed message.
    STDMETHOD(get_ContentType)(BSTR* contentType) PURE;
    // Writes envelope (UTF-8, `size` bytes) and every attachment into
    // destination as one message.
    STDMETHOD(Compose)
    (ISequentialStream* destination, const BYTE* envelope, ULONG size, ULONG attachmentCount,
     ISoapAttachment* const* attachments) PURE;
};

// The composer as its creator sees it.
struct IDimeComposer : IUnknown {
    // temporaryFolder: unused, every message is composed in passing (may be
    // empty); chunkKilobytes: the largest record payload in KiB before a
    // payload is split into chunk records (0 never splits); maxMessageBytes:
    // the largest message (-1 for no limit).
    STDMETHOD(Initialize)(BSTR temporaryFolder, LONG chunkKilobytes, LONG maxMessageBytes) PURE;
};

struct ISoapSerializer : IUnknown {
    // destination: a VARIANT holding an IStream (VT_UNKNOWN or VT_DISPATCH).
    STDMETHOD(Init)(VARIANT destination, IMessageComposer* composer) PURE;
    STDMETHOD(StartEnvelope)(BSTR prefix, BSTR encodingStyle, BSTR characterEncoding) PURE;
    STDMETHOD(StartBody)(BSTR encodingStyle) PURE;
    STDMETHOD(StartElement)(BSTR name, BSTR namespaceUri, BSTR encodingStyle, BSTR prefix) PURE;
    // Writes text into the open element as markup, unchanged.
    STDMETHOD(WriteXml)(BSTR xml) PURE;
    STDMETHOD(AddAttachment)(ISoapAttachment* attachment) PURE;
    STDMETHOD(EndElement)() PURE;
    STDMETHOD(EndBody)() PURE;
    STDMETHOD(EndEnvelope)() PURE;
    // Composes the message and writes it to the destination.
    STDMETHOD(Finished)() PURE;
};

// An attachment: DIME properties by name ("DimeTNF", "DimeType", "DimeID")
// and its content, opened when the message is written.
struct ISoapAttachment : IUnknown {
    STDMETHOD(get_Property)(BSTR name, VARIANT* value) PURE;
    STDMETHOD(put_Property)(BSTR name, VARIANT value) PURE;
    // The content from its start; *size its length in bytes.
    STDMETHOD(OpenContent)(ISequentialStream** content, ULONGLONG* size) PURE;
};

// An attachment whose content is a file, read when the message is written.
struct IFileAttachment : IUnknown {
    STDMETHOD(get_FileName)(BSTR* fileName) PURE;
    STDMETHOD(put_FileName)(BSTR fileName) PURE;
};

// A parser the reader could be given; the toolkit always parses with its
// own, and takes only an empty reference here.
struct ISoapParser : IUnknown {};

// An element of a loaded answer.
struct ISoapElement : IUnknown {
    // Its local name.
    STDMETHOD(get_Name)(BSTR* name) PURE;
    // All character data beneath it, in document order, without markup.
    STDMETHOD(get_Text)(BSTR* text) PURE;
};

// Reads an answer envelope. The element getters give S_OK and a null
// element when the answer holds no such element.
struct ISoapReader : IUnknown {
    // source: a VARIANT holding an IStream; *loaded VARIANT_TRUE once the
    // answer is a SOAP envelope. Fails when it is not well-formed XML.
    STDMETHOD(Load)(VARIANT source, ISoapParser* parser, BSTR baseUri, VARIANT_BOOL* loaded) PURE;
    STDMETHOD(get_Fault)(ISoapElement** fault) PURE;
    STDMETHOD(get_FaultCode)(ISoapElement** faultCode) PURE;
    STDMETHOD(get_FaultString)(ISoapElement** faultString) PURE;
    // The first element inside the envelope's Body.
    STDMETHOD(get_BodyFirstElement)(ISoapElement** element) PURE;
};

} // namespace kvwin::soap
