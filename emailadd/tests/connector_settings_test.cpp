// What Execute sets on the toolkit's connector, seen through a recording
// connector (fake_toolkit/): which properties, with which VARIANT types
// and values, in which order and under which conditions; the step report
// of each group when the connector refuses one of its properties; and that
// the connector is released on every path. The other toolkit classes are
// not registered here, so a submission that sets every property stops at
// the serializer with its step report.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kv_client.h"
#include "machine_fixture.h"
#include "text_helpers.h"
#include <kvtest/com_test.h>

namespace kvemailadd {
namespace {

using test::Shown;

class ConnectorSettingsTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(kvwin::test::SetMachineString("SOFTWARE\\Classes\\CLSID\\{0AF40C53-9257-11D5-"
                                                "87EA-00B0D0BE6479}\\InprocServer32",
                                                "", KVEMAILADD_FAKE_CONNECTOR),
                  ERROR_SUCCESS);
        log_ = root() + "/connector.log";
        setenv("KVEMAILADD_FAKE_LOG", log_.c_str(), 1);
        unsetenv("KVEMAILADD_FAKE_REFUSE");
    }
    void TearDown() override {
        unsetenv("KVEMAILADD_FAKE_LOG");
        unsetenv("KVEMAILADD_FAKE_REFUSE");
        MachineTest::TearDown();
    }
    std::string Log() const {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void ExpectConnectorReleased() {
        void* module = dlopen(KVEMAILADD_FAKE_CONNECTOR, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllCanUnloadNow"));
        ASSERT_NE(canUnload, nullptr);
        EXPECT_EQ(canUnload(), S_OK);
        dlclose(module);
    }

    std::string log_;
    kvtest::Apartment apartment_;
};

const std::string kAlwaysSet =
    "EndPointURL=text:http://h/API/kvaddAPI.asp\n"
    "SoapAction=text:http://www.korvane.com/KVAPI/action/KVServer.AddRecord\n"
    "ConnectTimeout=long:1500\n"
    "Timeout=long:-3\n";

struct SettingsCase {
    const char* name;
    SHORT authType;
    std::u16string user, password, proxy, proxyUser, proxyPassword, certificate;
    std::string expectedAfterTimeouts;
};

TEST_F(ConnectorSettingsTest, PropertiesAreSetUnchangedOnlyWhenTheirConditionHolds) {
    const SettingsCase cases[] = {
        {"no authentication, no proxy, no certificate: the user is ignored", 0, u"u", u"p", u"",
         u"pu", u"pp", u"", ""},
        {"a scheme sets user and password, also empty ones", 4, u"", u"", u"", u"", u"", u"",
         "WinHTTPAuthScheme=short:4\nAuthUser=text:\nAuthPassword=text:\n"},
        {"a negative scheme is passed as it is", -1, u"dom\\u", u"secret", u"", u"", u"", u"",
         "WinHTTPAuthScheme=short:-1\nAuthUser=text:dom\\u\nAuthPassword=text:secret\n"},
        {"a proxy sets its user and password", 0, u"", u"", u"proxy:8080", u"", u"pw", u"",
         "ProxyServer=text:proxy:8080\nProxyUser=text:\nProxyPassword=text:pw\n"},
        {"everything, in order", 1, u"u", u"p", u"px", u"pu", u"pp", u"C:\\certs\\me.pem",
         "WinHTTPAuthScheme=short:1\nAuthUser=text:u\nAuthPassword=text:p\n"
         "ProxyServer=text:px\nProxyUser=text:pu\nProxyPassword=text:pp\n"
         "SSLClientCertificateName=text:C:\\certs\\me.pem\n"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(log_.c_str());
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(u"http://h"), VbError::None);
        client.PutHTTPConnectTimeout(1500);
        client.PutHTTPTimeout(-3);
        client.PutWindowsAuthenticationType(c.authType);
        ASSERT_EQ(client.PutWindowsUserName(c.user), VbError::None);
        ASSERT_EQ(client.PutWindowsUserPassword(c.password), VbError::None);
        ASSERT_EQ(client.PutProxyServer(c.proxy), VbError::None);
        ASSERT_EQ(client.PutProxyUser(c.proxyUser), VbError::None);
        ASSERT_EQ(client.PutProxyUserPassword(c.proxyPassword), VbError::None);
        ASSERT_EQ(client.PutSSLClientCertificateName(c.certificate), VbError::None);
        EXPECT_EQ(client.Execute(u"AddRecord"), 0);
        EXPECT_EQ(Log(), kAlwaysSet + c.expectedAfterTimeouts);
        // The serializer is not registered: its own step report.
        EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-3006");
        EXPECT_EQ(Shown(client.FaultMessage()),
                  "RunRPC: Creating MSSOAPLib30.SoapSerializer30 object failed. Details: " +
                      Shown(kvtest::SystemText(REGDB_E_CLASSNOTREG)) + " (0x80040154)");
        EXPECT_EQ(Shown(client.ReturnMessage()), "");
        ExpectConnectorReleased();
    }
}

struct RefusalCase {
    const char* property;
    std::string code;
    std::string message;
};

TEST_F(ConnectorSettingsTest, ARefusedPropertyEndsTheSubmissionWithItsGroupsReport) {
    const RefusalCase cases[] = {
        {"EndPointURL", "-2147467259", "Refused here."},
        {"SoapAction", "-2147467259", "Refused here."},
        {"ConnectTimeout", "KVAPI-3002",
         "RunRPC: Setting HTTP Timeout or ConnectTimeout failed. Details: Refused here. "
         "(0x80004005)"},
        {"Timeout", "KVAPI-3002",
         "RunRPC: Setting HTTP Timeout or ConnectTimeout failed. Details: Refused here. "
         "(0x80004005)"},
        {"WinHTTPAuthScheme", "KVAPI-3003",
         "RunRPC: Windows Authentication failed. Details: Refused here. (0x80004005)"},
        {"AuthPassword", "KVAPI-3003",
         "RunRPC: Windows Authentication failed. Details: Refused here. (0x80004005)"},
        {"ProxyUser", "KVAPI-3004",
         "RunRPC: Authenticating using Proxy Server failed. Details: Refused here. (0x80004005)"},
        {"SSLClientCertificateName", "KVAPI-3005",
         "RunRPC: Authenticating using SSL Client Certificate failed. Details: Refused here. "
         "(0x80004005)"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.property);
        setenv("KVEMAILADD_FAKE_REFUSE", c.property, 1);
        std::remove(log_.c_str());
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(u"http://h"), VbError::None);
        client.PutWindowsAuthenticationType(2);
        ASSERT_EQ(client.PutProxyServer(u"p"), VbError::None);
        ASSERT_EQ(client.PutSSLClientCertificateName(u"c"), VbError::None);
        EXPECT_EQ(client.Execute(u"AddRecord"), 0);
        EXPECT_EQ(Shown(client.FaultCode()), c.code);
        EXPECT_EQ(Shown(client.FaultMessage()), c.message);
        EXPECT_EQ(Shown(client.ReturnMessage()), "");
        // Nothing is set after the refused property.
        const std::string log = Log();
        const std::string last = std::string(c.property) + "=";
        ASSERT_NE(log.rfind(last), std::string::npos);
        EXPECT_EQ(log.find('\n', log.rfind(last)) + 1, log.size());
        ExpectConnectorReleased();
    }
}

} // namespace
} // namespace kvemailadd
