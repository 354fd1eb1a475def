// KVClient: the state and the behaviour of one add-by-mail client object,
// apart from COM. It holds the connection properties, the add-record
// document that the builder methods write, the list of files to send, and
// the three result properties that only Execute changes. The COM object
// (kv_client_object.h) forwards every member of _KVClient here.
//
// Members that can fail return the Visual Basic runtime error that stops
// them (VbError::None when they succeed); what they appended before the
// failure stays. Nothing here throws.
#pragma once

#include <windef.h>
#include <wtypes.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document_text.h"
#include "vb_error.h"

namespace kvemailadd {

// Where the document's counters start and how long each of its texts may
// grow. A new object starts from the defaults; tests start near the limits.
struct DocumentStart {
    SHORT recordCount = 0;
    SHORT attachmentCount = 0;
    SHORT alertCount = 0;
    SHORT fileCount = 0;
    size_t maxTextLength = kMaxTextLength;
};

class KVClient {
  public:
    KVClient() : KVClient(DocumentStart{}) {}
    explicit KVClient(const DocumentStart& start);

    // Properties: a get reads the member, a put stores the caller's value
    // exactly as given (nothing is converted, trimmed or checked).
    const std::u16string& WorkgroupURL() const { return WorkgroupURL_; }
    VbError PutWorkgroupURL(std::u16string_view value) { return Store(WorkgroupURL_, value); }
    SHORT WindowsAuthenticationType() const { return WindowsAuthenticationType_; }
    void PutWindowsAuthenticationType(SHORT value) { WindowsAuthenticationType_ = value; }
    VARIANT_BOOL UseFieldNames() const { return UseFieldNames_; }
    void PutUseFieldNames(VARIANT_BOOL value) { UseFieldNames_ = value; }
    const std::u16string& AddInterface() const { return AddInterface_; }
    VbError PutAddInterface(std::u16string_view value) { return Store(AddInterface_, value); }
    LONG HTTPTimeout() const { return HTTPTimeout_; }
    void PutHTTPTimeout(LONG value) { HTTPTimeout_ = value; }
    LONG HTTPConnectTimeout() const { return HTTPConnectTimeout_; }
    void PutHTTPConnectTimeout(LONG value) { HTTPConnectTimeout_ = value; }
    const std::u16string& WindowsUserName() const { return WindowsUserName_; }
    VbError PutWindowsUserName(std::u16string_view value) { return Store(WindowsUserName_, value); }
    const std::u16string& WindowsUserPassword() const { return WindowsUserPassword_; }
    VbError PutWindowsUserPassword(std::u16string_view value) {
        return Store(WindowsUserPassword_, value);
    }
    const std::u16string& ProxyServer() const { return ProxyServer_; }
    VbError PutProxyServer(std::u16string_view value) { return Store(ProxyServer_, value); }
    const std::u16string& ProxyUser() const { return ProxyUser_; }
    VbError PutProxyUser(std::u16string_view value) { return Store(ProxyUser_, value); }
    const std::u16string& ProxyUserPassword() const { return ProxyUserPassword_; }
    VbError PutProxyUserPassword(std::u16string_view value) {
        return Store(ProxyUserPassword_, value);
    }
    const std::u16string& SSLClientCertificateName() const { return SSLClientCertificateName_; }
    VbError PutSSLClientCertificateName(std::u16string_view value) {
        return Store(SSLClientCertificateName_, value);
    }
    const std::u16string& ReturnMessage() const { return ReturnMessage_; }
    const std::u16string& FaultCode() const { return FaultCode_; }
    const std::u16string& FaultMessage() const { return FaultMessage_; }
    const std::u16string& TempDirectoryForAttachments() const {
        return TempDirectoryForAttachments_;
    }
    VbError PutTempDirectoryForAttachments(std::u16string_view value) {
        return Store(TempDirectoryForAttachments_, value);
    }

