// What the reader takes from answers: the fault and its parts, the body's
// first element, the text of elements with markup and CDATA, and answers
// that are not XML or no envelope; entities from outside are never read.
#include <gtest/gtest.h>

#include <string>

#include "answer_document.h"

namespace kvwin::soap {
namespace {

const std::string kOpen = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";

std::string Text(const std::optional<AnswerElement>& element) {
    return element ? element->name + "=" + element->text : "(none)";
}

struct AnswerCase {
    const char* name;
    std::string answer;
    std::string fault, code, faultString, first;
};

TEST(AnswerDocumentTest, FaultPartsAndTheFirstBodyElementAreFound) {
    const AnswerCase cases[] = {
        {"a result",
         kOpen + "<s:Body> <R><a>x</a>y<!--c--><![CDATA[<z>]]></R><S/></s:Body></s:Envelope>",
         "(none)", "(none)", "(none)", "R=xy<z>"},
        {"a fault",
         kOpen + "<s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>Bad &amp; "
                 "<b>worse</b></faultstring></s:Fault></s:Body></s:Envelope>",
         "Fault=s:ClientBad & worse", "faultcode=s:Client", "faultstring=Bad & worse",
         "Fault=s:ClientBad & worse"},
        {"a fault without its parts", kOpen + "<s:Body><s:Fault/></s:Body></s:Envelope>",
         "Fault=", "(none)", "(none)", "Fault="},
        {"a Fault outside the envelope namespace is a result",
         kOpen + "<s:Body><Fault><faultcode>c</faultcode></Fault></s:Body></s:Envelope>", "(none)",
         "(none)", "(none)", "Fault=c"},
        {"an empty body", kOpen + "<s:Body>  </s:Body></s:Envelope>", "(none)", "(none)", "(none)",
         "(none)"},
        {"no body", kOpen + "<s:Header/></s:Envelope>", "(none)", "(none)", "(none)", "(none)"},
        {"text in UTF-8", kOpen + "<s:Body><R>Caf\xc3\xa9</R></s:Body></s:Envelope>", "(none)",
         "(none)", "(none)", "R=Caf\xc3\xa9"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerDocument document;
        std::string problem;
        ASSERT_EQ(ParseAnswer(c.answer, document, problem), AnswerStatus::Loaded) << problem;
        EXPECT_EQ(Text(document.fault), c.fault);
        EXPECT_EQ(Text(document.faultCode), c.code);
        EXPECT_EQ(Text(document.faultString), c.faultString);
        EXPECT_EQ(Text(document.bodyFirstElement), c.first);
    }
}

TEST(AnswerDocumentTest, AnswersThatAreNoEnvelopeSayWhy) {
    struct Case {
        const char* name;
        std::string answer;
        AnswerStatus status;
        std::string problemStart;
    };
    const Case cases[] = {
        {"empty", "", AnswerStatus::NotXml, "The answer is not well-formed XML"},
        {"cut short", kOpen + "<s:Body><R>", AnswerStatus::NotXml,
         "The answer is not well-formed XML (line 1: "},
        {"text", "Service Unavailable", AnswerStatus::NotXml, "The answer is not well-formed XML"},
        {"another root", "<html/>", AnswerStatus::NotEnvelope,
         "The answer is no SOAP envelope (its root element is 'html')."},
        {"an envelope of another namespace", "<Envelope xmlns=\"urn:other\"/>",
         AnswerStatus::NotEnvelope,
         "The answer is no SOAP envelope (its root element is 'Envelope')."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerDocument document;
        std::string problem;
        EXPECT_EQ(ParseAnswer(c.answer, document, problem), c.status);
        EXPECT_EQ(problem.substr(0, c.problemStart.size()), c.problemStart);
        EXPECT_FALSE(document.bodyFirstElement);
    }
}

TEST(AnswerDocumentTest, EntitiesAreNotFetchedOrExpandedFromOutside) {
    const std::string answer =
        "<!DOCTYPE s:Envelope [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>" + kOpen +
        "<s:Body><R>[&e;]</R></s:Body></s:Envelope>";
    AnswerDocument document;
    std::string problem;
    ASSERT_EQ(ParseAnswer(answer, document, problem), AnswerStatus::Loaded) << problem;
    ASSERT_TRUE(document.bodyFirstElement);
    EXPECT_EQ(document.bodyFirstElement->text, "[]");
}

TEST(AnswerDocumentTest, DeepNestingIsReadWithoutRecursion) {
    std::string inner;
    for (int i = 0; i < 200; ++i)
        inner += "<a>";
    inner += "deep";
    for (int i = 0; i < 200; ++i)
        inner += "</a>";
    AnswerDocument document;
    std::string problem;
    ASSERT_EQ(ParseAnswer(kOpen + "<s:Body><R>" + inner + "!</R></s:Body></s:Envelope>", document,
                          problem),
              AnswerStatus::Loaded);
    EXPECT_EQ(document.bodyFirstElement->text, "deep!");
}

} // namespace
} // namespace kvwin::soap
