// Alerts of the add-record document: the alert setters, the stop rule of
// repeating alerts, alert ids per record, and alert text that only
// EndAddRecord brings into the document.
#include <gtest/gtest.h>

#include <string>

#include "kv_client.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

using test::Shown;
using test::W;

std::string Field(const std::string& name, const std::string& value) {
    return "<AlertField name=\"" + name + "\">" + value + "</AlertField>";
}

TEST(AlertDocumentTest, SettersAppendTheirFieldsInOrderWithTheCallersValuesEscaped) {
    KVClient client;
    ASSERT_EQ(client.SetNoAlert(), VbError::None);
    EXPECT_EQ(Shown(client.alertText()), Field("SetNoAlert", "Yes") + Field("SendAlert", "No"));

    KVClient relative;
    ASSERT_EQ(relative.SetRelativeAlert(u"Day", u"2", u"Before", u"Due<Date>", u"ann&bob", u"QA"),
              VbError::None);
    EXPECT_EQ(Shown(relative.alertText()),
              Field("SetRelativeAlert", "Yes") + Field("SendAlert", "Yes") +
                  Field("AlertOptionType", "RelativeDate") + Field("TimePeriod", "Day") +
                  Field("TimeDelta", "2") + Field("TimeDirection", "Before") +
                  Field("DateFieldName", "Due&lt;Date&gt;") +
                  Field("AlertNotifyUsers", "ann&amp;bob") + Field("AlertNotifyUserGroups", "QA"));

    KVClient absolute;
    ASSERT_EQ(absolute.SetAbsoluteAlert(u"1/2/2027 <noon>", u"", u"Dev&Ops"), VbError::None);
    EXPECT_EQ(Shown(absolute.alertText()),
              Field("SetAbsoluteAlert", "Yes") + Field("SendAlert", "Yes") +
                  Field("AlertOptionType", "AbsoluteDate") +
                  Field("AbsoluteDate", "1/2/2027 &lt;noon&gt;") + Field("AlertNotifyUsers", "") +
                  Field("AlertNotifyUserGroups", "Dev&amp;Ops"));

    KVClient info;
    ASSERT_EQ(info.SetAlertAdditionalInfo(u"see <log> & \"notes\""), VbError::None);
    EXPECT_EQ(Shown(info.alertText()), Field("AdditionalInfo", "see &lt;log&gt; &amp; \"notes\""));
    EXPECT_EQ(Shown(info.recordText()), "");
}

struct StopCase {
    const char* name;
    std::u16string stopText;
    VbError error;
    // The stop fields after the three repeat fields; empty on failure.
    std::string stopFields;
};

TEST(AlertDocumentTest, StopRuleChoosesForeverStopCountOrAbsoluteDate) {
    const StopCase cases[] = {
        {"zero is forever", u"0", VbError::None,
         Field("StopOptionType", "Forever") + Field("StopAlertNumber", "0")},
        {"0.4 rounds to zero", u"0.4", VbError::None,
         Field("StopOptionType", "Forever") + Field("StopAlertNumber", "0.4")},
        {"0.5 rounds to even zero", u"0.5", VbError::None,
         Field("StopOptionType", "Forever") + Field("StopAlertNumber", "0.5")},
        {"1.5 rounds to two", u"1.5", VbError::None,
         Field("StopOptionType", "StopCount") + Field("StopAlertNumber", "1.5")},
        {"negative", u"-3", VbError::None,
         Field("StopOptionType", "StopCount") + Field("StopAlertNumber", "-3")},
        {"blanks kept in the number field", u" 7 ", VbError::None,
         Field("StopOptionType", "StopCount") + Field("StopAlertNumber", " 7 ")},
        {"exponent", u"5e-1", VbError::None,
         Field("StopOptionType", "Forever") + Field("StopAlertNumber", "5e-1")},
        {"largest count", u"32767", VbError::None,
         Field("StopOptionType", "StopCount") + Field("StopAlertNumber", "32767")},
        {"smallest count", u"-32768.5", VbError::None,
         Field("StopOptionType", "StopCount") + Field("StopAlertNumber", "-32768.5")},
        {"overflow", u"40000", VbError::Overflow, ""},
        {"rounds past the top", u"32767.5", VbError::Overflow, ""},
        {"empty text is a date", u"", VbError::None,
         Field("StopOptionType", "AbsoluteDate") + Field("StopAbsoluteDate", "")},
        {"text is a date", u"12/31/2027", VbError::None,
         Field("StopOptionType", "AbsoluteDate") + Field("StopAbsoluteDate", "12/31/2027")},
        {"date text escaped", u"<never> & on", VbError::None,
         Field("StopOptionType", "AbsoluteDate") +
             Field("StopAbsoluteDate", "&lt;never&gt; &amp; on")},
    };
    const std::string repeatFields = Field("RepeatAlert", "Yes") + Field("RepeatPeriod", "Week") +
                                     Field("RepeatDelta", "1&amp;2");
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        KVClient client;
        EXPECT_EQ(client.SetRepeatAlert(u"Week", u"1&2", c.stopText), c.error);
        EXPECT_EQ(Shown(client.alertText()), repeatFields + c.stopFields);
    }
}

TEST(AlertDocumentTest, AlertsFollowTheRecordsItemsAndTheirIdsRestartPerRecord) {
    KVClient client;
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);
    ASSERT_EQ(client.SetNoAlert(), VbError::None);
    ASSERT_EQ(client.EndAddAlert(), VbError::None);
    ASSERT_EQ(client.SetTextField(u"T", u"after the alert"), VbError::None);
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);
    ASSERT_EQ(client.SetAlertAdditionalInfo(u"i"), VbError::None);
    ASSERT_EQ(client.EndAddAlert(), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);
    ASSERT_EQ(client.EndAddAlert(), VbError::None);
    // Outside an alert element the fields stand loose in the record.
    ASSERT_EQ(client.SetAlertAdditionalInfo(u"loose"), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<Record id=\"0\"><RecordField type=\"Text\" name=\"T\">after the alert</RecordField>"
              "<Alert id=\"0\">" +
                  Field("SetNoAlert", "Yes") + Field("SendAlert", "No") +
                  "</Alert><Alert id=\"1\">" + Field("AdditionalInfo", "i") +
                  "</Alert></Record>"
                  "<Record id=\"1\"><Alert id=\"0\"></Alert>" +
                  Field("AdditionalInfo", "loose") + "</Record>");
}

TEST(AlertDocumentTest, AlertsAfterEndAddRecordLeaveNoTrace) {
    KVClient client;
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);
    ASSERT_EQ(client.SetNoAlert(), VbError::None);
    ASSERT_EQ(client.SetRepeatAlert(u"Day", u"1", u"3"), VbError::None);
    ASSERT_EQ(client.EndAddAlert(), VbError::None);
    ASSERT_EQ(client.BeginAddRecord(), VbError::None);
    EXPECT_EQ(Shown(client.alertText()), "");
    ASSERT_EQ(client.BeginAddAlert(), VbError::None);
    ASSERT_EQ(client.EndAddAlert(), VbError::None);
    ASSERT_EQ(client.EndAddRecord(), VbError::None);
    EXPECT_EQ(Shown(client.recordText()),
              "<Record id=\"0\"></Record><Record id=\"1\"><Alert id=\"0\"></Alert></Record>");
}

} // namespace
} // namespace kvemailadd
