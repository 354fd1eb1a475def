// The texts of KVSendMail, and the Java class and method it calls.
#pragma once

namespace kvmailbridge {

inline constexpr const char* kSendMailClassName = "KVSendMail";
inline constexpr const char* kSendMailMethod = "SendMail";
inline constexpr const char* kSendMailSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;)Ljava/lang/String;";

inline constexpr const char* kSendVmExists = "JVM Exists; ";
inline constexpr const char* kSendVmCreated = "Created JVM; ";
inline constexpr const char* kSendVmFailed = "Create JVM Failed; ";
inline constexpr const char* kSendAttachException =
    "JNIException Occurred in AttachCurrentThread ; ";
inline constexpr const char* kSendAttachFailed = "Attach Method To JVM Failed; ";
inline constexpr const char* kSendFindClassException = "JNIException Occurred in FindClass;";
inline constexpr const char* kSendClassNotFound = "KVSendMail.class Not Found; ";
inline constexpr const char* kSendAllocException = "JNIException Occurred in AllocObject;";
inline constexpr const char* kSendNoObject = "KVSendMail object cannot be instantiated; ";
inline constexpr const char* kSendNoVm = "JVM is NULL";
inline constexpr const char* kSendNoJavaObject = "Unable to instantiate JNI Java object; ";
inline constexpr const char* kSendGetMethodException =
    "JNIException Occurred in GetMethodID method; ";
inline constexpr const char* kSendMethodNotFound = "KVSendMail.SendMail Not Found; ";
inline constexpr const char* kSendNewStringException =
    "JNIException Occurred in NewString method; ";
inline constexpr const char* kSendMemoryFailed = "Memory Allocation Failed; ";
inline constexpr const char* kSendCallException = "JNIException Occurred in CallObjectMethod; ";

} // namespace kvmailbridge
