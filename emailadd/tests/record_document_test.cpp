// The records of the add-record document: Record elements with their ids,
// the typed fields (which escape their value and which write it as given),
// RelNum's four elements, comments and group lists.
#include <gtest/gtest.h>

#include <functional>

#include "kv_client.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

using test::Shown;
using test::W;

TEST(RecordDocumentTest, TwoRecordsGetIdsZeroAndOneAndAThirdStaysOpen) {
    KVClient client;
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetTextField(u"Title", u"first"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetTextField(u"Title", u"second"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetTextField(u"Title", u"third"), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<Record id=\"0\"><RecordField type=\"Text\" name=\"Title\">first</RecordField>"
              "</Record>"
              "<Record id=\"1\"><RecordField type=\"Text\" name=\"Title\">second</RecordField>"
              "</Record>"
              "<Record id=\"2\"><RecordField type=\"Text\" name=\"Title\">third</RecordField>");
    EXPECT_EQ(client.recordCount(), 3);
}

// Each typed setter, given the name A&B and the value 1<2>"'.
struct FieldCase {
    const char* setter;
    VbError (KVClient::*call)(std::u16string_view, std::u16string_view);
    const char* expected;
};

TEST(RecordDocumentTest, FieldSettersWriteTheirTypeAndEscapeTheValueWhereTheTypeWantsIt) {
    const FieldCase cases[] = {
        {"SetAssigneeField", &KVClient::SetAssigneeField,
         "<RecordField type=\"Assignee\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetDateField", &KVClient::SetDateField,
         "<RecordField type=\"Date\" name=\"A&amp;B\">1<2>\"'</RecordField>"},
        {"SetFloatField", &KVClient::SetFloatField,
         "<RecordField type=\"Float\" name=\"A&amp;B\">1<2>\"'</RecordField>"},
        {"SetIntegerField", &KVClient::SetIntegerField,
         "<RecordField type=\"Integer\" name=\"A&amp;B\">1<2>\"'</RecordField>"},
        {"SetPulldownField", &KVClient::SetPulldownField,
         "<RecordField type=\"Pulldown\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetReporterField", &KVClient::SetReporterField,
         "<RecordField type=\"Reporter\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetStatusField", &KVClient::SetStatusField,
         "<RecordField type=\"Status\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetTextField", &KVClient::SetTextField,
         "<RecordField type=\"Text\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetTextAreaField", &KVClient::SetTextAreaField,
         "<RecordField type=\"TextArea\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetUrlField", &KVClient::SetUrlField,
         "<RecordField type=\"Url\" name=\"A&amp;B\">1&lt;2&gt;\"'</RecordField>"},
        {"SetYesNoField", &KVClient::SetYesNoField,
         "<RecordField type=\"YesNo\" name=\"A&amp;B\">1<2>\"'</RecordField>"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.setter);
        KVClient client;
        ASSERT_EQ((client.*c.call)(u"A&B", u"1<2>\"'"), VbError::None);
        EXPECT_EQ(Shown(client.recordText()), c.expected);
        EXPECT_EQ(Shown(client.alertText()), "");
    }
}

TEST(RecordDocumentTest, ValuesKeepWhatTheCallerPassedBeyondTheThreeCharacters) {
    KVClient client;
    ASSERT_EQ(client.SetTextField(u"N\u00E9", std::u16string(u"a&amp;\0b", 8)), VbError::None);
    ASSERT_EQ(client.SetTextField(u"", u""), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<RecordField type=\"Text\" name=\"N\\u00E9\">a&amp;amp;\\u0000b</RecordField>"
              "<RecordField type=\"Text\" name=\"\"></RecordField>");
}

TEST(RecordDocumentTest, RelNumWritesFourElementsWithTheSubFieldSuffixes) {
    KVClient client;
    ASSERT_EQ(client.SetRelNumField(u"Build", u"", u"", u"", u""), VbError::None);
    ASSERT_EQ(client.SetRelNumField(u"R&D", u"1", u"<2>", u"3&", u"4"), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<RecordField type=\"RelNum\" name=\"Build\"></RecordField>"
              "<RecordField type=\"RelNumSub\" name=\"Build - B\"></RecordField>"
              "<RecordField type=\"RelNumSub\" name=\"Build - C\"></RecordField>"
              "<RecordField type=\"RelNumSub\" name=\"Build - D\"></RecordField>"
              "<RecordField type=\"RelNum\" name=\"R&amp;D\">1</RecordField>"
              "<RecordField type=\"RelNumSub\" name=\"R&amp;D - B\">&lt;2&gt;</RecordField>"
              "<RecordField type=\"RelNumSub\" name=\"R&amp;D - C\">3&amp;</RecordField>"
              "<RecordField type=\"RelNumSub\" name=\"R&amp;D - D\">4</RecordField>");
}

TEST(RecordDocumentTest, HistoryCommentAndGroupListAreEscapedBetweenTheirTags) {
    KVClient client;
    ASSERT_EQ(client.SetHistoryComment(u"fixed <b>&</b>"), VbError::None);
    ASSERT_EQ(client.MakeVisibleToGroups(u"QA;Dev & Ops"), VbError::None);
    ASSERT_EQ(client.SetHistoryComment(u""), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<HistoryComment>fixed &lt;b&gt;&amp;&lt;/b&gt;</HistoryComment>"
              "<VisibleToGroups>QA;Dev &amp; Ops</VisibleToGroups>"
              "<HistoryComment></HistoryComment>");
}

TEST(RecordDocumentTest, EndAddRecordTwiceWritesTheAlertsAndTheEndTagTwice) {
    KVClient client;
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.SetNoAlert(), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    const std::string noAlert = "<AlertField name=\"SetNoAlert\">Yes</AlertField>"
                                "<AlertField name=\"SendAlert\">No</AlertField>";
    EXPECT_EQ(Shown(client.recordText()),
              "<Record id=\"0\">" + noAlert + "</Record>" + noAlert + "</Record>");
    EXPECT_EQ(Shown(client.alertText()), noAlert);
}

TEST(RecordDocumentTest, EndAddRecordOnANewObjectWritesOnlyTheEndTag) {
    KVClient client;
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    EXPECT_EQ(Shown(client.recordText()), "</Record>");
}

TEST(RecordDocumentTest, ItemsKeepTheirCallOrderAndManyRecordsNumberOnward) {
    KVClient client;
    std::string expected;
    for (int id = 0; id < 1200; ++id) {
        ASSERT_EQ(client.BeginAddRecord(), VbError::None);
        ASSERT_EQ(client.SetIntegerField(u"n", W(std::to_string(id))), VbError::None);
        ASSERT_EQ(client.SetHistoryComment(u"c"), VbError::None);
        ASSERT_EQ(client.EndAddRecord(), VbError::None);
        expected += "<Record id=\"" + std::to_string(id) + "\">" +
                    "<RecordField type=\"Integer\" name=\"n\">" + std::to_string(id) +
                    "</RecordField><HistoryComment>c</HistoryComment></Record>";
    }
    EXPECT_EQ(Shown(client.recordText()), expected);
}

} // namespace
} // namespace kvemailadd
