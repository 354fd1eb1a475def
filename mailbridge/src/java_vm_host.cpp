// JavaVmHost::Start: the class path from the product key, CLASSPATH or ".";
// the runtime library from the Java runtime's registry keys; then the VM
// that the library already runs, or a new one with our options.
#include "java_vm_host.h"

#include <libloaderapi.h>
#include <winreg.h>

#include <kvwin/reg_key.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "bridge_messages.h"
#include "host_texts.h"
#include "registry_text.h"

namespace kvmailbridge {

namespace {

constexpr DWORD kClassPathBufferSize = 1024;
constexpr DWORD kVersionBufferSize = 50;
constexpr DWORD kRuntimeLibBufferSize = 512;
constexpr jsize kMaxVmsAsked = 10;

using GetCreatedJavaVMsFunction = jint(JNICALL*)(JavaVM**, jsize, jsize*);
using CreateJavaVMFunction = jint(JNICALL*)(JavaVM**, void**, void*);

std::atomic<JavaVM*> theVm{nullptr};

std::mutex& StartLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::string ClassPath() {
    kvwin::RegKey product;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, product.out()) ==
        ERROR_SUCCESS) {
        if (std::optional<std::string> value =
                ReadTextValue(product.get(), kClassPathValue, kClassPathBufferSize))
            return *value;
    }
    if (const char* variable = std::getenv(kClassPathVariable))
        return variable;
    return kDefaultClassPath;
}

// Creates the VM with our options; its thread's environment is not kept.
jint CreateVm(CreateJavaVMFunction create, const std::string& classPath, JavaVM** vm) {
    std::string classPathOption = std::string(kClassPathOptionPrefix) + classPath;
    JavaVMOption options[3] = {};
    options[0].optionString = const_cast<char*>(kCompilerOption);
    options[1].optionString = classPathOption.data();
    options[2].optionString = const_cast<char*>(kVerboseJniOption);
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_1_2;
    args.nOptions = 3;
    args.options = options;
    args.ignoreUnrecognized = JNI_TRUE;
    JNIEnv* env = nullptr;
    return create(vm, reinterpret_cast<void**>(&env), &args);
}

int StartLocked() {
    const std::string classPath = ClassPath();

    kvwin::RegKey runtime;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kJavaRuntimeKey, 0, KEY_READ, runtime.out()) !=
        ERROR_SUCCESS) {
        BridgeMessages::Append(kNoJavaRuntime);
        return -1;
    }
    const std::optional<std::string> version =
        ReadTextValue(runtime.get(), kCurrentVersionValue, kVersionBufferSize);
    BridgeMessages::Append(version.value_or("") + kTextSeparator);
    if (!version)
        return -1;

    kvwin::RegKey versionKey;
    if (RegOpenKeyExA(runtime.get(), version->c_str(), 0, KEY_READ, versionKey.out()) !=
        ERROR_SUCCESS)
        return -1;
    const std::optional<std::string> libraryPath =
        ReadTextValue(versionKey.get(), kRuntimeLibValue, kRuntimeLibBufferSize);
    BridgeMessages::Append(libraryPath.value_or("") + kTextSeparator);
    if (!libraryPath) {
        BridgeMessages::Append(kNoRuntimeLib);
        return -1;
    }

    // Once a VM is had, the library stays loaded for the life of the process.
    HMODULE library = LoadLibraryA(libraryPath->c_str());
    if (!library) {
        BridgeMessages::Append(kLoadFailed);
        return -1;
    }
    auto getCreated =
        reinterpret_cast<GetCreatedJavaVMsFunction>(GetProcAddress(library, kGetCreatedVmsExport));
    if (!getCreated) {
        FreeLibrary(library);
        BridgeMessages::Append(kNoGetCreatedVms);
        return -1;
    }
    JavaVM* vms[kMaxVmsAsked] = {};
    jsize count = 0;
    if (getCreated(vms, kMaxVmsAsked, &count) != JNI_OK || count < 0) {
        BridgeMessages::Append(kGetCreatedVmsFailed);
        return -1;
    }
    if (count == 0) {
        auto create =
            reinterpret_cast<CreateJavaVMFunction>(GetProcAddress(library, kCreateVmExport));
        if (!create) {
            FreeLibrary(library);
            BridgeMessages::Append(kNoCreateVm);
            return -1;
        }
        JavaVM* created = nullptr;
        if (CreateVm(create, classPath, &created) != JNI_OK || !created) {
            BridgeMessages::Append(kCreateVmFailed);
            return -1;
        }
        theVm.store(created);
        BridgeMessages::Replace(kCreateVmSucceeded);
        return 1;
    }
    if (count == 1) {
        if (!vms[0]) {
            BridgeMessages::Append(kExistingVmNull);
            return -1;
        }
        theVm.store(vms[0]);
        return 1;
    }
    BridgeMessages::Append(kSeveralVms);
    return -1;
}

} // namespace

namespace JavaVmHost {

JavaVM* Vm() {
    return theVm.load();
}

int Start() {
    return StartLocked();
}

VmAcquired Acquire() {
    std::lock_guard<std::mutex> hold(StartLock());
    if (theVm.load())
        return VmAcquired::Existed;
    return Start() == 1 ? VmAcquired::Started : VmAcquired::Failed;
}

} // namespace JavaVmHost

} // namespace kvmailbridge
