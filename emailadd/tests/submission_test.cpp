// Execute end to end with the SOAP toolkit stand-in registered, against the
// add-record service double (started by the CTest fixture): the request as
// the service receives it (the DIME message read back record by record,
// the SOAP action and content type), the outcome of each kind of answer,
// the connection settings as the service sees them, and bad answers.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <kvwin/reg_key.h>
#include <winreg.h>

#include <fstream>
#include <string>

#include "dime_reader.h"
#include "kv_client.h"
#include "machine_fixture.h"
#include "service_double.h"
#include "text_helpers.h"
#include <kvtest/com_test.h>

namespace kvemailadd {
namespace {

using kvwin::soap::test::DimeReadMessage;
using kvwin::soap::test::HeaderOf;
using kvwin::soap::test::ReadDime;
using kvwin::soap::test::RecordedBody;
using kvwin::soap::test::RecordedHead;
using kvwin::soap::test::RequestId;
using kvwin::soap::test::WorkgroupUrl;
using test::Shown;
using test::W;

const std::string kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<SOAP-ENV:Body><AddRecord xmlns=\"http://www.korvane.com/KVAPI/message/\">";
const std::string kEnvelopeEnd = "</AddRecord></SOAP-ENV:Body></SOAP-ENV:Envelope>";
const std::string kAction = "\"http://www.korvane.com/KVAPI/action/KVServer.AddRecord\"";

// UTF-8 of 16-bit text without surrogates, as the service receives it.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The toolkit registered in the test's machine store, as kvwin regsvr does.
HRESULT RegisterToolkit() {
    void* module = dlopen(KV_SOAP_TOOLKIT_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return E_FAIL;
    auto reg = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
    const HRESULT hr = reg ? reg() : E_FAIL;
    dlclose(module);
    return hr;
}

// Every toolkit object of the process has been released: the module may
// unload.
void ExpectToolkitReleased() {
    void* module = dlopen(KV_SOAP_TOOLKIT_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(module);
}

class SubmissionTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(RegisterToolkit(), S_OK);
    }
    // A file of the test's folder with these bytes.
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = root() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    kvtest::Apartment apartment_;
};

TEST_F(SubmissionTest, TheServiceReceivesTheDocumentAndEveryFileAsDimeRecords) {
    const std::string id = RequestId("two-records");
    const std::string bytes("\0\x01"
                            "ab\xff"
                            "cd",
                            7); // not a multiple of 4
    const std::string path = File("report.bin", bytes);
    KVClient client;
    ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(id, "result"))), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetTextField(u"Title", u"Caf\u00e9 & <more>"), VbError::None);
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);
    ASSERT_EQ(client.SetNoAlert(), VbError::None);
    ASSERT_EQ(client.EndAddAlert(), VbError::None);
    ASSERT_EQ(client.AttachFile(W(path), u"first"), VbError::None);
    ASSERT_EQ(client.AttachFile(W(path), u"again"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetIntegerField(u"Count", u"3"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);

    EXPECT_EQ(client.Execute(u"AddRecord"), 1);
    EXPECT_EQ(Shown(client.FaultCode()), "");
    EXPECT_EQ(Shown(client.FaultMessage()), "");
    EXPECT_EQ(Shown(client.ReturnMessage()), "Record 17 added & filed");

    const std::string head = RecordedHead(id);
    EXPECT_EQ(HeaderOf(head, "Content-Type"), "application/dime");
    EXPECT_EQ(HeaderOf(head, "SOAPAction"), kAction);
    EXPECT_EQ(head.substr(0, head.find('\n')), "TARGET /" + id + "/result/API/kvaddAPI.asp");

    const std::string body = RecordedBody(id);
    const DimeReadMessage message = ReadDime(body);
    ASSERT_EQ(message.problem, "");
    ASSERT_EQ(message.payloads.size(), 3u);
    EXPECT_EQ(message.payloads[0].typeFormat, 2);
    EXPECT_EQ(message.payloads[0].type, "http://schemas.xmlsoap.org/soap/envelope/");
    EXPECT_EQ(message.payloads[0].data, kEnvelopeStart + Utf8(client.recordText()) + kEnvelopeEnd);
    EXPECT_NE(message.payloads[0].data.find("Caf\xc3\xa9 &amp; &lt;more&gt;"), std::string::npos);
    for (size_t i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(message.payloads[i].typeFormat, 1);
        EXPECT_EQ(message.payloads[i].type, "text/xml, charset=utf-8");
        EXPECT_EQ(message.payloads[i].id, "");
        EXPECT_EQ(message.payloads[i].data, bytes);
    }
    // The records' headers and padding, byte for byte: small payloads go as
    // one record each, MB on the first, ME on the last.
    ASSERT_EQ(message.records.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(body[0]), 0x0C);
    EXPECT_EQ(static_cast<unsigned char>(body[1]), 0x20);
    const size_t envelopeLength = message.payloads[0].data.size();
    const size_t second = 12 + 44 + (envelopeLength + 3) / 4 * 4;
    const std::string secondHeader("\x08\x10\x00\x00\x00\x00\x00\x17\x00\x00\x00\x07", 12);
    EXPECT_EQ(body.substr(second, 12), secondHeader);
    EXPECT_EQ(body.substr(second + 12, 24), std::string("text/xml, charset=utf-8\0", 24));
    EXPECT_EQ(body.substr(second + 36, 8), bytes + std::string(1, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(body[second + 44]), 0x0A);
    EXPECT_EQ(body.size(), second + 2 * 44);
    ExpectToolkitReleased();
}

TEST_F(SubmissionTest, ASecondExecuteWrapsTheFirstDocumentAgainAndSendsTheFilesAgain) {
    const std::string path = File("a.txt", "attached");
    KVClient client;
    ASSERT_EQ(client.AttachFile(W(path), u"d"), VbError::None);
    const std::string first = RequestId("first"), second = RequestId("second");
    ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(first, "result"))), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 1);
    const std::string firstDocument = Shown(client.recordText());
    ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(second, "fault"))), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-2001");

    const DimeReadMessage again = ReadDime(RecordedBody(second));
    ASSERT_EQ(again.problem, "");
    ASSERT_EQ(again.payloads.size(), 2u);
    const std::string& envelope = again.payloads[0].data;
    EXPECT_EQ(envelope, kEnvelopeStart + Utf8(client.recordText()) + kEnvelopeEnd);
    EXPECT_NE(envelope.find("<TempDirectoryForAttachments></TempDirectoryForAttachments>" +
                            firstDocument),
              std::string::npos);
    EXPECT_EQ(again.payloads[1].data, "attached");
}

