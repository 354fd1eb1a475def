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

constexpr JavaObjectTexts kBindTexts = {
    .className = kSendMailClassName,
    .attachFailed = kSendAttachFailed,
    .attachPending = {{kSendAttachException, nullptr}, kSendAttachFailed},
    .findClassPending = {{kSendFindClassException, nullptr}, kSendClassNotFound},
    .classNotFound = kSendClassNotFound,
    .makePending = {{kSendAllocException, nullptr}, nullptr},
    .noObject = kSendNoObject,
};

// The object is allocated without running a Java constructor.
jobject Allocate(JNIEnv* env, jclass cls) {
    return env->AllocObject(cls);
}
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

    BindJavaObject(vm, kBindTexts, Allocate, &attachment_, &java_);
}

KVSendMailObject::~KVSendMailObject() {
    DeleteJavaRefs(attachment_, java_);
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
    if (!java_.obj) {
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendNoJavaObject));
        return HandOut(result, bstrRetVal);
    }
    BridgeMessages::Clear();

    jmethodID method = java_.env->GetMethodID(java_.cls, kSendMailMethod, kSendMailSignature);
    const bool lookupFailed = ExceptionPending(java_.env);
    if (lookupFailed) {
        DescribeAndClear(java_.env);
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
    const bool allMade = MakeJavaStrings(java_.env, inputs, kSendMailInputs, strings);
    const bool stringsFailed = ExceptionPending(java_.env);
    if (stringsFailed) {
        DescribeAndClear(java_.env);
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendNewStringException));
    }
    if (!allMade || stringsFailed)
        result += WidenAnsi(kSendMemoryFailed);

    LocalRef<jobject> answer(java_.env, java_.env->CallObjectMethod(
                                            java_.obj, method, strings[0].get(), strings[1].get(),
                                            strings[2].get(), strings[3].get(), strings[4].get(),
                                            strings[5].get(), strings[6].get(), strings[7].get(),
                                            strings[8].get(), strings[9].get(), strings[10].get(),
                                            strings[11].get(), strings[12].get()));
    if (ExceptionPending(java_.env)) {
        DescribeAndClear(java_.env);
        result += WidenAnsi(BridgeMessages::ReplaceAndRead(kSendCallException));
    } else if (answer) {
        AppendJavaText(java_.env, static_cast<jstring>(answer.get()), &result);
    }
    return HandOut(result, bstrRetVal);
}

} // namespace kvmailbridge
