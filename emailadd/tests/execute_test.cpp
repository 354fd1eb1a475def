// Execute on a machine without the SOAP toolkit: the endpoint check, the
// command check, the document frame, and the report that the toolkit's
// connector cannot be created. Each test has a fresh machine store, in which
// no toolkit class is registered.
#include <gtest/gtest.h>

#include <string>

#include "kv_client.h"
#include "machine_fixture.h"
#include "text_helpers.h"
#include <kvtest/com_test.h>

namespace kvemailadd {
namespace {

using test::Shown;
using test::W;

const std::string kEmptyFrame = "<DataForAdd><UseFieldNames>False</UseFieldNames>"
                                "<AddInterface></AddInterface>"
                                "<TempDirectoryForAttachments></TempDirectoryForAttachments>"
                                "</DataForAdd>";

class ExecuteTest : public kvwin::test::MachineTest {
  protected:
    std::string ConnectorFailure() const {
        return "RunRPC: Creating MSSOAPLib30.HttpConnector30 object failed. Details: " +
               Shown(kvtest::SystemText(REGDB_E_CLASSNOTREG)) + " (0x80040154)";
    }
    kvtest::Apartment apartment_;
};

TEST_F(ExecuteTest, WithoutTheToolkitTheConnectorStepIsReportedAfterTheFrameIsWritten) {
    KVClient client;
    ASSERT_EQ(client.PutWorkgroupURL(u"http://host/wg"), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-3001");
    EXPECT_EQ(Shown(client.FaultMessage()), ConnectorFailure());
    EXPECT_EQ(Shown(client.ReturnMessage()), "");
    EXPECT_EQ(Shown(client.recordText()), kEmptyFrame);
    EXPECT_FALSE(kvtest::SystemText(REGDB_E_CLASSNOTREG).empty());
}

TEST_F(ExecuteTest, TheFrameCarriesTheFlagTheEscapedPropertiesAndTheRecords) {
    KVClient client;
    ASSERT_EQ(client.PutWorkgroupURL(u"x"), VbError::None);
    client.PutUseFieldNames(1);
    ASSERT_EQ(client.PutAddInterface(u"Mail & <Web>"), VbError::None);
    ASSERT_EQ(client.PutTempDirectoryForAttachments(u"C:\\tmp\\a&b"), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetTextField(u"T", u"v"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    // 1, not -1, is kept, and still counts as true.
    EXPECT_EQ(client.UseFieldNames(), 1);
    const std::string first =
        "<DataForAdd><UseFieldNames>True</UseFieldNames>"
        "<AddInterface>Mail &amp; &lt;Web&gt;</AddInterface>"
        "<TempDirectoryForAttachments>C:\\tmp\\a&amp;b</TempDirectoryForAttachments>"
        "<Record id=\"0\"><RecordField type=\"Text\" name=\"T\">v</RecordField></Record>"
        "</DataForAdd>";
    EXPECT_EQ(Shown(client.recordText()), first);

    // A second Execute wraps the first document, and what followed it, again.
    ASSERT_EQ(client.SetHistoryComment(u"late"), VbError::None);
    client.PutUseFieldNames(VARIANT_FALSE);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-3001");
    EXPECT_EQ(Shown(client.recordText()),
              "<DataForAdd><UseFieldNames>False</UseFieldNames>"
              "<AddInterface>Mail &amp; &lt;Web&gt;</AddInterface>"
              "<TempDirectoryForAttachments>C:\\tmp\\a&amp;b</TempDirectoryForAttachments>" +
                  first + "<HistoryComment>late</HistoryComment></DataForAdd>");
    EXPECT_EQ(client.recordCount(), 1);
}

struct RefusalCase {
    const char* name;
    std::u16string url;
    std::u16string command;
    std::string faultCode;
    std::string faultMessage;
};

TEST_F(ExecuteTest, AnEmptyAddressOrAnotherCommandIsRefusedBeforeAnythingIsWritten) {
    const RefusalCase cases[] = {
        {"empty address", u"", u"AddRecord", "5", "Invalid procedure call or argument"},
        {"empty address before the command", u"", u"Nonsense", "5",
         "Invalid procedure call or argument"},
        {"lower case", u"x", u"addrecord", "KVAPI-1001",
         "Execute: Invalid Command Name 'addrecord'."},
        {"empty command", u"x", u"", "KVAPI-1001", "Execute: Invalid Command Name ''."},
        {"blank after", u"x", u"AddRecord ", "KVAPI-1001",
         "Execute: Invalid Command Name 'AddRecord '."},
        {"quote kept", u"x", u"<it's>", "KVAPI-1001", "Execute: Invalid Command Name '<it's>'."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        KVClient client;
        ASSERT_EQ(client.PutWorkgroupURL(c.url), VbError::None);
        ASSERT_EQ(client.BeginAddRecord(), VbError::None);
        EXPECT_EQ(client.Execute(c.command), 0);
        EXPECT_EQ(Shown(client.FaultCode()), c.faultCode);
        EXPECT_EQ(Shown(client.FaultMessage()), c.faultMessage);
        EXPECT_EQ(Shown(client.ReturnMessage()), "");
        EXPECT_EQ(Shown(client.recordText()), "<Record id=\"0\">");
    }
}

TEST_F(ExecuteTest, ADocumentTooLongForItsFrameIsReportedAsOutOfMemory) {
    DocumentStart start;
    start.maxTextLength = kEmptyFrame.size() + 14;
    KVClient client(start);
    ASSERT_EQ(client.PutWorkgroupURL(u"x"), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "7");
    EXPECT_EQ(Shown(client.FaultMessage()), "Out of memory");
    EXPECT_EQ(Shown(client.recordText()), "<Record id=\"0\">");

    KVClient fitting(DocumentStart{0, 0, 0, 0, kEmptyFrame.size() + 15});
    ASSERT_EQ(fitting.PutWorkgroupURL(u"x"), VbError::None);
    ASSERT_EQ(fitting.BeginAddRecord(), VbError::None);
    EXPECT_EQ(fitting.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(fitting.FaultCode()), "KVAPI-3001");
}

TEST_F(ExecuteTest, EachExecuteReplacesTheEarlierOutcome) {
    KVClient client;
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "5");
    ASSERT_EQ(client.PutWorkgroupURL(u"x/"), VbError::None);
    EXPECT_EQ(client.Execute(u"Other"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-1001");
    EXPECT_EQ(Shown(client.FaultMessage()), "Execute: Invalid Command Name 'Other'.");
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-3001");
    EXPECT_EQ(Shown(client.FaultMessage()), ConnectorFailure());
}

TEST_F(ExecuteTest, WithoutCOMOnTheThreadTheConnectorStepReportsThat) {
    CoUninitialize();
    KVClient client;
    ASSERT_EQ(client.PutWorkgroupURL(u"x"), VbError::None);
    EXPECT_EQ(client.Execute(u"AddRecord"), 0);
    EXPECT_EQ(Shown(client.FaultCode()), "KVAPI-3001");
    EXPECT_EQ(Shown(client.FaultMessage()),
              "RunRPC: Creating MSSOAPLib30.HttpConnector30 object failed. Details: " +
                  Shown(kvtest::SystemText(CO_E_NOTINITIALIZED)) + " (0x800401F0)");
    // The fixture's apartment ends with one more CoUninitialize.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

} // namespace
} // namespace kvemailadd
