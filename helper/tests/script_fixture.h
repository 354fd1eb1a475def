// Test support for KVHelper driven as the web pages drive it: a fresh
// machine store, the module registered with `kvwin regsvr`, and pages
// written into the test's folder and run by `kvwin script`.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <kvtest/process.h>

#include "machine_fixture.h"

namespace kvhelper::test {

class HelperScriptTest : public kvwin::test::MachineTest {
  protected:
    void Register() {
        kvtest::ProcessResult reg = kvtest::RunProcess(
            kvtest::ProcessRequest{.argv = {KVWIN_EXE, "regsvr", KVHELPER_MODULE}});
        ASSERT_EQ(reg.exitStatus, 0) << reg.output << reg.errors;
    }

    // The file `name` of the test's folder, holding `text`.
    std::string WriteTestFile(const std::string& name, const std::string& text) {
        std::string path = root() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    kvtest::ProcessResult RunScript(const std::string& path) {
        return kvtest::RunProcess(kvtest::ProcessRequest{.argv = {KVWIN_EXE, "script", path},
                                                         .timeoutSeconds = scriptTimeoutSeconds_});
    }

    // How long a page may run before it is killed.
    int scriptTimeoutSeconds_ = kvtest::ProcessRequest{}.timeoutSeconds;
};

} // namespace kvhelper::test
