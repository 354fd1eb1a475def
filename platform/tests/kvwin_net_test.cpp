// kvwin net and the account part of kvwin machine init, run as programs
// against the test's machine store.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "machine_fixture.h"

namespace {

using kvwin::test::MachineTest;

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs kvwin with the words (a shell command line) and standard input;
// standard error joins the output.
ToolRun Kvwin(const std::string& words, const std::string& input = "") {
    std::string command = "printf '%s' '" + input + "' | " KVWIN_EXE " " + words + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(MachineTest, MachineInitSeedsGroupsAndTimeZones) {
    ASSERT_EQ(Kvwin("machine init").status, 0);
    ToolRun groups = Kvwin("net localgroup");
    EXPECT_EQ(groups.status, 0);
    EXPECT_TRUE(Has(groups.out, "Administrators\tS-1-5-32-544\t"));
    EXPECT_TRUE(Has(groups.out, "Users\tS-1-5-32-545\t"));
    EXPECT_TRUE(Has(groups.out, "Guests\tS-1-5-32-546\t"));
    auto std = kvwin::test::ReadMachineValue(
        "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\Tokyo Standard Time", "Std");
    EXPECT_EQ(std.err, ERROR_SUCCESS);
    EXPECT_EQ(std.data, std::string("Tokyo Standard Time\0", 20));
    // A changed name stays unless --force.
    ASSERT_EQ(Kvwin("net localgroup Guests /rename:Gäste").status, 0);
    ASSERT_EQ(kvwin::test::SetMachineString(
                  "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC", "Std", "x"),
              ERROR_SUCCESS);
    ASSERT_EQ(Kvwin("machine init").status, 0);
    EXPECT_TRUE(Has(Kvwin("net localgroup").out, "Gäste\tS-1-5-32-546"));
    EXPECT_EQ(kvwin::test::ReadMachineValue(
                  "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC", "Std")
                  .data,
              std::string("x\0", 2));
    ASSERT_EQ(Kvwin("machine init --force").status, 0);
    EXPECT_EQ(kvwin::test::ReadMachineValue(
                  "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\UTC", "Std")
                  .data,
              std::string("UTC\0", 4));
}

TEST_F(MachineTest, NetListsAndChangesUsersGroupsAndRights) {
    ASSERT_EQ(Kvwin("machine init").status, 0);
    ToolRun add = Kvwin("net user alice '*' /add /comment:Operator", "S3cret-pw\n");
    ASSERT_EQ(add.status, 0) << add.out;
    ToolRun users = Kvwin("net user");
    EXPECT_TRUE(Has(users.out, "alice\tS-1-5-21-")) << users.out;
    EXPECT_TRUE(Has(users.out, "\t0x00001\tOperator"));
    EXPECT_FALSE(Has(users.out, "S3cret-pw"));
    EXPECT_EQ(Kvwin("net user alice x /add").status, 1);
    ASSERT_EQ(Kvwin("net localgroup Administrators alice /add").status, 0);
    EXPECT_TRUE(Has(Kvwin("net localgroup").out, "Administrators\tS-1-5-32-544\talice\n"));
    ToolRun twice = Kvwin("net localgroup Administrators alice /add");
    EXPECT_EQ(twice.status, 1);
    EXPECT_TRUE(Has(twice.out, "(1378)"));
    ASSERT_EQ(Kvwin("net rights alice SeServiceLogonRight /add").status, 0);
    ASSERT_EQ(Kvwin("net rights alice SeBatchLogonRight /add").status, 0);
    EXPECT_EQ(Kvwin("net rights alice").out, "SeServiceLogonRight\nSeBatchLogonRight\n");
    ASSERT_EQ(Kvwin("net rights alice SeServiceLogonRight /delete").status, 0);
    EXPECT_EQ(Kvwin("net rights alice").out, "SeBatchLogonRight\n");
    EXPECT_TRUE(Has(Kvwin("net rights alice SeFlyPrivilege /add").out, "(1313)"));
    EXPECT_TRUE(Has(Kvwin("net rights bob").out, "(1332)"));
    ASSERT_EQ(Kvwin("net localgroup Administrators alice /delete").status, 0);
    ASSERT_EQ(Kvwin("net user alice /delete").status, 0);
    EXPECT_FALSE(Has(Kvwin("net user").out, "alice"));
    EXPECT_TRUE(Has(Kvwin("net user alice /delete").out, "(2221)"));
    EXPECT_EQ(Kvwin("net frobnicate").status, 1);
}

} // namespace