struct AnswerCase {
    const char* behaviour;
    SHORT result;
    std::string code;
    std::string message; // its start, where the rest is the library's wording
    bool wholeMessage;
    std::string returnMessage;
};

TEST_F(SubmissionTest, EachKindOfAnswerEndsInItsOutcome) {
    const AnswerCase cases[] = {
        {"result", 1, "", "", true, "Record 17 added & filed"},
        {"fault", 0, "KVAPI-2001", "Record & field rejected", true, ""},
        // The result is 1 before the missing element is noticed.
        {"emptybody", 1, "91", "Object variable or With block variable not set", true, ""},
        {"notxml", 0, "-2147467259", "The answer is not well-formed XML (line ", false, ""},
        {"html", 0, "-2147467259", "The answer is no SOAP envelope (its root element is 'html').",
         true, ""},
        {"status404", 0, "-2147012744", "The server answered with HTTP status 404.", true, ""},
        {"short", 0, "-2147012744", "The exchange with the server failed: ", false, ""},
        {"huge", 0, "-2147012744", "The answer is longer than 33554432 bytes.", true, ""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.behaviour);
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(RequestId(c.behaviour), c.behaviour))),
                  VbError::None);
        EXPECT_EQ(client.Execute(u"AddRecord"), c.result);
        EXPECT_EQ(Shown(client.FaultCode()), c.code);
        if (c.wholeMessage)
            EXPECT_EQ(Shown(client.FaultMessage()), c.message);
        else
            EXPECT_EQ(Shown(client.FaultMessage()).substr(0, c.message.size()), c.message);
        EXPECT_EQ(Shown(client.ReturnMessage()), c.returnMessage);
        ExpectToolkitReleased();
    }
}

