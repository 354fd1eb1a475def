// kvwin machine init records the installed Java runtime, so that the bridge
// works on a fresh machine; JAVA_HOME points it at another runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;
using test::SendAll;

std::string Value(const char* key, const char* name) {
    const kvwin::test::ReadResult read = kvwin::test::ReadMachineValue(key, name);
    if (read.err != ERROR_SUCCESS)
        return "<" + std::to_string(read.err) + ">";
    return read.data;
}

TEST_F(BridgeTest, AFreshMachineFindsTheInstalledRuntime) {
    environment().variables["JAVA_HOME"] = std::nullopt;
    test::ToolRun run = test::RunTool({KVWIN_EXE, "machine", "init"}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string home =
        std::filesystem::path(REAL_LIBJVM).parent_path().parent_path().parent_path().string();
    EXPECT_EQ(Value(test::kRuntimeKey, "CurrentVersion"), std::string("17") + '\0');
    const std::string versionKey = std::string(test::kRuntimeKey) + "\\17";
    EXPECT_EQ(Value(versionKey.c_str(), "RuntimeLib"), std::string(REAL_LIBJVM) + '\0');
    EXPECT_EQ(Value(versionKey.c_str(), "JavaHome"), home + '\0');

    SetClassPath(Fixtures("good"));
    run = Run("Set s = CreateObject(\"KVEmailBridge.KVSendMail\")\nWScript.Echo " +
              SendAll("s", "\"m\"") + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "call 1:[m]1[m]1[m]1[m]1[m]1[m]1[m]1[m]1[m]1[m]1[m]1[m]1[m]1\n");
}

TEST_F(BridgeTest, JavaHomeNamesAnotherRuntimeAndExistingValuesStay) {
    const std::string other = root() + "/other-jdk";
    std::filesystem::create_directories(other + "/lib/server");
    std::ofstream(other + "/lib/server/libjvm.so") << "not a library";
    std::ofstream(other + "/release") << "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"1.8.0_392\"\n";
    environment().variables["JAVA_HOME"] = other;
    test::ToolRun run = test::RunTool({KVWIN_EXE, "machine", "init"}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Value(test::kRuntimeKey, "CurrentVersion"), std::string("1.8") + '\0');
    const std::string versionKey = std::string(test::kRuntimeKey) + "\\1.8";
    EXPECT_EQ(Value(versionKey.c_str(), "RuntimeLib"), other + "/lib/server/libjvm.so" + '\0');

    // Without --force, a second init leaves the recorded runtime alone.
    environment().variables["JAVA_HOME"] = std::nullopt;
    run = test::RunTool({KVWIN_EXE, "machine", "init"}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Value(test::kRuntimeKey, "CurrentVersion"), std::string("1.8") + '\0');
    run = test::RunTool({KVWIN_EXE, "machine", "init", "--force"}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Value(test::kRuntimeKey, "CurrentVersion"), std::string("17") + '\0');
}

} // namespace
} // namespace kvmailbridge
