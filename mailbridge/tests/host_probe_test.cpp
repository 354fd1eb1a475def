// Scenarios run by mailbridge_probe, a host program of our own: the attach
// rule across threads (seen from Java as the number of attached threads), a
// VM that the host made before the first mail object, and null strings.
#include <gtest/gtest.h>

#include <string>

#include "bridge_fixture.h"

namespace kvmailbridge {
namespace {

using test::BridgeTest;
using test::Fixtures;

TEST_F(BridgeTest, EachThreadStaysAttachedWhileItHasALiveObject) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run = test::RunTool({MAILBRIDGE_PROBE, "threads"}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "main: attached=1\n"
                       "a has one: attached=2\n"
                       "a has two, b one: attached=3\n"
                       "a has one left: attached=3\n"
                       "a's other: attached=3\n"
                       "a has none: attached=2\n"
                       "b has none: attached=1\n"
                       "concurrent calls wrong: 0\n"
                       "after the threads: attached=1\n");
}

TEST_F(BridgeTest, AVmOfTheHostIsJoinedWithItsOwnClassPath) {
    SetRealRuntime();
    SetClassPath(root()); // not used: the host's VM has its own
    const test::ToolRun run = test::RunTool(
        {MAILBRIDGE_PROBE, "joined", REAL_LIBJVM, Fixtures("ctorthrows")}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("17; ") + REAL_LIBJVM +
                           "; JNIException Occurred in Creating Java object KVReadMail; "
                           "KVReadMail Java Object is NOT created; \n"
                           "sent without construction, ready=null\n"
                           "\n");
}

TEST_F(BridgeTest, NullStringsReachJavaAsEmptyStrings) {
    SetRealRuntime();
    SetClassPath(Fixtures("good"));
    const test::ToolRun run = test::RunTool({MAILBRIDGE_PROBE, "nulls"}, environment());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "call 1:[]0[]0[]0[]0[]0[]0[]0[]0[]0[]0[]0[]0[]0\n"
                       "read []0[]0[]0[]0[]0[]0 true/false false/true true/false false/true\n"
                       "7 GetErrorMsg count [][7][][] false/true\n");
}

} // namespace
} // namespace kvmailbridge