TEST_F(SubmissionTest, NoServiceOrNoAnswerInTimeEndsInTheConnectorsError) {
    KVClient refused;
    // Port 1 on loopback: nothing listens there.
    ASSERT_EQ(refused.PutWorkgroupURL(u"http://127.0.0.1:1/wg"), VbError::None);
    EXPECT_EQ(refused.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(refused.FaultCode()), "-2147012867");
    EXPECT_EQ(Shown(refused.FaultMessage()).substr(0, 37), "The exchange with the server failed: ");

    KVClient waiting;
    ASSERT_EQ(waiting.PutWorkgroupURL(W(WorkgroupUrl(RequestId("hang"), "hang"))), VbError::None);
    waiting.PutHTTPTimeout(300);
    EXPECT_EQ(waiting.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(waiting.FaultCode()), "-2147012894");
    EXPECT_EQ(Shown(waiting.ReturnMessage()), "");
    ExpectToolkitReleased();
}

TEST_F(SubmissionTest, AMissingAttachmentFileFailsTheWritingAndNothingIsSent) {
    const std::string id = RequestId("missing");
    const std::string missing = root() + "/no-such-file.txt";
    KVClient client;
    ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(id, "result"))), VbError::None);
    ASSERT_EQ(client.AttachFile(W(missing), u"gone"), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "-2147024894");
    EXPECT_EQ(Shown(client.FaultMessage()),
              "The attachment file '" + missing + "' cannot be read.");
    EXPECT_FALSE(kvwin::soap::test::WasRecorded(id));
    ExpectToolkitReleased();
}

struct AuthCase {
    const char* name;
    SHORT scheme;
    std::string authorizationStart; // "" when the service refuses the request
};

TEST_F(SubmissionTest, TheWindowsAuthenticationSchemeDecidesWhatTheServiceSees) {
    const AuthCase cases[] = {
        // "u:p w" in base64.
        {"basic", 1, "Basic dTpwIHc="},
        {"digest", 8, "Digest username=\"u\""},
        {"ntlm", 2, "NTLM TlRMTVNTUAADAAAA"},
        {"none", 0, ""},
    };
    for (const AuthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = RequestId(c.name);
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(id, "auth"))), VbError::None);
        client.PutWindowsAuthenticationType(c.scheme);
        ASSERT_EQ(client.PutWindowsUserName(u"u"), VbError::None);
        ASSERT_EQ(client.PutWindowsUserPassword(u"p w"), VbError::None);
        const SHORT result = client.Execute(u"AddRecord");
        const std::string authorization = HeaderOf(RecordedHead(id), "Authorization");
        if (c.authorizationStart.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Shown(client.FaultMessage()), "The server answered with HTTP status 401.");
            EXPECT_EQ(authorization, "");
        } else {
            EXPECT_EQ(authorization.substr(0, c.authorizationStart.size()), c.authorizationStart);
            EXPECT_EQ(result, 1);
            EXPECT_EQ(Shown(client.ReturnMessage()), "Record 17 added & filed");
        }
        // The password shows in no report.
        EXPECT_EQ(Shown(client.FaultMessage()).find("p w"), std::string::npos);
    }
}

TEST_F(SubmissionTest, AProxyIsUsedOnlyWhenProxyServerIsSet) {
    const std::string id = RequestId("proxied");
    KVClient client;
    // A host that does not resolve: only the proxy can reach "it".
    ASSERT_EQ(client.PutWorkgroupURL(W("http://kv-workgroup.invalid/" + id + "/result")),
              VbError::None);
    ASSERT_EQ(client.PutProxyServer(W("127.0.0.1:" + kvwin::soap::test::DoublePort())),
              VbError::None);
    ASSERT_EQ(client.PutProxyUser(u"pu"), VbError::None);
    ASSERT_EQ(client.PutProxyUserPassword(u"pp"), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 1);
    EXPECT_EQ(Shown(client.ReturnMessage()), "Record 17 added & filed");
    const std::string head = RecordedHead(id);
    EXPECT_EQ(head.substr(0, head.find('\n')),
              "TARGET http://kv-workgroup.invalid/" + id + "/result/API/kvaddAPI.asp");
    EXPECT_EQ(HeaderOf(head, "Proxy-Authorization"), "Basic cHU6cHA=");

    // Without ProxyServer the proxy user goes nowhere and the host is not found.
    KVClient direct;
    ASSERT_EQ(direct.PutWorkgroupURL(W("http://kv-workgroup.invalid/" + id + "-direct/result")),
              VbError::None);
    ASSERT_EQ(direct.PutProxyUser(u"pu"), VbError::None);
    EXPECT_EQ(direct.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(direct.FaultCode()), "-2147012889");
}

