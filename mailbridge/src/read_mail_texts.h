// The texts of KVReadMail, and the Java class and methods it calls. The nine
// getters share one algorithm and differ in their Java method and their three
// texts, listed once in kGetterTexts.
#pragma once

namespace kvmailbridge {

inline constexpr const char* kReadMailClassName = "KVReadMail";
inline constexpr const char* kConstructorName = "<init>";
inline constexpr const char* kConstructorSignature = "()V";
inline constexpr const char* kReadMailMethod = "ReadMail";
inline constexpr const char* kReadMailSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;Ljava/lang/String;ZZZZ)Ljava/lang/String;";
inline constexpr const char* kGetMailCountMethod = "GetMailCount";
inline constexpr const char* kGetMailCountSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)I";
inline constexpr const char* kGetterSignature = "()Ljava/lang/String;";

inline constexpr const char* kReadVmFailed = "Unable To Create JVM; ";
inline constexpr const char* kReadAttachFailed = "Attach Method To JVM Failed; ";
inline constexpr const char* kReadAttachException =
    "JNIException Occurred in Attaching Current Thread; ";
inline constexpr const char* kReadFindClassException =
    "JNIException Occurred in Finding Class KVReadMail; ";
inline constexpr const char* kReadClassNotFound = "KVReadMail.class Not Found; ";
inline constexpr const char* kReadCreateException =
    "JNIException Occurred in Creating Java object KVReadMail; ";
inline constexpr const char* kReadNoObject = "KVReadMail Java Object is NOT created; ";
inline constexpr const char* kReadDetachFailed = "Detach Method From JVM Failed; ";

inline constexpr const char* kReadGetMethodException = "JNIException Occurred in GetMethodID; ";
inline constexpr const char* kReadMailNotFound = "KVReadMail.ReadMail Not Found; ";
inline constexpr const char* kReadNewStringException = "JNIException Occurred in NewString(); ";
inline constexpr const char* kReadMemoryFailed = "Memory Allocation Failed; ";
inline constexpr const char* kReadCallException =
    "JNIException Occurred while calling Java method; ";
inline constexpr const char* kReadMailFailed = "ReadMail Java Method Execution Failed; ";
inline constexpr const char* kMailCountNotFound = "KVReadMail.GetMailCount Not Found; ";
inline constexpr const char* kMailCountException =
    "JNIException Occurred in executing GetMailCount method; ";

struct GetterTexts {
    const char* method;
    const char* notFound;
    const char* failed;
    const char* exception;
};

enum class Getter {
    ErrorMsg,
    FromAddress,
    FromLabel,
    ReplyTo,
    SentDate,
    Subject,
    Body,
    AttachmentNames,
    DebugMsg
};

inline constexpr GetterTexts kGetterTexts[] = {
    {"GetErrorMsg", "KVReadMail.GetErrorMsg Not Found; ", "Java GetErrorMsg Method Failed; ",
     "JNIException Occurred in executing GetErrorMsg Method; "},
    {"GetEmailFromAddress", "KVReadMail.GetEmailFromAddress Not Found; ",
     "Java GetEmailFromAddress Method Failed; ",
     "JNIException Occurred in executing GetEmailFromAddress Method; "},
    {"GetEmailFromLabel", "KVReadMail.GetEmailFromLabel Not Found; ",
     "Java GetEmailFromLabel Method Failed; ",
     "JNIException Occurred in GetEmailFromLabel method; "},
    {"GetEmailReplyTo", "KVReadMail.GetEmailReplyTo Not Found; ",
     "Java GetEmailReplyTo Method Failed; ",
     "JNIException Occurred in executing GetEmailReplyTo method; "},
    {"GetEmailSentDate", "KVReadMail.GetEmailSentDate Not Found; ",
     "Java GetEmailSentDate Method Failed; ",
     "JNIException Occurred in executing GetEmailSentDate method; "},
    {"GetEmailSubject", "KVReadMail.GetEmailSubject Not Found; ",
     "Java GetEmailSubject Method Failed; ",
     "JNIException Occurred in executing GetEmailSubject method; "},
    {"GetEmailBody", "KVReadMail.GetEmailBody Not Found; ", "Java GetEmailBody Method Failed; ",
     "JNIException Occurred in executing GetEmailBody method; "},
    {"GetEmailAttachmentNames", "KVReadMail.GetEmailAttachmentNames Not Found; ",
     "Java GetEmailAttachmentNames Method Failed; ",
     "JNIException Occurred in executing GetEmailAttachmentNames method; "},
    {"GetDebugMsg", "KVReadMail.GetDebugMsg Not Found; ", "Java GetDebugMsg Method Failed; ",
     "JNIException Occurred in executing GetDebugMsg method; "},
};

inline constexpr const GetterTexts& TextsOf(Getter getter) {
    return kGetterTexts[static_cast<int>(getter)];
}

} // namespace kvmailbridge
