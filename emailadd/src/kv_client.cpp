// KVClient's properties, result and builders: each builder appends its
// fixed pieces and the caller's values (escaped where the field type wants
// it) to the record text or the alert text, in one append per step.
#include "kv_client.h"

#include <optional>

#include "document_texts.h"
#include "stop_rule.h"
#include "xml_escape.h"

namespace kvemailadd {

namespace {

// Counters are 16-bit: the step past 32767 is the overflow error, and the
// counter keeps its value.
VbError Increment(SHORT& counter) {
    if (counter == 32767)
        return VbError::Overflow;
    ++counter;
    return VbError::None;
}

} // namespace

KVClient::KVClient(const DocumentStart& start)
    : recordText_(start.maxTextLength), alertText_(start.maxTextLength),
      recordCount_(start.recordCount), attachmentCount_(start.attachmentCount),
      alertCount_(start.alertCount), fileCount_(start.fileCount) {
    SetResult({}, {}, {});
}

VbError KVClient::Store(std::u16string& member, std::u16string_view value) {
    return CatchOutOfMemory([&] {
        member.assign(value);
        return VbError::None;
    });
}

VbError KVClient::SetResult(std::u16string_view code, std::u16string_view message,
                            std::u16string_view returnMessage) {
    return CatchOutOfMemory([&] {
        std::u16string codeCopy(code), messageCopy(message), returnCopy(returnMessage);
        FaultCode_ = std::move(codeCopy);
        FaultMessage_ = std::move(messageCopy);
        ReturnMessage_ = std::move(returnCopy);
        return VbError::None;
    });
}

VbError KVClient::XMLEscape(std::u16string_view text, std::u16string& escaped) {
    return CatchOutOfMemory([&] {
        escaped = XmlEscaped(text);
        return VbError::None;
    });
}

VbError KVClient::BeginAddRecord() {
    if (VbError error =
            recordText_.Append({texts::kRecordStart, DecimalText(recordCount_), texts::kIdEnd});
        error != VbError::None)
        return error;
    if (VbError error = Increment(recordCount_); error != VbError::None)
        return error;
    attachmentCount_ = 0;
    alertCount_ = 0;
    alertText_.Clear();
    return VbError::None;
}

VbError KVClient::EndAddRecord() {
    if (VbError error = recordText_.Append(alertText_); error != VbError::None)
        return error;
    return recordText_.Append({texts::kRecordEnd});
}

VbError KVClient::AppendField(std::u16string_view start, std::u16string_view name,
                              std::u16string_view value, bool escapeValue) {
    return recordText_.Append({start, Escaped(name), texts::kFieldNameEnd,
                               Piece{value, escapeValue}, texts::kRecordFieldEnd});
}

VbError KVClient::SetAssigneeField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kAssigneeField, name, value, true);
}

VbError KVClient::SetDateField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kDateField, name, value, false);
}

VbError KVClient::SetFloatField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kFloatField, name, value, false);
}

VbError KVClient::SetIntegerField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kIntegerField, name, value, false);
}

VbError KVClient::SetPulldownField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kPulldownField, name, value, true);
}

VbError KVClient::SetRelNumField(std::u16string_view name, std::u16string_view value1,
                                 std::u16string_view value2, std::u16string_view value3,
                                 std::u16string_view value4) {
    using namespace texts;
    // clang-format off
    return recordText_.Append({
        kRelNumField, Escaped(name), kFieldNameEnd, Escaped(value1), kRecordFieldEnd,
        kRelNumSubField, Escaped(name), kRelNumSuffixB, kFieldNameEnd, Escaped(value2), kRecordFieldEnd,
        kRelNumSubField, Escaped(name), kRelNumSuffixC, kFieldNameEnd, Escaped(value3), kRecordFieldEnd,
        kRelNumSubField, Escaped(name), kRelNumSuffixD, kFieldNameEnd, Escaped(value4), kRecordFieldEnd,
    });
    // clang-format on
}

VbError KVClient::SetReporterField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kReporterField, name, value, true);
}

VbError KVClient::SetStatusField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kStatusField, name, value, true);
}

VbError KVClient::SetTextField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kTextField, name, value, true);
}

VbError KVClient::SetTextAreaField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kTextAreaField, name, value, true);
}

VbError KVClient::SetUrlField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kUrlField, name, value, true);
}

VbError KVClient::SetYesNoField(std::u16string_view name, std::u16string_view value) {
    return AppendField(texts::kYesNoField, name, value, false);
}

VbError KVClient::SetHistoryComment(std::u16string_view comment) {
    return recordText_.Append(
        {texts::kHistoryCommentStart, Escaped(comment), texts::kHistoryCommentEnd});
}

VbError KVClient::MakeVisibleToGroups(std::u16string_view groupList) {
    return recordText_.Append(
        {texts::kVisibleToGroupsStart, Escaped(groupList), texts::kVisibleToGroupsEnd});
}

VbError KVClient::BeginAddAlert() {
    if (VbError error =
            alertText_.Append({texts::kAlertStart, DecimalText(alertCount_), texts::kIdEnd});
        error != VbError::None)
        return error;
    return Increment(alertCount_);
}

VbError KVClient::EndAddAlert() {
    return alertText_.Append({texts::kAlertEnd});
}

VbError KVClient::SetNoAlert() {
    return alertText_.Append({texts::kSetNoAlertFields});
}

