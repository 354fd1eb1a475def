// The toolkit's classes as their callers use them: the connector's
// properties by name (values checked, passwords never read back), its
// streams and an exchange with the service double; the serializer with the
// DIME composer and file attachments writing a whole message, large files
// as chunks; and the reader over an answer stream.
#include <gtest/gtest.h>

#include <kvwin/com_ptr.h>

#include <fstream>
#include <string>

#include "com_fixture.h"
#include "dime_composer.h"
#include "dime_reader.h"
#include "file_attachment.h"
#include "http_connector.h"
#include "memory_stream.h"
#include "service_double.h"
#include "soap_reader.h"
#include "soap_serializer.h"

namespace kvwin::soap {
namespace {

using kvwin::com::ComPtr;
using kvwin::test::Bstr;
using kvwin::test::Variant;

template <class T, class I> ComPtr<I> Make(const IID& iid) {
    ComPtr<I> object;
    EXPECT_EQ(kvwin::com::CreateObject<T>(iid, object.Out()), S_OK);
    return object;
}

HRESULT PutText(ISoapConnector* connector, const char* name, const std::string& text) {
    Bstr bstrName(name), value(text);
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value.get();
    return connector->put_Property(bstrName.get(), v);
}

HRESULT PutLong(ISoapConnector* connector, const char* name, LONG number) {
    Bstr bstrName(name);
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = number;
    return connector->put_Property(bstrName.get(), v);
}

std::string ErrorText() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return "(no record)";
    Bstr description;
    info->GetDescription(description.Out());
    info->Release();
    return description.text();
}

class ToolkitObjectsTest : public kvwin::test::ComTest {
  protected:
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = root() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(ToolkitObjectsTest, ConnectorPropertiesReadBackAndRefuseWhatTheConnectorCannotUse) {
    ComPtr<ISoapConnector> connector = Make<HttpConnector, ISoapConnector>(IID_ISoapConnector);
    EXPECT_EQ(PutText(connector.Get(), "endpointurl", "http://x/"), S_OK);
    EXPECT_EQ(PutLong(connector.Get(), "Timeout", 0), S_OK);
    // A number given as text converts.
    EXPECT_EQ(PutText(connector.Get(), "ConnectTimeout", "250"), S_OK);
    EXPECT_EQ(PutLong(connector.Get(), "WinHTTPAuthScheme", 1 | 2 | 8 | 16), S_OK);
    EXPECT_EQ(PutText(connector.Get(), "AuthPassword", "secret"), S_OK);
    struct Read {
        const char* name;
        std::string shown;
    };
    for (const Read& r : {Read{"EndPointURL", "http://x/"}, Read{"CONNECTTIMEOUT", "250"},
                          Read{"Timeout", "0"}, Read{"WinHTTPAuthScheme", "27"}}) {
        SCOPED_TRACE(r.name);
        Bstr name(r.name);
        Variant value;
        ASSERT_EQ(connector->get_Property(name.get(), value.get()), S_OK);
        Variant text;
        ASSERT_EQ(VariantChangeType(text.get(), value.get(), 0, VT_BSTR), S_OK);
        EXPECT_EQ(kvwin::test::Narrow(text->bstrVal), r.shown);
    }
    for (const char* secret : {"AuthPassword", "ProxyPassword"}) {
        Bstr name(secret);
        Variant value;
        EXPECT_EQ(connector->get_Property(name.get(), value.get()), E_ACCESSDENIED);
        EXPECT_EQ(ErrorText(), "Passwords cannot be read back from the connector.");
    }

    struct Refusal {
        const char* name;
        HRESULT hr;
        std::string description;
    };
    const Refusal refusals[] = {
        {"Timeout", E_INVALIDARG, "Timeout must be 0 or more milliseconds, not -5."},
        {"WinHTTPAuthScheme", E_INVALIDARG,
         "-5 is no set of authentication schemes the connector knows (Basic 1, NTLM 2, Digest 8, "
         "Negotiate 16)."},
        {"NoSuchProperty", DISP_E_UNKNOWNNAME, "The connector has no property 'NoSuchProperty'."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PutLong(connector.Get(), r.name, -5), r.hr);
        EXPECT_EQ(ErrorText(), r.description);
    }
    EXPECT_EQ(PutLong(connector.Get(), "WinHTTPAuthScheme", 4), E_INVALIDARG); // Passport
    EXPECT_EQ(PutText(connector.Get(), "Timeout", "soon"), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(PutText(connector.Get(), "SSLClientCertificateName", root() + "/none.pem"),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // A password shows in no description.
    EXPECT_EQ(PutText(connector.Get(), "ProxyPassword", "hidden"), S_OK);
    EXPECT_EQ(PutLong(connector.Get(), "ProxyPassword", 7), S_OK);
}

TEST_F(ToolkitObjectsTest, TheAnswerStreamSendsTheRequestOnceAndOnlyAfterOneIsWritten) {
    ComPtr<ISoapConnector> connector = Make<HttpConnector, ISoapConnector>(IID_ISoapConnector);
    const std::string id = test::RequestId("once");
    ASSERT_EQ(PutText(connector.Get(), "EndPointURL",
                      test::WorkgroupUrl(id, "result") + "API/kvaddAPI.asp"),
              S_OK);
    ASSERT_EQ(PutText(connector.Get(), "SoapAction", "urn:act"), S_OK);
    ComPtr<IStream> answer;
    EXPECT_EQ(connector->get_AnswerStream(answer.Out()), E_UNEXPECTED);
    EXPECT_EQ(ErrorText(), "No request has been written.");

    ComPtr<IStream> request;
    ASSERT_EQ(connector->get_RequestStream(request.Out()), S_OK);
    const std::string body = "<x/>";
    ULONG written = 0;
    ASSERT_EQ(request->Write(body.data(), static_cast<ULONG>(body.size()), &written), S_OK);
    ASSERT_EQ(connector->get_AnswerStream(answer.Out()), S_OK);
    EXPECT_EQ(test::RecordedBody(id), "<x/>");
    const std::string head = test::RecordedHead(id);
    EXPECT_EQ(test::HeaderOf(head, "SOAPAction"), "\"urn:act\"");
    // Without a composer's word the request is XML.
    EXPECT_EQ(test::HeaderOf(head, "Content-Type"), "text/xml; charset=\"UTF-8\"");

    // Asking again hands out the same answer from its start, without sending.
    std::remove((test::DoubleState() + "/requests/" + id + ".head").c_str());
    ComPtr<IStream> again;
    ASSERT_EQ(connector->get_AnswerStream(again.Out()), S_OK);
    EXPECT_FALSE(test::WasRecorded(id));
    char start[5] = {};
    ULONG read = 0;
    ASSERT_EQ(again->Read(start, 5, &read), S_OK);
    EXPECT_EQ(std::string(start, 5), "<?xml");
    EXPECT_EQ(connector->get_RequestStream(request.Out()), E_UNEXPECTED);
}

TEST_F(ToolkitObjectsTest, LargeAttachmentsGoAsChunksOfTheComposersSize) {
    std::string big(200 * 1024 + 3, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 251);
    const std::string path = File("big.bin", big);

    ComPtr<ISoapSerializer> serializer = Make<SoapSerializer, ISoapSerializer>(IID_ISoapSerializer);
    ComPtr<IDimeComposer> composer = Make<DimeComposer, IDimeComposer>(IID_IDimeComposer);
    ComPtr<IMessageComposer> messageComposer;
    ASSERT_EQ(composer->QueryInterface(IID_IMessageComposer, messageComposer.OutVoid()), S_OK);
    Bstr empty(""), none("NONE"), method("Op"), ns("urn:ns"), xml("<a>b</a>");
    ASSERT_EQ(composer->Initialize(empty.get(), 80, -1), S_OK);

    ComObject<MemoryStream>* destination = nullptr;
    ASSERT_EQ(CreateMemoryStream(&destination), S_OK);
    ComPtr<IStream> held = ComPtr<IStream>::Attach(destination);
    VARIANT target;
    target.vt = VT_UNKNOWN;
    target.punkVal = held.Get();
    ASSERT_EQ(serializer->Init(target, messageComposer.Get()), S_OK);
    ASSERT_EQ(serializer->StartEnvelope(empty.get(), none.get(), empty.get()), S_OK);
    ASSERT_EQ(serializer->StartBody(none.get()), S_OK);
    ASSERT_EQ(serializer->StartElement(method.get(), ns.get(), none.get(), empty.get()), S_OK);
    ASSERT_EQ(serializer->WriteXml(xml.get()), S_OK);

    ComPtr<IFileAttachment> file = Make<FileAttachment, IFileAttachment>(IID_IFileAttachment);
    Bstr fileName(path);
    ASSERT_EQ(file->put_FileName(fileName.get()), S_OK);
    ComPtr<ISoapAttachment> attachment;
    ASSERT_EQ(file->QueryInterface(IID_ISoapAttachment, attachment.OutVoid()), S_OK);
    Bstr tnf("DimeTNF"), type("DimeType"), tnfValue("media-type"), typeValue("image/png");
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = tnfValue.get();
    ASSERT_EQ(attachment->put_Property(tnf.get(), value), S_OK);
    value.bstrVal = typeValue.get();
    ASSERT_EQ(attachment->put_Property(type.get(), value), S_OK);
    ASSERT_EQ(serializer->AddAttachment(attachment.Get()), S_OK);
    ASSERT_EQ(serializer->EndElement(), S_OK);
    ASSERT_EQ(serializer->EndBody(), S_OK);
    ASSERT_EQ(serializer->EndEnvelope(), S_OK);
    ASSERT_EQ(serializer->Finished(), S_OK);
    EXPECT_EQ(serializer->Finished(), E_UNEXPECTED);

    EXPECT_EQ(destination->contentType(), "application/dime");
    const test::DimeReadMessage message = test::ReadDime(destination->bytes());
    ASSERT_EQ(message.problem, "");
    ASSERT_EQ(message.payloads.size(), 2u);
    EXPECT_EQ(message.payloads[1].type, "image/png");
    EXPECT_EQ(message.payloads[1].data, big);
    // 80 KiB chunks: 81920 + 81920 + the rest, after the envelope's record.
    ASSERT_EQ(message.records.size(), 4u);
    EXPECT_TRUE(message.records[1].chunk);
    EXPECT_EQ(message.records[1].dataLength, 81920u);
    EXPECT_TRUE(message.records[2].chunk);
    EXPECT_FALSE(message.records[3].chunk);
    EXPECT_TRUE(message.records[3].end);
    EXPECT_EQ(message.records[3].dataLength, big.size() - 2 * 81920u);
}

TEST_F(ToolkitObjectsTest, AttachmentPropertiesAreCheckedByName) {
    ComPtr<ISoapAttachment> attachment = Make<FileAttachment, ISoapAttachment>(IID_ISoapAttachment);
    Bstr tnf("dimetnf"), other("Colour"), bad("text");
    VARIANT value;
    value.vt = VT_BSTR;
    value.bstrVal = bad.get();
    EXPECT_EQ(attachment->put_Property(tnf.get(), value), E_INVALIDARG);
    EXPECT_EQ(ErrorText(),
              "'text' is no DIME type format (media-type, absoluteURI, unknown or none).");
    EXPECT_EQ(attachment->put_Property(other.get(), value), DISP_E_UNKNOWNNAME);
    Variant read;
    ASSERT_EQ(attachment->get_Property(tnf.get(), read.get()), S_OK);
    EXPECT_EQ(kvwin::test::Narrow(read->bstrVal), "unknown");
    ComPtr<ISequentialStream> content;
    ULONGLONG size = 0;
    EXPECT_EQ(attachment->OpenContent(content.Out(), &size), E_INVALIDARG);
    EXPECT_EQ(ErrorText(), "The attachment names no file.");
}

TEST_F(ToolkitObjectsTest, TheReaderLoadsFromAStreamOnlyAndHandsOutNullWhereNothingIs) {
    ComPtr<ISoapReader> reader = Make<SoapReader, ISoapReader>(IID_ISoapReader);
    ComObject<MemoryStream>* source = nullptr;
    ASSERT_EQ(CreateMemoryStream(&source), S_OK);
    ComPtr<IStream> held = ComPtr<IStream>::Attach(source);
    source->bytes() = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<e:Body><R>ok</R></e:Body></e:Envelope>";
    Bstr empty("");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = empty.get();
    EXPECT_EQ(reader->Load(text, nullptr, empty.get(), &loaded), E_INVALIDARG);
    VARIANT stream;
    stream.vt = VT_UNKNOWN;
    stream.punkVal = held.Get();
    ASSERT_EQ(reader->Load(stream, nullptr, empty.get(), &loaded), S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE);
    ComPtr<ISoapElement> fault, first;
    ASSERT_EQ(reader->get_Fault(fault.Out()), S_OK);
    EXPECT_FALSE(fault);
    ASSERT_EQ(reader->get_BodyFirstElement(first.Out()), S_OK);
    ASSERT_TRUE(first);
    Bstr name, value;
    ASSERT_EQ(first->get_Name(name.Out()), S_OK);
    ASSERT_EQ(first->get_Text(value.Out()), S_OK);
    EXPECT_EQ(name.text(), "R");
    EXPECT_EQ(value.text(), "ok");
}

} // namespace
} // namespace kvwin::soap
