// kvwin regsvr, run as a program against the test's machine store: it
// registers and unregisters the probe component, and reports modules that
// cannot be loaded, lack the entry point or fail.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include <kvtest/tool_run.h>

#include "com_fixture.h"

namespace {

using kvtest::ToolRun;
using kvwin::test::ClassesKeyExists;
using kvwin::test::MachineTest;

class Regsvr : public MachineTest {
  protected:
    // Runs kvwin in the folder `dir` when one is given.
    static ToolRun Kvwin(std::vector<std::string> args, const std::string& dir = "") {
        args.insert(args.begin(), KVWIN_EXE);
        kvtest::ToolEnvironment environment;
        environment.workDir = dir;
        return kvtest::RunTool(args, environment);
    }
};

const std::string kProbeKey = std::string("CLSID\\") + kProbeClsidText + "\\InprocServer32";

TEST_F(Regsvr, RegistersAndUnregistersAComponent) {
    const std::string module = KVWIN_TEST_PROBE;
    ToolRun run = Kvwin({"regsvr", module});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "DllRegisterServer in " + module + " succeeded.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(ClassesKeyExists(kProbeKey));
    EXPECT_TRUE(ClassesKeyExists("KvTest.Probe\\CurVer"));

    run = Kvwin({"regsvr", "/u", module});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "DllUnregisterServer in " + module + " succeeded.\n");
    EXPECT_FALSE(ClassesKeyExists(std::string("CLSID\\") + kProbeClsidText));
    EXPECT_FALSE(ClassesKeyExists("KvTest.Probe"));
    EXPECT_TRUE(ClassesKeyExists("CLSID"));
}

TEST_F(Regsvr, BareFileNameIsAFileOfTheCurrentFolder) {
    const std::string path = KVWIN_TEST_PROBE;
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string name = path.substr(path.rfind('/') + 1);
    const ToolRun run = Kvwin({"regsvr", name}, folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "DllRegisterServer in " + name + " succeeded.\n");
    EXPECT_TRUE(ClassesKeyExists(kProbeKey));
}

TEST_F(Regsvr, FailuresExitWithAMessage) {
    const std::string missing = root() + "/missing.so";
    const std::string noExport = KVWIN_TEST_NO_EXPORT;
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string message; // the start of standard error
    } cases[] = {
        {"no module", {"regsvr"}, "ERROR: regsvr needs the path of a module"},
        {"two modules", {"regsvr", noExport, noExport}, "ERROR: regsvr takes [/u]"},
        {"unknown switch", {"regsvr", "/x", noExport}, "ERROR: regsvr takes [/u]"},
        {"missing module",
         {"regsvr", missing},
         "ERROR: The module \"" + missing + "\" failed to load: "},
        {"no registration entry",
         {"regsvr", noExport},
         "ERROR: The module \"" + noExport +
             "\" was loaded but the entry point DllRegisterServer was not found."},
        {"no unregistration entry",
         {"regsvr", "/U", noExport},
         "ERROR: The module \"" + noExport +
             "\" was loaded but the entry point DllUnregisterServer was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun run = Kvwin(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.substr(0, c.message.size()), c.message);
    }
}

TEST_F(Regsvr, FailingRegistrationReportsItsHresult) {
    kvwin::test::SetClassesString("Existing", "", "x");
    ASSERT_EQ(chmod(store().c_str(), 0555), 0);
    const std::string module = KVWIN_TEST_PROBE;
    const ToolRun run = Kvwin({"regsvr", module});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ERROR: DllRegisterServer in " + module + " failed: 0x80070005\n");
    EXPECT_FALSE(ClassesKeyExists(kProbeKey));
}

} // namespace
