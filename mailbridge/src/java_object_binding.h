// Binding a mail object to its Java object: attach the thread, find the Java
// class and make one object of it, each failing step appending the texts of
// the mail class that asked; and deleting the two local references again.
#pragma once

#include <jni.h>

#include "thread_attachment.h"

namespace kvmailbridge {

// What a failing step appends while a Java exception is pending: the texts
// before the exception is described and cleared, then the one after it.
// Null entries append nothing.
struct PendingTexts {
    const char* before[2];
    const char* after;
};

// One mail class's texts for the binding steps, and its Java class.
struct JavaObjectTexts {
    const char* className;
    const char* attachFailed;
    PendingTexts attachPending;
    PendingTexts findClassPending;
    const char* classNotFound;
    PendingTexts makePending;
    // Appended whenever no object came of the make step.
    const char* noObject;
};

// The Java object of one mail object, and what it was reached through.
struct JavaObjectBinding {
    JNIEnv* env = nullptr;
    jclass cls = nullptr;
    jobject obj = nullptr;
};

// Makes the Java object of a found class; null when it was not made.
using MakeJavaObject = jobject (*)(JNIEnv* env, jclass cls);

// Attaches this thread to `vm`, finds the class and makes its object. On a
// failing step the texts say what is appended and the later steps are not
// taken; an object made with an exception pending is deleted.
void BindJavaObject(JavaVM* vm, const JavaObjectTexts& texts, MakeJavaObject make,
                    ThreadAttachment* attachment, JavaObjectBinding* binding);

// Deletes the object's and the class's local references while the thread is
// still attached; the attachment itself is left to the caller.
void DeleteJavaRefs(const ThreadAttachment& attachment, const JavaObjectBinding& binding);

} // namespace kvmailbridge
