// The per-thread count of mail objects attached on the thread.
#include "thread_attachment.h"

namespace kvmailbridge {

namespace {
thread_local unsigned attachedObjects = 0;
} // namespace

bool ThreadAttachment::Attach(JavaVM* vm, JNIEnv** env) {
    *env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(env), nullptr) != JNI_OK) {
        *env = nullptr;
        return false;
    }
    vm_ = vm;
    ++attachedObjects;
    return true;
}

ThreadAttachment::Detached ThreadAttachment::Release() {
    if (!vm_)
        return Detached::NotLast;
    JavaVM* vm = vm_;
    vm_ = nullptr;
    if (--attachedObjects > 0)
        return Detached::NotLast;
    return vm->DetachCurrentThread() == JNI_OK ? Detached::Succeeded : Detached::Failed;
}

} // namespace kvmailbridge
