// KVReadMail: construction (VM, attach, class, object), release, ReadMail,
// GetMailCount and the nine getters, each step's failure appended to
// BridgeMessages as the class's texts say.
#include "kv_read_mail.h"

#include "bridge_messages.h"
#include "java_vm_host.h"
#include "jni_calls.h"

namespace kvmailbridge {

namespace {

constexpr size_t kReadMailInputs = 6;
constexpr size_t kMailCountInputs = 4;
constexpr LONG kNoMailCount = -1;

// A flag reaches Java as its low byte, unchanged.
jboolean JavaFlag(CHAR flag) {
    return static_cast<jboolean>(static_cast<unsigned char>(flag));
}

} // namespace

kvwin::com::InterfaceTable KVReadMailObject::Interfaces() {
    using kvwin::com::Entry;
    static constexpr kvwin::com::InterfaceEntry kTable[] = {
        Entry<KVReadMailObject, IKVReadMail>(IID_IKVReadMail),
        Entry<KVReadMailObject, IDispatch, IKVReadMail>(IID_IDispatch),
    };
    return kTable;
}

KVReadMailObject::KVReadMailObject() {
    Construct();
}

void KVReadMailObject::Construct() {
    if (!JavaVmHost::Vm() && JavaVmHost::Acquire() == VmAcquired::Failed)
        BridgeMessages::Append(kReadVmFailed);
    JavaVM* vm = JavaVmHost::Vm();
    if (!vm)
        return;

    if (!attachment_.Attach(vm, &env_)) {
        BridgeMessages::Append(kReadAttachFailed);
        return;
    }
    if (ExceptionPending(env_)) {
        BridgeMessages::Append(kReadAttachFailed);
        BridgeMessages::Append(kReadAttachException);
        DescribeAndClear(env_);
        return;
    }

    cls_ = env_->FindClass(kReadMailClassName);
    if (ExceptionPending(env_)) {
        BridgeMessages::Append(kReadFindClassException);
        DescribeAndClear(env_);
        BridgeMessages::Append(kReadClassNotFound);
        return;
    }
    if (!cls_) {
        BridgeMessages::Append(kReadClassNotFound);
        return;
    }

    jmethodID constructor = env_->GetMethodID(cls_, kConstructorName, kConstructorSignature);
    if (constructor && !env_->ExceptionCheck())
        obj_ = env_->NewObject(cls_, constructor);
    const bool pending = ExceptionPending(env_);
    if (obj_ && !pending)
        return;
    if (obj_) {
        env_->DeleteLocalRef(obj_);
        obj_ = nullptr;
    }
    if (pending) {
        BridgeMessages::Append(kReadCreateException);
        DescribeAndClear(env_);
    }
    BridgeMessages::Append(kReadNoObject);
}

KVReadMailObject::~KVReadMailObject() {
    if (env_ && attachment_.attached()) {
        if (obj_)
            env_->DeleteLocalRef(obj_);
        if (cls_)
            env_->DeleteLocalRef(cls_);
    }
    if (attachment_.Release() == ThreadAttachment::Detached::Failed)
        BridgeMessages::Append(kReadDetachFailed);
}

bool KVReadMailObject::BeginCall() const {
    if (!JavaVmHost::Vm() || !obj_)
        return false;
    BridgeMessages::Clear();
    return true;
}

STDMETHODIMP KVReadMailObject::ReadMail(BSTR bstrWkgrpName, BSTR bstrServerType,
                                        BSTR bstrServerName, BSTR bstrUserName,
                                        BSTR bstrUserPassword, BSTR bstrFullDirPathForAttachment,
                                        CHAR boolSaveAttachments, CHAR boolSaveRawEmail,
                                        CHAR boolDeleteEmail, CHAR boolDebug, BSTR* bstrRetVal) {
    std::u16string result;
    if (!BeginCall())
        return HandOut(result, bstrRetVal);

    jmethodID method = env_->GetMethodID(cls_, kReadMailMethod, kReadMailSignature);
    const bool lookupFailed = ExceptionPending(env_);
    if (lookupFailed) {
        ClearException(env_);
        BridgeMessages::Append(kReadGetMethodException);
    }
    if (!method || lookupFailed) {
        BridgeMessages::Append(kReadMailNotFound);
        return HandOut(result, bstrRetVal);
    }

    const BSTR inputs[kReadMailInputs] = {bstrWkgrpName,    bstrServerType,
                                          bstrServerName,   bstrUserName,
                                          bstrUserPassword, bstrFullDirPathForAttachment};
    LocalRef<jstring> strings[kReadMailInputs];
    const bool allMade = MakeJavaStrings(env_, inputs, kReadMailInputs, strings);
    const bool stringsFailed = ExceptionPending(env_);
    if (stringsFailed) {
        ClearException(env_);
        BridgeMessages::Append(kReadNewStringException);
    }
    if (!allMade || stringsFailed) {
        BridgeMessages::Append(kReadMemoryFailed);
        return HandOut(result, bstrRetVal);
    }

    LocalRef<jobject> answer(
        env_,
        env_->CallObjectMethod(obj_, method, strings[0].get(), strings[1].get(), strings[2].get(),
                               strings[3].get(), strings[4].get(), strings[5].get(),
                               JavaFlag(boolSaveAttachments), JavaFlag(boolSaveRawEmail),
                               JavaFlag(boolDeleteEmail), JavaFlag(boolDebug)));
    if (ExceptionPending(env_)) {
        DescribeAndClear(env_);
        BridgeMessages::Append(kReadCallException);
        BridgeMessages::Append(kReadMailFailed);
        return HandOut(result, bstrRetVal);
    }
    if (!answer) {
        BridgeMessages::Append(kReadMailFailed);
        return HandOut(result, bstrRetVal);
    }
    AppendJavaText(env_, static_cast<jstring>(answer.get()), &result);
    return HandOut(result, bstrRetVal);
}

STDMETHODIMP KVReadMailObject::GetMailCount(BSTR bstrServerType, BSTR bstrServerName,
                                            BSTR bstrUserName, BSTR bstrUserPassword,
                                            CHAR boolDebug, LONG* intRetMailCount) {
    if (!intRetMailCount)
        return E_POINTER;
    *intRetMailCount = kNoMailCount;
    if (!BeginCall())
        return S_OK;

    jmethodID method = env_->GetMethodID(cls_, kGetMailCountMethod, kGetMailCountSignature);
    const bool lookupFailed = ExceptionPending(env_);
    if (lookupFailed) {
        ClearException(env_);
        BridgeMessages::Append(kReadGetMethodException);
    }
    if (!method || lookupFailed) {
        BridgeMessages::Append(kMailCountNotFound);
        return S_OK;
    }

    const BSTR inputs[kMailCountInputs] = {bstrServerType, bstrServerName, bstrUserName,
                                           bstrUserPassword};
    LocalRef<jstring> strings[kMailCountInputs];
    if (!MakeJavaStrings(env_, inputs, kMailCountInputs, strings)) {
        BridgeMessages::Append(kReadMemoryFailed);
        if (env_->ExceptionCheck())
            ClearException(env_);
    }

    const jint count = env_->CallIntMethod(obj_, method, strings[0].get(), strings[1].get(),
                                           strings[2].get(), strings[3].get(), JavaFlag(boolDebug));
    if (ExceptionPending(env_)) {
        DescribeAndClear(env_);
        BridgeMessages::Append(kMailCountException);
        return S_OK;
    }
    *intRetMailCount = count;
    return S_OK;
}

void KVReadMailObject::CallGetter(Getter getter, std::u16string* result) {
    const GetterTexts& texts = TextsOf(getter);
    jmethodID method = env_->GetMethodID(cls_, texts.method, kGetterSignature);
    const bool lookupFailed = ExceptionPending(env_);
    if (lookupFailed) {
        DescribeAndClear(env_);
        BridgeMessages::Append(kReadGetMethodException);
    }
    if (!method || lookupFailed) {
        BridgeMessages::Append(texts.notFound);
        return;
    }

    LocalRef<jobject> answer(env_, env_->CallObjectMethod(obj_, method));
    if (ExceptionPending(env_)) {
        DescribeAndClear(env_);
        BridgeMessages::Append(texts.exception);
        BridgeMessages::Append(texts.failed);
        return;
    }
    if (!answer) {
        BridgeMessages::Append(texts.failed);
        return;
    }
    AppendJavaText(env_, static_cast<jstring>(answer.get()), result);
}

HRESULT KVReadMailObject::Get(Getter getter, BSTR* out) {
    std::u16string result;
    if (BeginCall())
        CallGetter(getter, &result);
    // GetErrorMsg alone ends with the whole of BridgeMessages, on every path.
    if (getter == Getter::ErrorMsg)
        result += WidenAnsi(BridgeMessages::Read());
    return HandOut(result, out);
}

STDMETHODIMP KVReadMailObject::GetErrorMsg(BSTR* bstrRetErrorMsg) {
    return Get(Getter::ErrorMsg, bstrRetErrorMsg);
}
STDMETHODIMP KVReadMailObject::GetEmailFromAddress(BSTR* bstrFromAddress) {
    return Get(Getter::FromAddress, bstrFromAddress);
}
STDMETHODIMP KVReadMailObject::GetEmailFromLabel(BSTR* bstrRetFromLabel) {
    return Get(Getter::FromLabel, bstrRetFromLabel);
}
STDMETHODIMP KVReadMailObject::GetEmailReplyTo(BSTR* bstrRetReplyTo) {
    return Get(Getter::ReplyTo, bstrRetReplyTo);
}
STDMETHODIMP KVReadMailObject::GetEmailSentDate(BSTR* bstrSentDate) {
    return Get(Getter::SentDate, bstrSentDate);
}
STDMETHODIMP KVReadMailObject::GetEmailSubject(BSTR* bstrRetSubject) {
    return Get(Getter::Subject, bstrRetSubject);
}
STDMETHODIMP KVReadMailObject::GetEmailBody(BSTR* bstrRetBody) {
    return Get(Getter::Body, bstrRetBody);
}
STDMETHODIMP KVReadMailObject::GetEmailAttachmentNames(BSTR* bstrRetAttachNames) {
    return Get(Getter::AttachmentNames, bstrRetAttachNames);
}
STDMETHODIMP KVReadMailObject::GetDebugMsg(BSTR* bstrRetDbgMsg) {
    return Get(Getter::DebugMsg, bstrRetDbgMsg);
}

} // namespace kvmailbridge
