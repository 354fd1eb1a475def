// IKVSendMail and IKVReadMail, the dual interfaces of the two mail classes:
// their methods in the interfaces' order after IDispatch's, with COM's
// signatures. Flags are signed 8-bit integers; results are [out, retval]
// parameters owned by the caller. Every method returns S_OK.
#pragma once

#include <oaidl.h>

namespace kvmailbridge {

struct IKVSendMail : IDispatch {
    STDMETHOD(SendMail)
    (BSTR bstrHostname, BSTR bstrSender, BSTR bstrToAddress, BSTR bstrSubject, BSTR bstrReplyTo,
     BSTR bstrMessage, BSTR bstrFileName, BSTR bstrWorkGroupCharset, BSTR bstrEmailHeaderEncode,
     BSTR bstrEmailAddHTMLPart, BSTR bstrAuthType, BSTR bstrAuthUserName, BSTR bstrAuthPassword,
     BSTR* bstrRetVal) PURE;
};

struct IKVReadMail : IDispatch {
    STDMETHOD(ReadMail)
    (BSTR bstrWkgrpName, BSTR bstrServerType, BSTR bstrServerName, BSTR bstrUserName,
     BSTR bstrUserPassword, BSTR bstrFullDirPathForAttachment, CHAR boolSaveAttachments,
     CHAR boolSaveRawEmail, CHAR boolDeleteEmail, CHAR boolDebug, BSTR* bstrRetVal) PURE;
    STDMETHOD(GetMailCount)
    (BSTR bstrServerType, BSTR bstrServerName, BSTR bstrUserName, BSTR bstrUserPassword,
     CHAR boolDebug, LONG* intRetMailCount) PURE;
    STDMETHOD(GetErrorMsg)(BSTR* bstrRetErrorMsg) PURE;
    STDMETHOD(GetEmailFromAddress)(BSTR* bstrFromAddress) PURE;
    STDMETHOD(GetEmailFromLabel)(BSTR* bstrRetFromLabel) PURE;
    STDMETHOD(GetEmailReplyTo)(BSTR* bstrRetReplyTo) PURE;
    STDMETHOD(GetEmailSentDate)(BSTR* bstrSentDate) PURE;
    STDMETHOD(GetEmailSubject)(BSTR* bstrRetSubject) PURE;
    STDMETHOD(GetEmailBody)(BSTR* bstrRetBody) PURE;
    STDMETHOD(GetEmailAttachmentNames)(BSTR* bstrRetAttachNames) PURE;
    STDMETHOD(GetDebugMsg)(BSTR* bstrRetDbgMsg) PURE;
};

} // namespace kvmailbridge
