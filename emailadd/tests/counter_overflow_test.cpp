// The 16-bit counters and the text limit: the step that overflows a counter
// fails with the overflow error after what it numbered was appended, and an
// append that would pass the limit fails with nothing of it appended.
#include <gtest/gtest.h>

#include "kv_client.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

using test::Shown;

TEST(CounterOverflowTest, RecordIdsRunToThe16BitLimit) {
    DocumentStart start;
    start.recordCount = 32766;
    start.attachmentCount = 4;
    start.alertCount = 5;
    KVClient client(start);
    ASSERT_EQ(client.SetNoAlert(), VbError::None);

    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    EXPECT_EQ(client.recordCount(), 32767);
    EXPECT_EQ(client.attachmentCount(), 0);
    EXPECT_EQ(client.alertCount(), 0);
    ASSERT_EQ(client.SetNoAlert(), VbError::None);
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);

    // From here on every call appends the id 32767 and fails, leaving the
    // counters and the alert text as they were.
    const std::u16string alerts = client.alertText();
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(client.BeginAddRecord(), VbError::Overflow);
        EXPECT_EQ(client.recordCount(), 32767);
        EXPECT_EQ(client.alertCount(), 1);
        EXPECT_EQ(client.alertText(), alerts);
    }
    EXPECT_EQ(Shown(client.recordText()),
              "<Record id=\"32766\"><Record id=\"32767\"><Record id=\"32767\">");
}

TEST(CounterOverflowTest, AlertIdsOverflowAfterTheStartTag) {
    DocumentStart start;
    start.alertCount = 32767;
    KVClient client(start);
    EXPECT_EQ(client.BeginAddAlert(), VbError::Overflow);
    EXPECT_EQ(client.alertCount(), 32767);
    EXPECT_EQ(Shown(client.alertText()), "<Alert id=\"32767\">");
}

TEST(CounterOverflowTest, AttachmentIdsOverflowBeforeAnyFieldIsWritten) {
    DocumentStart start;
    start.attachmentCount = 32767;
    KVClient client(start);
    EXPECT_EQ(client.AttachFile(u"/f", u"d"), VbError::Overflow);
    EXPECT_EQ(client.AttachURL(u"u", u"d"), VbError::Overflow);
    EXPECT_EQ(client.attachmentCount(), 32767);
    EXPECT_EQ(client.fileCount(), 0);
    EXPECT_EQ(Shown(client.recordText()), "<Attachment id=\"32767\"><Attachment id=\"32767\">");
}

TEST(CounterOverflowTest, The32768thFileIsWrittenAndStoredButNotCounted) {
    DocumentStart start;
    start.fileCount = 32766;
    KVClient client(start);
    ASSERT_EQ(client.AttachFile(u"/last", u""), VbError::None);
    EXPECT_EQ(client.fileCount(), 32767);
    EXPECT_EQ(client.AttachFile(u"/beyond", u""), VbError::Overflow);
    EXPECT_EQ(client.fileCount(), 32767);
    ASSERT_EQ(client.files().size(), 32768u);
    EXPECT_EQ(Shown(client.files()[32766]), "/last");
    EXPECT_EQ(Shown(client.files()[32767]), "/beyond");
    // Both elements are in the document, each closed.
    EXPECT_EQ(Shown(client.recordText()),
              "<Attachment id=\"0\"><AttachmentField name=\"Type\">File</AttachmentField>"
              "<AttachmentField name=\"FileName\">/last</AttachmentField>"
              "<AttachmentField name=\"Description\"></AttachmentField></Attachment>"
              "<Attachment id=\"1\"><AttachmentField name=\"Type\">File</AttachmentField>"
              "<AttachmentField name=\"FileName\">/beyond</AttachmentField>"
              "<AttachmentField name=\"Description\"></AttachmentField></Attachment>");
}

TEST(CounterOverflowTest, OverflowOfRecordIdsReachedByCalls) {
    KVClient client;
    for (int id = 0; id < 32767; ++id)
        ASSERT_EQ(client.BeginAddRecord(), VbError::None) << id;
    EXPECT_EQ(client.recordCount(), 32767);
    EXPECT_EQ(client.BeginAddRecord(), VbError::Overflow);
    const std::u16string& text = client.recordText();
    EXPECT_EQ(Shown(text.substr(text.size() - 38)), "<Record id=\"32766\"><Record id=\"32767\">");
}

TEST(CounterOverflowTest, AnAppendPastTheTextLimitAddsNothingAndStopsTheMember) {
    DocumentStart start;
    start.maxTextLength = 63;
    KVClient client(start);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None); // 15 characters
    // Escaping counts: the name's entity takes the piece past the limit.
    EXPECT_EQ(client.SetTextField(u"&", u"12"), VbError::OutOfMemory);
    EXPECT_EQ(Shown(client.recordText()), "<Record id=\"0\">");
    ASSERT_EQ(client.SetTextField(u"", u"1"), VbError::None); // 48 more: exactly 63
    EXPECT_EQ(client.recordText().size(), 63u);
    EXPECT_EQ(client.EndAddRecord(), VbError::OutOfMemory);

    // AttachFile stops after its start tag; the file is not listed.
    KVClient attaching(start);
    EXPECT_EQ(attaching.AttachFile(u"/f", u"d"), VbError::OutOfMemory);
    EXPECT_EQ(Shown(attaching.recordText()), "<Attachment id=\"0\">");
    EXPECT_EQ(attaching.attachmentCount(), 1);
    EXPECT_EQ(attaching.fileCount(), 0);

    // SetRepeatAlert keeps the repeat fields when the stop fields do not fit.
    DocumentStart small;
    small.maxTextLength = 150;
    KVClient repeating(small);
    EXPECT_EQ(repeating.SetRepeatAlert(u"D", u"1", u"1"), VbError::OutOfMemory);
    EXPECT_EQ(Shown(repeating.alertText()), "<AlertField name=\"RepeatAlert\">Yes</AlertField>"
                                            "<AlertField name=\"RepeatPeriod\">D</AlertField>"
                                            "<AlertField name=\"RepeatDelta\">1</AlertField>");
}

} // namespace
} // namespace kvemailadd
