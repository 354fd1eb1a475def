// JNI helpers shared by both mail classes.
#include "jni_calls.h"

#include <oleauto.h>

#include <kvwin/wide_text.h>

namespace kvmailbridge {

bool ExceptionPending(JNIEnv* env) {
    jthrowable pending = env->ExceptionOccurred();
    if (!pending)
        return false;
    env->DeleteLocalRef(pending);
    return true;
}

void DescribeAndClear(JNIEnv* env) {
    env->ExceptionDescribe();
    env->ExceptionClear();
}

void ClearException(JNIEnv* env) {
    env->ExceptionClear();
}

LocalRef<jstring> MakeJavaString(JNIEnv* env, BSTR text) {
    // The text up to its first NUL, within the string's stored length.
    const jsize length = static_cast<jsize>(kvwin::WideLength(text, text ? SysStringLen(text) : 0));
    static constexpr jchar kEmpty[1] = {0};
    const jchar* chars = text ? reinterpret_cast<const jchar*>(text) : kEmpty;
    return LocalRef<jstring>(env, env->NewString(chars, length));
}

bool MakeJavaStrings(JNIEnv* env, const BSTR* inputs, size_t count, LocalRef<jstring>* out) {
    for (size_t i = 0; i < count; ++i) {
        out[i] = MakeJavaString(env, inputs[i]);
        if (!out[i] || env->ExceptionCheck())
            return false;
    }
    return true;
}

void AppendJavaText(JNIEnv* env, jstring text, std::u16string* result) {
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars)
        return;
    jsize end = 0;
    while (end < length && chars[end] != 0)
        ++end;
    result->append(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(end));
    env->ReleaseStringChars(text, chars);
}

HRESULT HandOut(const std::u16string& result, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(result.data(), static_cast<UINT>(result.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace kvmailbridge