    // Records and their fields.
    VbError BeginAddRecord();
    VbError EndAddRecord();
    VbError SetAssigneeField(std::u16string_view name, std::u16string_view value);
    VbError SetDateField(std::u16string_view name, std::u16string_view value);
    VbError SetFloatField(std::u16string_view name, std::u16string_view value);
    VbError SetIntegerField(std::u16string_view name, std::u16string_view value);
    VbError SetPulldownField(std::u16string_view name, std::u16string_view value);
    VbError SetRelNumField(std::u16string_view name, std::u16string_view value1,
                           std::u16string_view value2, std::u16string_view value3,
                           std::u16string_view value4);
    VbError SetReporterField(std::u16string_view name, std::u16string_view value);
    VbError SetStatusField(std::u16string_view name, std::u16string_view value);
    VbError SetTextField(std::u16string_view name, std::u16string_view value);
    VbError SetTextAreaField(std::u16string_view name, std::u16string_view value);
    VbError SetUrlField(std::u16string_view name, std::u16string_view value);
    VbError SetYesNoField(std::u16string_view name, std::u16string_view value);
    VbError SetHistoryComment(std::u16string_view comment);
    VbError MakeVisibleToGroups(std::u16string_view groupList);

    // Alerts.
    VbError BeginAddAlert();
    VbError EndAddAlert();
    VbError SetNoAlert();
    VbError SetRelativeAlert(std::u16string_view timePeriod, std::u16string_view timeDelta,
                             std::u16string_view timeDirection, std::u16string_view dateFieldName,
                             std::u16string_view notifyUsers, std::u16string_view notifyUserGroups);
    VbError SetAbsoluteAlert(std::u16string_view absoluteDateTime, std::u16string_view notifyUsers,
                             std::u16string_view notifyUserGroups);
    VbError SetRepeatAlert(std::u16string_view repeatPeriod, std::u16string_view repeatDelta,
                           std::u16string_view stopRepeat);
    VbError SetAlertAdditionalInfo(std::u16string_view additionalInfo);

    // Attachments.
    VbError AttachFile(std::u16string_view path, std::u16string_view description);
    VbError AttachURL(std::u16string_view url, std::u16string_view description);

    // Submits the document for the command "AddRecord": 1 when the answer
    // held no fault, 0 otherwise; the outcome is left in the result
    // properties. Never fails as a call.
    SHORT Execute(std::u16string_view command);

    // The escaped form of text ("&", "<" and ">" replaced by entities);
    // fails only for lack of memory.
    static VbError XMLEscape(std::u16string_view text, std::u16string& escaped);

    // What the builders wrote so far, and the file list.
    const std::u16string& recordText() const { return recordText_.text(); }
    const std::u16string& alertText() const { return alertText_.text(); }
    SHORT recordCount() const { return recordCount_; }
    SHORT attachmentCount() const { return attachmentCount_; }
    SHORT alertCount() const { return alertCount_; }
    SHORT fileCount() const { return fileCount_; }
    // The files to send: entries 0 to fileCount() - 1 of files().
    const std::vector<std::u16string>& files() const { return files_; }

  private:
    static VbError Store(std::u16string& member, std::u16string_view value);
    // Replaces the three result properties together.
    VbError SetResult(std::u16string_view code, std::u16string_view message,
                      std::u16string_view returnMessage);
    // The generic report of a failure: its number in decimal, its text.
    void ReportFailure(LONG number, std::u16string_view description);

    VbError AppendField(std::u16string_view start, std::u16string_view name,
                        std::u16string_view value, bool escapeValue);
    VbError BeginAddAttachment();
    VbError EndAddAttachment();
    VbError AddFile(std::u16string_view path);
    // Replaces recordText by the whole document: the frame around it.
    VbError WrapInFrame();

    VbError GetEndPointURL(std::u16string_view workgroupUrl, std::u16string& endpoint) const;
    SHORT RunRPC(std::u16string_view endpoint, std::u16string_view method,
                 std::u16string_view document);

    std::u16string WorkgroupURL_;
    SHORT WindowsAuthenticationType_ = 0;
    VARIANT_BOOL UseFieldNames_ = VARIANT_FALSE;
    std::u16string AddInterface_;
    LONG HTTPTimeout_ = 30000;
    LONG HTTPConnectTimeout_ = 0;
    std::u16string WindowsUserName_;
    std::u16string WindowsUserPassword_;
    std::u16string ProxyServer_;
    std::u16string ProxyUser_;
    std::u16string ProxyUserPassword_;
    std::u16string SSLClientCertificateName_;
    std::u16string ReturnMessage_;
    std::u16string FaultCode_;
    std::u16string FaultMessage_;
    DocumentText recordText_;
    DocumentText alertText_;
    SHORT recordCount_ = 0;
    SHORT attachmentCount_ = 0;
    SHORT alertCount_ = 0;
    SHORT fileCount_ = 0;
    std::vector<std::u16string> files_;
    std::u16string TempDirectoryForAttachments_;
};

} // namespace kvemailadd