VbError KVClient::SetRelativeAlert(std::u16string_view timePeriod, std::u16string_view timeDelta,
                                   std::u16string_view timeDirection,
                                   std::u16string_view dateFieldName,
                                   std::u16string_view notifyUsers,
                                   std::u16string_view notifyUserGroups) {
    using namespace texts;
    // clang-format off
    return alertText_.Append({
        kRelativeAlertFields,
        kTimePeriodStart, Escaped(timePeriod), kAlertFieldEnd,
        kTimeDeltaStart, Escaped(timeDelta), kAlertFieldEnd,
        kTimeDirectionStart, Escaped(timeDirection), kAlertFieldEnd,
        kDateFieldNameStart, Escaped(dateFieldName), kAlertFieldEnd,
        kNotifyUsersStart, Escaped(notifyUsers), kAlertFieldEnd,
        kNotifyUserGroupsStart, Escaped(notifyUserGroups), kAlertFieldEnd,
    });
    // clang-format on
}

VbError KVClient::SetAbsoluteAlert(std::u16string_view absoluteDateTime,
                                   std::u16string_view notifyUsers,
                                   std::u16string_view notifyUserGroups) {
    using namespace texts;
    // clang-format off
    return alertText_.Append({
        kAbsoluteAlertFields,
        kAbsoluteDateStart, Escaped(absoluteDateTime), kAlertFieldEnd,
        kNotifyUsersStart, Escaped(notifyUsers), kAlertFieldEnd,
        kNotifyUserGroupsStart, Escaped(notifyUserGroups), kAlertFieldEnd,
    });
    // clang-format on
}

VbError KVClient::SetRepeatAlert(std::u16string_view repeatPeriod, std::u16string_view repeatDelta,
                                 std::u16string_view stopRepeat) {
    using namespace texts;
    // clang-format off
    const VbError repeatError = alertText_.Append({
        kRepeatAlertField,
        kRepeatPeriodStart, Escaped(repeatPeriod), kAlertFieldEnd,
        kRepeatDeltaStart, Escaped(repeatDelta), kAlertFieldEnd,
    });
    // clang-format on
    if (repeatError != VbError::None)
        return repeatError;

    // The stop fields follow as an append of their own.
    const std::optional<double> number = NumericValue(stopRepeat);
    if (!number) {
        return alertText_.Append({kStopOptionTypeStart, kStopAbsoluteDate, kAlertFieldEnd,
                                  kStopAbsoluteDateStart, Escaped(stopRepeat), kAlertFieldEnd});
    }
    SHORT repeats = 0;
    if (VbError error = RoundToShort(*number, repeats); error != VbError::None)
        return error;
    // The number field carries the caller's text, not the rounded count.
    return alertText_.Append({kStopOptionTypeStart, repeats == 0 ? kStopForever : kStopCount,
                              kAlertFieldEnd, kStopAlertNumberStart, Escaped(stopRepeat),
                              kAlertFieldEnd});
}

VbError KVClient::SetAlertAdditionalInfo(std::u16string_view additionalInfo) {
    return alertText_.Append(
        {texts::kAdditionalInfoStart, Escaped(additionalInfo), texts::kAlertFieldEnd});
}

VbError KVClient::BeginAddAttachment() {
    if (VbError error = recordText_.Append(
            {texts::kAttachmentStart, DecimalText(attachmentCount_), texts::kIdEnd});
        error != VbError::None)
        return error;
    return Increment(attachmentCount_);
}

VbError KVClient::EndAddAttachment() {
    return recordText_.Append({texts::kAttachmentEnd});
}

VbError KVClient::AddFile(std::u16string_view path) {
    // The path goes to index fileCount, growing the list to fileCount + 1
    // entries; a failed increment leaves it there, beyond the files sent.
    if (VbError error = CatchOutOfMemory([&] {
            files_.resize(static_cast<size_t>(fileCount_) + 1);
            files_[fileCount_].assign(path);
            return VbError::None;
        });
        error != VbError::None)
        return error;
    return Increment(fileCount_);
}

VbError KVClient::AttachFile(std::u16string_view path, std::u16string_view description) {
    using namespace texts;
    if (VbError error = BeginAddAttachment(); error != VbError::None)
        return error;
    if (VbError error =
            recordText_.Append({kFileTypeField, kFileNameStart, Escaped(path), kAttachmentFieldEnd,
                                kDescriptionStart, Escaped(description), kAttachmentFieldEnd});
        error != VbError::None)
        return error;
    if (VbError error = EndAddAttachment(); error != VbError::None)
        return error;
    return AddFile(path);
}

VbError KVClient::AttachURL(std::u16string_view url, std::u16string_view description) {
    using namespace texts;
    if (VbError error = BeginAddAttachment(); error != VbError::None)
        return error;
    if (VbError error =
            recordText_.Append({kUrlTypeField, kUrlStart, Escaped(url), kAttachmentFieldEnd,
                                kDescriptionStart, Escaped(description), kAttachmentFieldEnd});
        error != VbError::None)
        return error;
    return EndAddAttachment();
}

VbError KVClient::WrapInFrame() {
    using namespace texts;
    DocumentText whole(recordText_.maxLength());
    // clang-format off
    const VbError error = whole.Append({
        kDataForAddStart,
        kUseFieldNamesStart, UseFieldNames_ != 0 ? kTrue : kFalse, kUseFieldNamesEnd,
        kAddInterfaceStart, Escaped(AddInterface_), kAddInterfaceEnd,
        kTempDirectoryStart, Escaped(TempDirectoryForAttachments_), kTempDirectoryEnd,
        recordText_.text(),
        kDataForAddEnd,
    });
    // clang-format on
    if (error != VbError::None)
        return error;
    recordText_ = std::move(whole);
    return VbError::None;
}

} // namespace kvemailadd
