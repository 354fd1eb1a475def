// The envelope's text for the steps callers make, the prefixes and
// encoding styles, markup written unchanged, and the steps out of order.
#include <gtest/gtest.h>

#include "envelope_writer.h"

namespace kvwin::soap {
namespace {

TEST(EnvelopeWriterTest, TheStepsOfARequestWriteItsEnvelope) {
    EnvelopeWriter writer;
    ASSERT_EQ(writer.StartEnvelope("", "NONE"), S_OK);
    ASSERT_EQ(writer.StartBody("NONE"), S_OK);
    ASSERT_EQ(writer.StartElement("AddRecord", "http://a/b?c=1&d=\"2\"", "NONE", ""), S_OK);
    ASSERT_EQ(writer.WriteXml("<DataForAdd>&amp; <x/></DataForAdd>"), S_OK);
    ASSERT_EQ(writer.EndElement(), S_OK);
    ASSERT_EQ(writer.EndBody(), S_OK);
    EXPECT_FALSE(writer.complete());
    ASSERT_EQ(writer.EndEnvelope(), S_OK);
    EXPECT_TRUE(writer.complete());
    EXPECT_EQ(writer.text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<SOAP-ENV:Body><AddRecord xmlns=\"http://a/b?c=1&amp;d=&quot;2&quot;\">"
              "<DataForAdd>&amp; <x/></DataForAdd></AddRecord></SOAP-ENV:Body>"
              "</SOAP-ENV:Envelope>");
}

TEST(EnvelopeWriterTest, PrefixesAndEncodingStylesAreWrittenWhenGiven) {
    EnvelopeWriter writer;
    ASSERT_EQ(writer.StartEnvelope("s", "urn:style"), S_OK);
    ASSERT_EQ(writer.StartBody(""), S_OK);
    ASSERT_EQ(writer.StartElement("Op", "urn:ns", "NONE", "m"), S_OK);
    ASSERT_EQ(writer.StartElement("Inner", "", "", ""), S_OK);
    ASSERT_EQ(writer.EndElement(), S_OK);
    ASSERT_EQ(writer.EndElement(), S_OK);
    ASSERT_EQ(writer.EndBody(), S_OK);
    ASSERT_EQ(writer.EndEnvelope(), S_OK);
    EXPECT_EQ(writer.text(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
              "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "s:encodingStyle=\"urn:style\"><s:Body><m:Op xmlns:m=\"urn:ns\"><Inner></Inner>"
              "</m:Op></s:Body></s:Envelope>");
}

TEST(EnvelopeWriterTest, StepsOutOfOrderAndNamesThatAreNoXmlNamesAreRefused) {
    {
        EnvelopeWriter writer;
        EXPECT_EQ(writer.StartBody("NONE"), E_UNEXPECTED);
        EXPECT_EQ(writer.EndEnvelope(), E_UNEXPECTED);
        ASSERT_EQ(writer.StartEnvelope("", ""), S_OK);
        EXPECT_EQ(writer.StartEnvelope("", ""), E_UNEXPECTED);
        EXPECT_EQ(writer.StartElement("A", "", "", ""), E_UNEXPECTED);
        EXPECT_EQ(writer.EndEnvelope(), E_UNEXPECTED); // no body yet
        ASSERT_EQ(writer.StartBody(""), S_OK);
        EXPECT_EQ(writer.WriteXml("<x/>"), E_UNEXPECTED); // no element open
        EXPECT_EQ(writer.EndElement(), E_UNEXPECTED);
        ASSERT_EQ(writer.StartElement("A", "", "", ""), S_OK);
        EXPECT_EQ(writer.EndBody(), E_UNEXPECTED); // element still open
    }
    for (const char* name : {"", "a b", "a\"b", "1a", "a>", "-x", "a:b"}) {
        SCOPED_TRACE(name);
        EnvelopeWriter writer;
        ASSERT_EQ(writer.StartEnvelope("", ""), S_OK);
        ASSERT_EQ(writer.StartBody(""), S_OK);
        EXPECT_EQ(writer.StartElement(name, "", "", ""), E_INVALIDARG);
    }
}

} // namespace
} // namespace kvwin::soap
