// The fixed texts of the add-record document, exactly as the add-record page
// reads them: the frame, records, fields, alerts and attachments. The
// document is one run of these pieces and the caller's values, with no
// whitespace between tags.
#pragma once

#include <string_view>

namespace kvemailadd::texts {

// The frame around the records.
inline constexpr std::u16string_view kDataForAddStart = u"<DataForAdd>";
inline constexpr std::u16string_view kDataForAddEnd = u"</DataForAdd>";
inline constexpr std::u16string_view kUseFieldNamesStart = u"<UseFieldNames>";
inline constexpr std::u16string_view kUseFieldNamesEnd = u"</UseFieldNames>";
inline constexpr std::u16string_view kTrue = u"True";
inline constexpr std::u16string_view kFalse = u"False";
inline constexpr std::u16string_view kAddInterfaceStart = u"<AddInterface>";
inline constexpr std::u16string_view kAddInterfaceEnd = u"</AddInterface>";
inline constexpr std::u16string_view kTempDirectoryStart = u"<TempDirectoryForAttachments>";
inline constexpr std::u16string_view kTempDirectoryEnd = u"</TempDirectoryForAttachments>";

// Records and their items.
inline constexpr std::u16string_view kRecordStart = u"<Record id=\"";
inline constexpr std::u16string_view kIdEnd = u"\">";
inline constexpr std::u16string_view kRecordEnd = u"</Record>";
inline constexpr std::u16string_view kFieldNameEnd = u"\">";
inline constexpr std::u16string_view kRecordFieldEnd = u"</RecordField>";
inline constexpr std::u16string_view kHistoryCommentStart = u"<HistoryComment>";
inline constexpr std::u16string_view kHistoryCommentEnd = u"</HistoryComment>";
inline constexpr std::u16string_view kVisibleToGroupsStart = u"<VisibleToGroups>";
inline constexpr std::u16string_view kVisibleToGroupsEnd = u"</VisibleToGroups>";

// The start texts of the RecordField element, one per field type.
inline constexpr std::u16string_view kAssigneeField = u"<RecordField type=\"Assignee\" name=\"";
inline constexpr std::u16string_view kDateField = u"<RecordField type=\"Date\" name=\"";
inline constexpr std::u16string_view kFloatField = u"<RecordField type=\"Float\" name=\"";
inline constexpr std::u16string_view kIntegerField = u"<RecordField type=\"Integer\" name=\"";
inline constexpr std::u16string_view kPulldownField = u"<RecordField type=\"Pulldown\" name=\"";
inline constexpr std::u16string_view kRelNumField = u"<RecordField type=\"RelNum\" name=\"";
inline constexpr std::u16string_view kRelNumSubField = u"<RecordField type=\"RelNumSub\" name=\"";
inline constexpr std::u16string_view kReporterField = u"<RecordField type=\"Reporter\" name=\"";
inline constexpr std::u16string_view kStatusField = u"<RecordField type=\"Status\" name=\"";
inline constexpr std::u16string_view kTextField = u"<RecordField type=\"Text\" name=\"";
inline constexpr std::u16string_view kTextAreaField = u"<RecordField type=\"TextArea\" name=\"";
inline constexpr std::u16string_view kUrlField = u"<RecordField type=\"Url\" name=\"";
inline constexpr std::u16string_view kYesNoField = u"<RecordField type=\"YesNo\" name=\"";

// The names of the three sub-fields that follow a RelNum field.
inline constexpr std::u16string_view kRelNumSuffixB = u" - B";
inline constexpr std::u16string_view kRelNumSuffixC = u" - C";
inline constexpr std::u16string_view kRelNumSuffixD = u" - D";

// Alerts.
inline constexpr std::u16string_view kAlertStart = u"<Alert id=\"";
inline constexpr std::u16string_view kAlertEnd = u"</Alert>";
inline constexpr std::u16string_view kAlertFieldEnd = u"</AlertField>";
inline constexpr std::u16string_view kSetNoAlertFields =
    u"<AlertField name=\"SetNoAlert\">Yes</AlertField>"
    u"<AlertField name=\"SendAlert\">No</AlertField>";
inline constexpr std::u16string_view kRelativeAlertFields =
    u"<AlertField name=\"SetRelativeAlert\">Yes</AlertField>"
    u"<AlertField name=\"SendAlert\">Yes</AlertField>"
    u"<AlertField name=\"AlertOptionType\">RelativeDate</AlertField>";
inline constexpr std::u16string_view kAbsoluteAlertFields =
    u"<AlertField name=\"SetAbsoluteAlert\">Yes</AlertField>"
    u"<AlertField name=\"SendAlert\">Yes</AlertField>"
    u"<AlertField name=\"AlertOptionType\">AbsoluteDate</AlertField>";
inline constexpr std::u16string_view kRepeatAlertField =
    u"<AlertField name=\"RepeatAlert\">Yes</AlertField>";
inline constexpr std::u16string_view kTimePeriodStart = u"<AlertField name=\"TimePeriod\">";
inline constexpr std::u16string_view kTimeDeltaStart = u"<AlertField name=\"TimeDelta\">";
inline constexpr std::u16string_view kTimeDirectionStart = u"<AlertField name=\"TimeDirection\">";
inline constexpr std::u16string_view kDateFieldNameStart = u"<AlertField name=\"DateFieldName\">";
inline constexpr std::u16string_view kNotifyUsersStart = u"<AlertField name=\"AlertNotifyUsers\">";
inline constexpr std::u16string_view kNotifyUserGroupsStart =
    u"<AlertField name=\"AlertNotifyUserGroups\">";
inline constexpr std::u16string_view kAbsoluteDateStart = u"<AlertField name=\"AbsoluteDate\">";
inline constexpr std::u16string_view kRepeatPeriodStart = u"<AlertField name=\"RepeatPeriod\">";
inline constexpr std::u16string_view kRepeatDeltaStart = u"<AlertField name=\"RepeatDelta\">";
inline constexpr std::u16string_view kStopOptionTypeStart = u"<AlertField name=\"StopOptionType\">";
inline constexpr std::u16string_view kStopAlertNumberStart =
    u"<AlertField name=\"StopAlertNumber\">";
inline constexpr std::u16string_view kStopAbsoluteDateStart =
    u"<AlertField name=\"StopAbsoluteDate\">";
inline constexpr std::u16string_view kAdditionalInfoStart = u"<AlertField name=\"AdditionalInfo\">";

// The stop options of a repeating alert.
inline constexpr std::u16string_view kStopForever = u"Forever";
inline constexpr std::u16string_view kStopCount = u"StopCount";
inline constexpr std::u16string_view kStopAbsoluteDate = u"AbsoluteDate";

// Attachments.
inline constexpr std::u16string_view kAttachmentStart = u"<Attachment id=\"";
inline constexpr std::u16string_view kAttachmentEnd = u"</Attachment>";
inline constexpr std::u16string_view kAttachmentFieldEnd = u"</AttachmentField>";
inline constexpr std::u16string_view kFileTypeField =
    u"<AttachmentField name=\"Type\">File</AttachmentField>";
inline constexpr std::u16string_view kUrlTypeField =
    u"<AttachmentField name=\"Type\">URL</AttachmentField>";
inline constexpr std::u16string_view kFileNameStart = u"<AttachmentField name=\"FileName\">";
inline constexpr std::u16string_view kUrlStart = u"<AttachmentField name=\"URL\">";
inline constexpr std::u16string_view kDescriptionStart = u"<AttachmentField name=\"Description\">";

} // namespace kvemailadd::texts