// The machine's certificate authorities for the toolkit.
LONG TrustAuthorities(const std::string& file) {
    kvwin::RegKey key;
    LONG status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\KVWin\\SoapToolkit", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, key.out(), nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    return RegSetValueExA(key.get(), "CertificateAuthorities", 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(file.c_str()),
                          static_cast<DWORD>(file.size() + 1));
}

struct SecureCase {
    const char* name;
    bool trusted;
    const char* certificate; // in the fixture's certs folder; "" for none
    SHORT result;
    std::string code;
};

TEST_F(SubmissionTest, OverHttpsTheServerIsVerifiedAndTheClientCertificateShown) {
    const std::string certs = kvwin::soap::test::DoubleState() + "/certs/";
    const SecureCase cases[] = {
        {"trusted, with the client's certificate", true, "client.pem", 1, ""},
        {"an untrusted server", false, "client.pem", 0, "-2147012721"},
        {"no client certificate", true, "", 0, ""},
        {"a client certificate of another authority", true, "stranger.pem", 0, ""},
    };
    for (const SecureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trusted)
            ASSERT_EQ(TrustAuthorities(certs + "ca.pem"), ERROR_SUCCESS);
        else
            ASSERT_EQ(TrustAuthorities(certs + "stranger.crt"), ERROR_SUCCESS);
        const std::string id = RequestId(c.name);
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(W(WorkgroupUrl(id, "result", true))), VbError::None);
        if (*c.certificate)
            ASSERT_EQ(client.PutSSLClientCertificateName(W(certs + c.certificate)), VbError::None);
        EXPECT_EQ(client.Execute(u"AddRecord"), c.result);
        if (c.result == 1) {
            EXPECT_EQ(Shown(client.ReturnMessage()), "Record 17 added & filed");
            EXPECT_TRUE(kvwin::soap::test::WasRecorded(id));
        } else {
            EXPECT_NE(Shown(client.FaultCode()), "");
            EXPECT_FALSE(kvwin::soap::test::WasRecorded(id));
            if (!c.code.empty())
                EXPECT_EQ(Shown(client.FaultCode()), c.code);
        }
    }
}

TEST_F(SubmissionTest, AClientCertificateFileThatCannotBeReadIsItsStepReport) {
    KVClient client;
    ASSERT_EQ(client.PutWorkgroupURL(u"https://127.0.0.1:1/"), VbError::None);
    ASSERT_EQ(client.PutSSLClientCertificateName(W(root() + "/none.pem")), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-3005");
    EXPECT_EQ(Shown(client.FaultMessage()),
              "RunRPC: Authenticating using SSL Client Certificate failed. Details: The client "
              "certificate file '" +
                  root() + "/none.pem' cannot be read. (0x80070002)");
}

TEST_F(SubmissionTest, ValuesTheConnectorRefusesAreTheirStepsReports) {
    struct Case {
        const char* name;
        LONG timeout;
        SHORT scheme;
        std::string code;
        std::string details;
    };
    const Case cases[] = {
        {"negative time-out", -1, 0, "KVAPI-3002",
         "RunRPC: Setting HTTP Timeout or ConnectTimeout failed. Details: Timeout must be 0 or "
         "more milliseconds, not -1. (0x80070057)"},
        {"an unknown scheme", 1000, 4, "KVAPI-3003",
         "RunRPC: Windows Authentication failed. Details: 4 is no set of authentication schemes "
         "the connector knows (Basic 1, NTLM 2, Digest 8, Negotiate 16). (0x80070057)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(u"http://127.0.0.1:1/"), VbError::None);
        client.PutHTTPTimeout(c.timeout);
        client.PutWindowsAuthenticationType(c.scheme);
        EXPECT_EQ(client.Execute(u"AddRecord"), 0);
        EXPECT_EQ(Shown(client.FaultCode()), c.code);
        EXPECT_EQ(Shown(client.FaultMessage()), c.details);
        ExpectToolkitReleased();
    }
}

} // namespace
} // namespace kvemailadd
