// Runs a program of the build (kvwin, the probe) as the bridge's tests need
// it: a tool run of the test support library, made fit for a child that
// may host a Java VM, with the VM's log lines left out of its output.
#pragma once

#include <string>
#include <vector>

#include <kvtest/tool_run.h>

namespace kvmailbridge::test {

using kvtest::ToolEnvironment;
using kvtest::ToolRun;

// `args` starts with the program's path; `out` comes without the VM's log
// lines.
ToolRun RunTool(const std::vector<std::string>& args, const ToolEnvironment& environment = {});

// The lines that -verbose:jni makes the VM write to standard output
// ("[0.123s][debug][jni,resolve] ...") left out.
std::string WithoutVmLog(const std::string& out);

} // namespace kvmailbridge::test
