// The COM class KVSendMail: IKVSendMail over one object of the Java class
// KVSendMail, made without running a Java constructor. Creating the object
// always succeeds; what went wrong is left as text in BridgeMessages, and
// SendMail reports every outcome as text.
#pragma once

#include <kvwin/com_object.h>

#include <jni.h>

#include "bridge_description.h"
#include "java_object_binding.h"
#include "mail_interfaces.h"
#include "thread_attachment.h"

namespace kvmailbridge {

class KVSendMailObject : public kvwin::com::Dispatch<IKVSendMail, kSendMailInterface> {
  public:
    static constexpr const CLSID& kClassId = CLSID_KVSendMail;
    static kvwin::com::InterfaceTable Interfaces();

    KVSendMailObject();
    ~KVSendMailObject();

    STDMETHODIMP SendMail(BSTR bstrHostname, BSTR bstrSender, BSTR bstrToAddress, BSTR bstrSubject,
                          BSTR bstrReplyTo, BSTR bstrMessage, BSTR bstrFileName,
                          BSTR bstrWorkGroupCharset, BSTR bstrEmailHeaderEncode,
                          BSTR bstrEmailAddHTMLPart, BSTR bstrAuthType, BSTR bstrAuthUserName,
                          BSTR bstrAuthPassword, BSTR* bstrRetVal) override;

  private:
    void Construct();

    JavaObjectBinding java_;
    ThreadAttachment attachment_;
};

} // namespace kvmailbridge
