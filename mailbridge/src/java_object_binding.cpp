// Binding a mail object to its Java object, with the failing step's texts
// taken from the mail class.
#include "java_object_binding.h"

#include "bridge_messages.h"
#include "jni_calls.h"

namespace kvmailbridge {

namespace {

void AppendIfSet(const char* text) {
    if (text)
        BridgeMessages::Append(text);
}

void ReportPending(JNIEnv* env, const PendingTexts& texts) {
    for (const char* text : texts.before)
        AppendIfSet(text);
    DescribeAndClear(env);
    AppendIfSet(texts.after);
}

} // namespace

void BindJavaObject(JavaVM* vm, const JavaObjectTexts& texts, MakeJavaObject make,
                    ThreadAttachment* attachment, JavaObjectBinding* binding) {
    JNIEnv*& env = binding->env;
    if (!attachment->Attach(vm, &env)) {
        BridgeMessages::Append(texts.attachFailed);
        return;
    }
    if (ExceptionPending(env)) {
        ReportPending(env, texts.attachPending);
        return;
    }

    binding->cls = env->FindClass(texts.className);
    if (ExceptionPending(env)) {
        ReportPending(env, texts.findClassPending);
        return;
    }
    if (!binding->cls) {
        BridgeMessages::Append(texts.classNotFound);
        return;
    }

    binding->obj = make(env, binding->cls);
    const bool pending = ExceptionPending(env);
    if (binding->obj && !pending)
        return;
    if (binding->obj) {
        env->DeleteLocalRef(binding->obj);
        binding->obj = nullptr;
    }
    if (pending)
        ReportPending(env, texts.makePending);
    BridgeMessages::Append(texts.noObject);
}

void DeleteJavaRefs(const ThreadAttachment& attachment, const JavaObjectBinding& binding) {
    if (!binding.env || !attachment.attached())
        return;
    if (binding.obj)
        binding.env->DeleteLocalRef(binding.obj);
    if (binding.cls)
        binding.env->DeleteLocalRef(binding.cls);
}

} // namespace kvmailbridge
