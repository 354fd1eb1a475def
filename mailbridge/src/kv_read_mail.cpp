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

constexpr JavaObjectTexts kBindTexts = {
    .className = kReadMailClassName,
    .attachFailed = kReadAttachFailed,
    .attachPending = {{kReadAttachFailed, kReadAttachException}, nullptr},
    .findClassPending = {{kReadFindClassException, nullptr}, kReadClassNotFound},
    .classNotFound = kReadClassNotFound,
    .makePending = {{kReadCreateException, nullptr}, nullptr},
    .noObject = kReadNoObject,
};

// The object comes of the constructor without arguments.
jobject MakeWithConstructor(JNIEnv* env, jclass cls) {
    jmethodID constructor = env->GetMethodID(cls, kConstructorName, kConstructorSignature);
    if (!constructor || env->ExceptionCheck())
        return nullptr;
    return env->NewObject(cls, constructor);
}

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

    BindJavaObject(vm, kBindTexts, MakeWithConstructor, &attachment_, &java_);
}

KVReadMailObject::~KVReadMailObject() {
    DeleteJavaRefs(attachment_, java_);
    if (attachment_.Release() == ThreadAttachment::Detached::Failed)
        BridgeMessages::Append(kReadDetachFailed);
}

bool KVReadMailObject::BeginCall() const {
    if (!JavaVmHost::Vm() || !java_.obj)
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

    jmethodID method = java_.env->GetMethodID(java_.cls, kReadMailMethod, kReadMailSignature);
    const bool lookupFailed = ExceptionPending(java_.env);
    if (lookupFailed) {
        ClearException(java_.env);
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
    const bool allMade = MakeJavaStrings(java_.env, inputs, kReadMailInputs, strings);
    const bool stringsFailed = ExceptionPending(java_.env);
    if (stringsFailed) {
        ClearException(java_.env);
        BridgeMessages::Append(kReadNewStringException);
    }
    if (!allMade || stringsFailed) {
        BridgeMessages::Append(kReadMemoryFailed);
        return HandOut(result, bstrRetVal);
    }

    LocalRef<jobject> answer(java_.env, java_.env->CallObjectMethod(
                                            java_.obj, method, strings[0].get(), strings[1].get(),
                                            strings[2].get(), strings[3].get(), strings[4].get(),
                                            strings[5].get(), JavaFlag(boolSaveAttachments),
                                            JavaFlag(boolSaveRawEmail), JavaFlag(boolDeleteEmail),
                                            JavaFlag(boolDebug)));
    if (ExceptionPending(java_.env)) {
        DescribeAndClear(java_.env);
        BridgeMessages::Append(kReadCallException);
        BridgeMessages::Append(kReadMailFailed);
        return HandOut(result, bstrRetVal);
    }
    if (!answer) {
        BridgeMessages::Append(kReadMailFailed);
        return HandOut(result, bstrRetVal);
    }
    AppendJavaText(java_.env, static_cast<jstring>(answer.get()), &result);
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

    jmethodID method =
        java_.env->GetMethodID(java_.cls, kGetMailCountMethod, kGetMailCountSignature);
    const bool lookupFailed = ExceptionPending(java_.env);
    if (lookupFailed) {
        ClearException(java_.env);
        BridgeMessages::Append(kReadGetMethodException);
    }
    if (!method || lookupFailed) {
        BridgeMessages::Append(kMailCountNotFound);
        return S_OK;
    }

    const BSTR inputs[kMailCountInputs] = {bstrServerType, bstrServerName, bstrUserName,
                                           bstrUserPassword};
    LocalRef<jstring> strings[kMailCountInputs];
    if (!MakeJavaStrings(java_.env, inputs, kMailCountInputs, strings)) {
        BridgeMessages::Append(kReadMemoryFailed);
        if (java_.env->ExceptionCheck())
            ClearException(java_.env);
    }

    const jint count =
        java_.env->CallIntMethod(java_.obj, method, strings[0].get(), strings[1].get(),
                                 strings[2].get(), strings[3].get(), JavaFlag(boolDebug));
    if (ExceptionPending(java_.env)) {
        DescribeAndClear(java_.env);
        BridgeMessages::Append(kMailCountException);
        return S_OK;
    }
    *intRetMailCount = count;
    return S_OK;
}

void KVReadMailObject::CallGetter(Getter getter, std::u16string* result) {
    const GetterTexts& texts = TextsOf(getter);
    jmethodID method = java_.env->GetMethodID(java_.cls, texts.method, kGetterSignature);
    const bool lookupFailed = ExceptionPending(java_.env);
    if (lookupFailed) {
        DescribeAndClear(java_.env);
        BridgeMessages::Append(kReadGetMethodException);
    }
    if (!method || lookupFailed) {
        BridgeMessages::Append(texts.notFound);
        return;
    }

    LocalRef<jobject> answer(java_.env, java_.env->CallObjectMethod(java_.obj, method));
    if (ExceptionPending(java_.env)) {
        DescribeAndClear(java_.env);
        BridgeMessages::Append(texts.exception);
        BridgeMessages::Append(texts.failed);
        return;
    }
    if (!answer) {
        BridgeMessages::Append(texts.failed);
        return;
    }
    AppendJavaText(java_.env, static_cast<jstring>(answer.get()), result);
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
