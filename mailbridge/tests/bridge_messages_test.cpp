// BridgeMessages in the test's own process (no VM needed): appends from
// several threads at once stay whole and within 1023 characters, and the
// buffer's capacity holds for appends and replacements.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bridge_messages.h"
#include "machine_fixture.h"

namespace kvmailbridge {
namespace {

TEST(BridgeMessagesTest, AppendsStopAtTheCapacityAndKeepTextsWhole) {
    BridgeMessages::Replace("start; ");
    const std::string text = "0123456789; "; // 12 characters
    for (int i = 0; i < 200; ++i)
        BridgeMessages::Append(text);
    const std::string content = BridgeMessages::Read();
    // 7 + 84 * 12 = 1015; one more would pass 1023.
    EXPECT_EQ(content.size(), 1015u);
    EXPECT_EQ(content.substr(0, 7), "start; ");
    for (size_t at = 7; at < content.size(); at += text.size())
        EXPECT_EQ(content.substr(at, text.size()), text) << at;
    BridgeMessages::Append("12345678");
    EXPECT_EQ(BridgeMessages::Read().size(), 1023u);
    BridgeMessages::Append("x");
    EXPECT_EQ(BridgeMessages::Read().size(), 1023u);

    EXPECT_EQ(BridgeMessages::ReplaceAndRead(std::string(2000, 'r')), std::string(1023, 'r'));
    BridgeMessages::Clear();
    EXPECT_EQ(BridgeMessages::AppendAndRead("JVM is NULL"), "JVM is NULL");
    EXPECT_EQ(BridgeMessages::AppendAndRead("JVM is NULL"), "JVM is NULLJVM is NULL");
}

TEST(BridgeMessagesTest, ConcurrentWritersNeverTearATextOrPassTheCapacity) {
    BridgeMessages::Clear();
    const std::vector<std::string> texts = {"Attach Method To JVM Failed; ",
                                            "KVReadMail.class Not Found; ", "JVM is NULL",
                                            "Memory Allocation Failed; "};
    std::vector<std::thread> writers;
    for (size_t t = 0; t < 8; ++t) {
        writers.emplace_back([&texts, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string& text = texts[(t + i) % texts.size()];
                if (i % 97 == 0)
                    BridgeMessages::Clear();
                BridgeMessages::Append(text);
                const std::string content = BridgeMessages::Read();
                EXPECT_LE(content.size(), 1023u);
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // What is left is a run of whole texts.
    std::string content = BridgeMessages::Read();
    EXPECT_LE(content.size(), 1023u);
    while (!content.empty()) {
        bool matched = false;
        for (const std::string& text : texts) {
            if (content.compare(0, text.size(), text) == 0) {
                content.erase(0, text.size());
                matched = true;
                break;
            }
        }
        ASSERT_TRUE(matched) << content;
    }
}

class WidenTest : public kvwin::test::MachineTest {};

TEST_F(WidenTest, TextIsWidenedThroughTheAnsiCodePage) {
    // A fresh machine's ANSI code page is 1252: 0x80 is the euro sign.
    EXPECT_EQ(WidenAnsi("17; C:\\j\x80; "), u"17; C:\\j\u20AC; ");
    EXPECT_EQ(WidenAnsi(""), u"");
}

} // namespace
} // namespace kvmailbridge
