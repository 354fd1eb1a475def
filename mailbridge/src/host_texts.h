// The texts that JavaVmHost::Start leaves in BridgeMessages, and the names
// it reads from the registry and the runtime library.
#pragma once

namespace kvmailbridge {

inline constexpr const char* kProductKey = "SOFTWARE\\Dalvorn\\Korvane\\5";
inline constexpr const char* kClassPathValue = "JNIClassPath";
inline constexpr const char* kClassPathVariable = "CLASSPATH";
inline constexpr const char* kDefaultClassPath = ".";
inline constexpr const char* kJavaRuntimeKey = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
inline constexpr const char* kCurrentVersionValue = "CurrentVersion";
inline constexpr const char* kRuntimeLibValue = "RuntimeLib";
inline constexpr const char* kGetCreatedVmsExport = "JNI_GetCreatedJavaVMs";
inline constexpr const char* kCreateVmExport = "JNI_CreateJavaVM";

inline constexpr const char* kCompilerOption = "-Djava.compiler=NONE";
inline constexpr const char* kClassPathOptionPrefix = "-Djava.class.path=";
inline constexpr const char* kVerboseJniOption = "-verbose:jni";

inline constexpr const char* kNoJavaRuntime = "Unable To Find Sun JRE; ";
inline constexpr const char* kTextSeparator = "; ";
inline constexpr const char* kNoRuntimeLib = "Unable to Get jvm.dll path; ";
inline constexpr const char* kLoadFailed = "Load Jvm dll failed; ";
inline constexpr const char* kNoGetCreatedVms = "GetCreatedJavaVMs ProcAddress Failed; ";
inline constexpr const char* kGetCreatedVmsFailed = "GetCreatedJavaVMs Failed; ";
inline constexpr const char* kNoCreateVm = "CreateJavaVMProcAddress Failed; ";
inline constexpr const char* kCreateVmFailed = "CreateJavaVM Failed; ";
inline constexpr const char* kCreateVmSucceeded = "CreateJavaVM Success; ";
inline constexpr const char* kExistingVmNull = "Existing JavaVM is NULL; ";
inline constexpr const char* kSeveralVms = "More than one createdJavaVM; Restart IIS; ";

} // namespace kvmailbridge
