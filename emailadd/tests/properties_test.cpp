// KVClient's properties: the values of a new object, and every value read
// back exactly as it was put.
#include <gtest/gtest.h>

#include "kv_client.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

using test::Shown;

TEST(PropertiesTest, ANewObjectStartsEmptyWithTheDefaultTimeout) {
    const KVClient client;
    for (const std::u16string* text :
         {&client.WorkgroupURL(), &client.AddInterface(), &client.TempDirectoryForAttachments(),
          &client.WindowsUserName(), &client.WindowsUserPassword(), &client.ProxyServer(),
          &client.ProxyUser(), &client.ProxyUserPassword(), &client.SSLClientCertificateName(),
          &client.ReturnMessage(), &client.FaultCode(), &client.FaultMessage(),
          &client.recordText(), &client.alertText()})
        EXPECT_EQ(Shown(*text), "");
    EXPECT_EQ(client.UseFieldNames(), VARIANT_FALSE);
    EXPECT_EQ(client.WindowsAuthenticationType(), 0);
    EXPECT_EQ(client.HTTPTimeout(), 30000);
    EXPECT_EQ(client.HTTPConnectTimeout(), 0);
    EXPECT_EQ(client.recordCount(), 0);
    EXPECT_EQ(client.attachmentCount(), 0);
    EXPECT_EQ(client.alertCount(), 0);
    EXPECT_EQ(client.fileCount(), 0);
    EXPECT_TRUE(client.files().empty());
}

TEST(PropertiesTest, ValuesReadBackExactlyAsPut) {
    KVClient client;
    client.PutUseFieldNames(1);
    client.PutHTTPTimeout(-1);
    client.PutHTTPConnectTimeout(-2147483647 - 1);
    client.PutWindowsAuthenticationType(-32768);
    EXPECT_EQ(client.UseFieldNames(), 1);
    EXPECT_EQ(client.HTTPTimeout(), -1);
    EXPECT_EQ(client.HTTPConnectTimeout(), -2147483647 - 1);
    EXPECT_EQ(client.WindowsAuthenticationType(), -32768);

    const std::u16string odd(u" p\u00E4ss\0<&> ", 11);
    struct StringCase {
        const char* name;
        VbError (KVClient::*put)(std::u16string_view);
        const std::u16string& (KVClient::*get)() const;
    };
    const StringCase cases[] = {
        {"WorkgroupURL", &KVClient::PutWorkgroupURL, &KVClient::WorkgroupURL},
        {"AddInterface", &KVClient::PutAddInterface, &KVClient::AddInterface},
        {"TempDirectoryForAttachments", &KVClient::PutTempDirectoryForAttachments,
         &KVClient::TempDirectoryForAttachments},
        {"WindowsUserName", &KVClient::PutWindowsUserName, &KVClient::WindowsUserName},
        {"WindowsUserPassword", &KVClient::PutWindowsUserPassword, &KVClient::WindowsUserPassword},
        {"ProxyServer", &KVClient::PutProxyServer, &KVClient::ProxyServer},
        {"ProxyUser", &KVClient::PutProxyUser, &KVClient::ProxyUser},
        {"ProxyUserPassword", &KVClient::PutProxyUserPassword, &KVClient::ProxyUserPassword},
        {"SSLClientCertificateName", &KVClient::PutSSLClientCertificateName,
         &KVClient::SSLClientCertificateName},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        KVClient one;
        ASSERT_EQ((one.*c.put)(odd), VbError::None);
        EXPECT_EQ((one.*c.get)(), odd);
        // No other string property took the value.
        for (const StringCase& other : cases)
            if (&other != &c)
                EXPECT_EQ(Shown((one.*other.get)()), "") << other.name;
        ASSERT_EQ((one.*c.put)(u""), VbError::None);
        EXPECT_EQ(Shown((one.*c.get)()), "");
    }
}

TEST(PropertiesTest, TwoObjectsKeepTheirPropertiesAndDocumentsApart) {
    KVClient first;
    KVClient second;
    ASSERT_EQ(first.PutWorkgroupURL(u"http://one/"), VbError::None);
    ASSERT_EQ(first.BeginAddRecord(), VbError::None);
    ASSERT_EQ(first.AttachFile(u"/f", u""), VbError::None);
    EXPECT_EQ(Shown(second.WorkgroupURL()), "");
    EXPECT_EQ(Shown(second.recordText()), "");
    EXPECT_EQ(second.recordCount(), 0);
    EXPECT_EQ(second.fileCount(), 0);
}

} // namespace
} // namespace kvemailadd
