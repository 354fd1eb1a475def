// JavaVmHost: the one Java virtual machine of the process. Start finds the
// Java runtime through the registry, loads its library and joins the VM that
// exists or creates one; once set, the VM and its library stay for the life
// of the process. Every mail object's constructor goes through Acquire, which
// makes the test for a VM and the Start that follows under one lock.
#pragma once

#include <jni.h>

namespace kvmailbridge {

enum class VmAcquired { Existed, Started, Failed };

namespace JavaVmHost {

// The process's VM, or none.
JavaVM* Vm();
// 1 when the VM was set (created or joined), -1 when none could be had; its
// texts go to BridgeMessages.
int Start();
// Under the start lock: the VM that exists, or the outcome of Start.
VmAcquired Acquire();

} // namespace JavaVmHost

} // namespace kvmailbridge
