// A stand-in Java runtime library for the failures that a real VM cannot
// show. Built three ways: with JNI_GetCreatedJavaVMs alone (its answer chosen
// by KV_FAKE_JVM: "two" VMs, "fail", one "null" VM, one VM that refuses to
// "attach", or none), with JNI_GetCreatedJavaVMs reporting none and a
// JNI_CreateJavaVM that fails (FAKE_RUNTIME_CREATE), or with neither export
// (FAKE_RUNTIME_BARE).
#include <jni.h>

#include <cstdlib>
#include <cstring>

#if !defined(FAKE_RUNTIME_BARE) && !defined(FAKE_RUNTIME_CREATE)
namespace {

jint JNICALL RefuseAttach(JavaVM*, void** env, void*) {
    *env = nullptr;
    return JNI_ERR;
}
jint JNICALL RefuseDetach(JavaVM*) {
    return JNI_ERR;
}

JNIInvokeInterface_ refusingInterface = [] {
    JNIInvokeInterface_ table{};
    table.AttachCurrentThread = RefuseAttach;
    table.DetachCurrentThread = RefuseDetach;
    return table;
}();
JavaVM refusingVm = {&refusingInterface};
JavaVM otherVm = {&refusingInterface};

bool ModeIs(const char* mode) {
    const char* chosen = std::getenv("KV_FAKE_JVM");
    return chosen && std::strcmp(chosen, mode) == 0;
}

} // namespace
#endif

#ifndef FAKE_RUNTIME_BARE
extern "C" JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM** vms, jsize size, jsize* count) {
    *count = 0;
#ifndef FAKE_RUNTIME_CREATE
    if (ModeIs("fail"))
        return JNI_ERR;
    if (ModeIs("two") && size >= 2) {
        vms[0] = &refusingVm;
        vms[1] = &otherVm;
        *count = 2;
    } else if (ModeIs("null") && size >= 1) {
        vms[0] = nullptr;
        *count = 1;
    } else if (ModeIs("attach") && size >= 1) {
        vms[0] = &refusingVm;
        *count = 1;
    }
#endif
    return JNI_OK;
}
#endif

#ifdef FAKE_RUNTIME_CREATE
extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    *vm = nullptr;
    return JNI_ENOMEM;
}
#endif

#ifdef FAKE_RUNTIME_BARE
extern "C" JNIEXPORT int KVFakeRuntimeHasNoInvocationInterface() {
    return 1;
}
#endif
