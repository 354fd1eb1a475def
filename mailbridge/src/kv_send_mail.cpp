// KVSendMail: construction (VM, attach, class, object) and SendMail, each
// step's failure written to BridgeMessages or the result as the class's
// texts say.
#include "kv_send_mail.h"

#include <string>

#include "bridge_messages.h"
#include "java_vm_host.h"
#include "jni_calls.h"
#include "send_mail_texts.h"

namespace kvmailbridge {

namespace {
constexpr size_t kSendMailInputs = 13;
} // namespace

kvwin::com::InterfaceTable KVSendMailObject::Interfaces() {
    using kvwin::com::Entry;
    static constexpr kvwin::com::InterfaceEntry kTable[] = {
        Entry<KVSendMailObject, IKVSendMail>(IID_IKVSendMail),
        Entry<KVSendMailObject, IDispatch, IKVSendMail>(IID_IDispatch),
    };
    return kTable;
}

KVSendMailObject::KVSendMailObject() {
    Construct();
}

void KVSendMailObject::Construct() {
    switch (JavaVmHost::Acquire()) {
    case VmAcquired::Existed:
        BridgeMessages::Replace(kSendVmExists);
        break;
    case VmAcquired::Started:
        BridgeMessages::Replace(kSendVmCreated);
        break;
    case VmAcquired::Failed:
        BridgeMessages::Append(kSendVmFailed);
        break;
    }
    JavaVM* vm = JavaVmHost::Vm();
    if (!vm)
        return;

    if (!attachment_.Attach(vm, &env_)) {
        BridgeMessages::Append(kSendAttachFailed);
        return;
    }
    if (ExceptionPending(env_)) {
        BridgeMessages::Append(kSendAttachException);
        DescribeAndClear(env_);
        BridgeMessages::Append(kSendAttachFailed);
        return;
    }

    cls_ = env_->FindClass(kSendMailClassName);
    if (ExceptionPending(env_)) {
        BridgeMessages::Append(kSendFindClassException);
        DescribeAndClear(env_);
        BridgeMessages::Append(kSendClassNotFound);
        return;
    }
    if (!cls_) {
        BridgeMessages::Append(kSendClassNotFound);
        return;
    }

    obj_ = env_->AllocObject(cls_);
    const bool pending = ExceptionPending(env_);
    if (obj_ && !pending)
        return;
    if (obj_) {
        env_->DeleteLocalRef(obj_);
        obj_ = nullptr;
    }
    if (pending) {
        BridgeMessages::Append(kSendAllocException);
        DescribeAndClear(env_);
    }
    BridgeMessages::Append(kSendNoObject);
}

KVSendMailObject::~KVSendMailObject() {
    if (env_ && attachment_.attached()) {
        if (obj_)
            env_->DeleteLocalRef(obj_);
        if (cls_)
            env_->DeleteLocalRef(cls_);
    }
    // The outcome of the detach is not reported.
    attachment_.Release();
}

STDMETHODIMP KVSendMailObject::SendMail(BSTR bstrHostname, BSTR bstrSender, BSTR bstrToAddress,
                                        BSTR bstrSubject, BSTR bstrReplyTo, BSTR bstrMessage,
                                        BSTR bstrFileName, BSTR bstrWorkGroupCharset,
                                        BSTR bstrEmailHeaderEncode, BSTR bstrEmailAddHTMLPart,
                                        BSTR bstrAuthType, BSTR bstrAuthUserName,
                                        BSTR bstrAuthPassword, BSTR* bstrRetVal) {
    std::u16string result;
    if (!JavaVmHost::Vm()) {
        result += WidenAnsi(BridgeMessages::AppendAndRead(kSendNoVm));
        return HandOut(result, bstrRetVal);
    }
    if (!obj_) {
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendNoJavaObject));
        return HandOut(result, bstrRetVal);
    }
    BridgeMessages::Clear();

    jmethodID method = env_->GetMethodID(cls_, kSendMailMethod, kSendMailSignature);
    const bool lookupFailed = ExceptionPending(env_);
    if (lookupFailed) {
        DescribeAndClear(env_);
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendGetMethodException));
    }
    if (!method || lookupFailed) {
        result += WidenAnsi(kSendMethodNotFound);
        return HandOut(result, bstrRetVal);
    }

    const BSTR inputs[kSendMailInputs] = {
        bstrHostname,          bstrSender,           bstrToAddress, bstrSubject,
        bstrReplyTo,           bstrMessage,          bstrFileName,  bstrWorkGroupCharset,
        bstrEmailHeaderEncode, bstrEmailAddHTMLPart, bstrAuthType,  bstrAuthUserName,
        bstrAuthPassword};
    LocalRef<jstring> strings[kSendMailInputs];
    const bool allMade = MakeJavaStrings(env_, inputs, kSendMailInputs, strings);
    const bool stringsFailed = ExceptionPending(env_);
    if (stringsFailed) {
        DescribeAndClear(env_);
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendNewStringException));
    }
    if (!allMade || stringsFailed)
        result += WidenAnsi(kSendMemoryFailed);

    LocalRef<jobject> answer(
        env_, env_->CallObjectMethod(obj_, method, strings[0].get(), strings[1].get(),
                                     strings[2].get(), strings[3].get(), strings[4].get(),
                                     strings[5].get(), strings[6].get(), strings[7].get(),
                                     strings[8].get(), strings[9].get(), strings[10].get(),
                                     strings[11].get(), strings[12].get()));
    if (ExceptionPending(env_)) {
        DescribeAndClear(env_);
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendCallException));
    } else if (answer) {
        AppendJavaText(env_, static_cast<jstring>(answer.get()), &result);
    }
    return HandOut(result, bstrRetVal);
}

} // namespace kvmailbridge
