// Test support for KVEmailBridge end to end: a fresh machine store with the
// module registered, the Java runtime keys and the class path set as a test
// needs them, and scripts run by kvwin script, each in a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "machine_fixture.h"
#include "run_tool.h"

namespace kvmailbridge::test {

inline constexpr const char* kRuntimeKey = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
inline constexpr const char* kProductKey = "SOFTWARE\\Dalvorn\\Korvane\\5";

inline std::string Fixtures(const std::string& variant) {
    return std::string(JAVA_FIXTURES) + "/" + variant;
}

class BridgeTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        const ToolRun run = test::RunTool({KVWIN_EXE, "regsvr", KVEMAILBRIDGE_MODULE});
        ASSERT_EQ(run.status, 0) << run.err;
        environment_.variables["CLASSPATH"] = std::nullopt;
        environment_.variables["JAVA_TOOL_OPTIONS"] = std::nullopt;
        environment_.variables["KV_FAKE_JVM"] = std::nullopt;
    }

    // The runtime keys naming version "17" and its library.
    static void SetRuntime(const std::string& library) {
        ASSERT_EQ(kvwin::test::SetMachineString(kRuntimeKey, "CurrentVersion", "17"), 0);
        ASSERT_EQ(kvwin::test::SetMachineString((std::string(kRuntimeKey) + "\\17").c_str(),
                                                "RuntimeLib", library),
                  0);
    }
    static void SetRealRuntime() { SetRuntime(REAL_LIBJVM); }
    static void SetClassPath(const std::string& classPath) {
        ASSERT_EQ(kvwin::test::SetMachineString(kProductKey, "JNIClassPath", classPath), 0);
    }

    ToolEnvironment& environment() { return environment_; }

    ToolRun Run(const std::string& script) {
        const std::string path = root() + "/bridge.vbs";
        std::ofstream(path, std::ios::binary) << script;
        return test::RunTool({KVWIN_EXE, "script", path}, environment_);
    }

  private:
    ToolEnvironment environment_;
};

// A SendMail call with the same text in all thirteen places.
inline std::string SendAll(const std::string& object, const std::string& text) {
    std::string call = object + ".SendMail(";
    for (int i = 0; i < 13; ++i)
        call += (i ? ", " : "") + text;
    return call + ")";
}

} // namespace kvmailbridge::test
