// Attachments of the add-record document and the list of files sent with
// the request: the raw path goes to the list, the escaped one to the
// document; ids restart per record, the list runs over the object's life.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kv_client.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

using test::Shown;

std::vector<std::string> ShownFiles(const KVClient& client) {
    std::vector<std::string> shown;
    for (SHORT i = 0; i < client.fileCount(); ++i)
        shown.push_back(Shown(client.files()[i]));
    return shown;
}

TEST(AttachmentDocumentTest, AttachFileKeepsTheRawPathInTheListAndTheEscapedOneInTheDocument) {
    KVClient client;
    ASSERT_EQ(client.AttachFile(u"C:\\a&b.txt", u"log <full>"), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<Attachment id=\"0\">"
              "<AttachmentField name=\"Type\">File</AttachmentField>"
              "<AttachmentField name=\"FileName\">C:\\a&amp;b.txt</AttachmentField>"
              "<AttachmentField name=\"Description\">log &lt;full&gt;</AttachmentField>"
              "</Attachment>");
    EXPECT_EQ(client.fileCount(), 1);
    EXPECT_EQ(ShownFiles(client), std::vector<std::string>{"C:\\a&b.txt"});
}

TEST(AttachmentDocumentTest, AttachURLWritesALinkAndAddsNoFile) {
    KVClient client;
    ASSERT_EQ(client.AttachURL(u"http://h/?a=1&b=2", u""), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<Attachment id=\"0\">"
              "<AttachmentField name=\"Type\">URL</AttachmentField>"
              "<AttachmentField name=\"URL\">http://h/?a=1&amp;b=2</AttachmentField>"
              "<AttachmentField name=\"Description\"></AttachmentField>"
              "</Attachment>");
    EXPECT_EQ(client.fileCount(), 0);
    EXPECT_TRUE(client.files().empty());
}

TEST(AttachmentDocumentTest, IdsRestartPerRecordWhileTheFileListGrowsAcrossRecords) {
    KVClient client;
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.AttachFile(u"/tmp/one", u"1"), VbError::None);
    ASSERT_EQ(client.AttachURL(u"u", u"2"), VbError::None);
    ASSERT_EQ(client.AttachFile(u"/tmp/one", u"3"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.AttachFile(u"/tmp/two", u"4"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);

    const std::string text = Shown(client.recordText());
    auto file = [](const std::string& id, const std::string& path, const std::string& d) {
        return "<Attachment id=\"" + id +
               "\"><AttachmentField name=\"Type\">File</AttachmentField>"
               "<AttachmentField name=\"FileName\">" +
               path + "</AttachmentField><AttachmentField name=\"Description\">" + d +
               "</AttachmentField></Attachment>";
    };
    EXPECT_EQ(text, "<Record id=\"0\">" + file("0", "/tmp/one", "1") +
                        "<Attachment id=\"1\"><AttachmentField name=\"Type\">URL"
                        "</AttachmentField><AttachmentField name=\"URL\">u</AttachmentField>"
                        "<AttachmentField name=\"Description\">2</AttachmentField></Attachment>" +
                        file("2", "/tmp/one", "3") + "</Record><Record id=\"1\">" +
                        file("0", "/tmp/two", "4") + "</Record>");
    // The same path attached twice is sent twice.
    EXPECT_EQ(ShownFiles(client), (std::vector<std::string>{"/tmp/one", "/tmp/one", "/tmp/two"}));
}

} // namespace
} // namespace kvemailadd
