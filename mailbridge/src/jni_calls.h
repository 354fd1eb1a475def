// The conventions of every JNI call of the bridge: checking for a pending
// Java exception, describing and clearing it, making Java strings from
// automation strings and taking the text of Java strings, and local
// references that are deleted when a call is done with them.
#pragma once

#include <jni.h>
#include <wtypes.h>

#include <string>
#include <utility>

namespace kvmailbridge {

// A local reference of the calling thread, deleted when it goes.
template <class T> class LocalRef {
  public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() { reset(); }
    LocalRef(LocalRef&& other) noexcept
        : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void reset() {
        if (ref_)
            env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

  private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

// Check for an exception: whether one is pending (ExceptionOccurred).
bool ExceptionPending(JNIEnv* env);
// Describe and clear: print the pending exception to the error output, then
// clear it.
void DescribeAndClear(JNIEnv* env);
// Clear it without describing it.
void ClearException(JNIEnv* env);

// Make a Java string: NewString over the automation string up to its first
// NUL (a null string is empty). Null when it was not made.
LocalRef<jstring> MakeJavaString(JNIEnv* env, BSTR text);
// Makes one Java string of each input in order into `out`; after the first
// that is not made, or that leaves an exception pending, no further JNI call
// is made and the rest stay null. False when any is null.
bool MakeJavaStrings(JNIEnv* env, const BSTR* inputs, size_t count, LocalRef<jstring>* out);
// Take the text of a Java string: its characters up to the first NUL,
// appended to `result`.
void AppendJavaText(JNIEnv* env, jstring text, std::u16string* result);

// A method's result handed to the caller as a new automation string.
HRESULT HandOut(const std::u16string& result, BSTR* out);

} // namespace kvmailbridge
