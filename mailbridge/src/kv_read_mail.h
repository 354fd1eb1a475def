// The COM class KVReadMail: IKVReadMail over one object of the Java class
// KVReadMail, made with its constructor without arguments. Each method
// passes its arguments to the Java method of the same name and returns its
// result; the bridge's own failures are texts in BridgeMessages, which
// GetErrorMsg returns.
#pragma once

#include <kvwin/com_object.h>

#include <jni.h>

#include <string>

#include "bridge_description.h"
#include "java_object_binding.h"
#include "mail_interfaces.h"
#include "read_mail_texts.h"
#include "thread_attachment.h"

namespace kvmailbridge {

class KVReadMailObject : public kvwin::com::Dispatch<IKVReadMail, kReadMailInterface> {
  public:
    static constexpr const CLSID& kClassId = CLSID_KVReadMail;
    static kvwin::com::InterfaceTable Interfaces();

    KVReadMailObject();
    ~KVReadMailObject();

    STDMETHODIMP ReadMail(BSTR bstrWkgrpName, BSTR bstrServerType, BSTR bstrServerName,
                          BSTR bstrUserName, BSTR bstrUserPassword,
                          BSTR bstrFullDirPathForAttachment, CHAR boolSaveAttachments,
                          CHAR boolSaveRawEmail, CHAR boolDeleteEmail, CHAR boolDebug,
                          BSTR* bstrRetVal) override;
    STDMETHODIMP GetMailCount(BSTR bstrServerType, BSTR bstrServerName, BSTR bstrUserName,
                              BSTR bstrUserPassword, CHAR boolDebug,
                              LONG* intRetMailCount) override;
    STDMETHODIMP GetErrorMsg(BSTR* bstrRetErrorMsg) override;
    STDMETHODIMP GetEmailFromAddress(BSTR* bstrFromAddress) override;
    STDMETHODIMP GetEmailFromLabel(BSTR* bstrRetFromLabel) override;
    STDMETHODIMP GetEmailReplyTo(BSTR* bstrRetReplyTo) override;
    STDMETHODIMP GetEmailSentDate(BSTR* bstrSentDate) override;
    STDMETHODIMP GetEmailSubject(BSTR* bstrRetSubject) override;
    STDMETHODIMP GetEmailBody(BSTR* bstrRetBody) override;
    STDMETHODIMP GetEmailAttachmentNames(BSTR* bstrRetAttachNames) override;
    STDMETHODIMP GetDebugMsg(BSTR* bstrRetDbgMsg) override;

  private:
    void Construct();
    // Whether the method may call Java; when it may, BridgeMessages is emptied.
    bool BeginCall() const;
    // The getter family: the Java method's text, or its failure texts.
    void CallGetter(Getter getter, std::u16string* result);
    HRESULT Get(Getter getter, BSTR* out);

    JavaObjectBinding java_;
    ThreadAttachment attachment_;
};

} // namespace kvmailbridge
