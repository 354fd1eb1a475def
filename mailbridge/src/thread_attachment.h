// The attach rule: a thread is attached to the VM with its first mail object
// and stays attached while any mail object whose attach on it succeeded is
// alive; the release of the last one detaches it. A count per thread tells
// which release is the last.
#pragma once

#include <jni.h>

namespace kvmailbridge {

// An attach made by one mail object; it belongs to the creating thread.
class ThreadAttachment {
  public:
    ThreadAttachment() = default;
    ThreadAttachment(const ThreadAttachment&) = delete;
    ThreadAttachment& operator=(const ThreadAttachment&) = delete;

    // AttachCurrentThread without thread arguments; false when it reports an
    // error. On success the environment is in *env and the thread counts this
    // object.
    bool Attach(JavaVM* vm, JNIEnv** env);
    bool attached() const { return vm_ != nullptr; }

    enum class Detached { NotLast, Succeeded, Failed };
    // Drops this object from the thread's count; the last one detaches the
    // thread. Nothing happens when the attach did not succeed.
    Detached Release();

  private:
    JavaVM* vm_ = nullptr;
};

} // namespace kvmailbridge
