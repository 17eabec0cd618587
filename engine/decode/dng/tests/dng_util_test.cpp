#include "DNGUtil.h"
#include "LogCapture.h"
#include "TestXmp.h"
#include "mlt_log.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

const std::string kRdf = "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";

TEST(DNGUtilTest, ExtractsTheXmpCoreOfAPacket)
{
    const std::string core = TestXmp::core({{"GPano:ProjectionType", "equirectangular"}});
    struct Case
    {
        const char* name;
        std::string packet;
        std::string expected;
    };
    const Case cases[] = {
        {"wrapped", "junk\x01<?xpacket begin=\"\"?>" + core + "<?xpacket end=\"w\"?>\n   " + "\0\0\0"s, core},
        {"bare", core, core},
        {"nul padded", core + "\0\0"s, core},
        {"unprefixed", "xx<xmpmeta a=\"1\"/><?xpacket end=\"r\"?>", "<xmpmeta a=\"1\"/>"},
        {"no xmpmeta", "abc<root/>", "<root/>"},
        {"no tag", "plain text", "plain text"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DNGUtil::extractXmpCore(c.packet), c.expected);
    }
}

TEST(DNGUtilTest, FindsAttributesByNameThenByLocalName)
{
    LogCapture log;
    struct Case
    {
        const char* name;
        std::string xmp;
        std::string attribute;
        std::string expected;
    };
    const Case cases[] = {
        {"exact", TestXmp::core({{"GPano:ProjectionType", "equirectangular"}}), "GPano:ProjectionType",
         "equirectangular"},
        {"other prefix", TestXmp::core({{"Qelt:ProjectionType", "cylindrical"}}), "GPano:ProjectionType",
         "cylindrical"},
        {"exact beats earlier local", TestXmp::core({{"Qelt:ProjectionType", "a"}, {"GPano:ProjectionType", "b"}}),
         "GPano:ProjectionType", "b"},
        {"first local wins", TestXmp::core({{"Qelt:ReadoutTimer", "1"}, {"GPano:ReadoutTimer", "2"}}),
         ":ReadoutTimer", "1"},
        {"no colon", TestXmp::core({{"Qelt:SensorWidth", "9"}}), "SensorWidth", "9"},
        {"entities", TestXmp::core({{"Qelt:Note", "a&amp;b&#x41;"}}), "Note", "a&bA"},
        {"missing", TestXmp::core({{"Qelt:SensorWidth", "9"}}), "SensorHeight", ""},
        {"empty name", TestXmp::core({{"Qelt:SensorWidth", "9"}}), "", ""},
        {"empty core", "", "SensorWidth", ""},
        {"unprefixed elements", "<xmpmeta><RDF><Description Qelt:SensorWidth=\"5\"/></RDF></xmpmeta>",
         "SensorWidth", "5"},
        {"prefixed rdf preferred",
         "<x:xmpmeta><RDF><Description a:V=\"plain\"/></RDF>" + kRdf +
             "<rdf:Description a:V=\"prefixed\"/></rdf:RDF></x:xmpmeta>",
         "V", "prefixed"},
        {"first description only",
         "<x:xmpmeta>" + kRdf + "<rdf:Description a:V=\"1\"/><rdf:Description a:W=\"2\"/></rdf:RDF></x:xmpmeta>",
         "W", ""},
        {"child elements not searched",
         "<x:xmpmeta>" + kRdf + "<rdf:Description><a:V>1</a:V></rdf:Description></rdf:RDF></x:xmpmeta>", "V", ""},
        {"deeper description ignored",
         "<x:xmpmeta>" + kRdf + "<a:Bag><rdf:Description a:V=\"1\"/></a:Bag></rdf:RDF></x:xmpmeta>", "V", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DNGUtil::getXmpAttributeValue(c.xmp, c.attribute), c.expected);
    }
}

TEST(DNGUtilTest, LogsWhyALookupFoundNothing)
{
    LogCapture log;
    struct Case
    {
        const char* name;
        std::string xmp;
        std::string message;
    };
    const Case cases[] = {
        {"unclosed", "<x:xmpmeta><rdf:RDF>",
         "GetXmpAttributeValue: XML parse error = " + std::to_string(XML_ERROR_NO_ELEMENTS)},
        {"mismatched", "<a></b>", "GetXmpAttributeValue: XML parse error = " + std::to_string(XML_ERROR_TAG_MISMATCH)},
        {"text only", "   ", "GetXmpAttributeValue: XML parse error = " + std::to_string(XML_ERROR_NO_ELEMENTS)},
        {"no rdf", "<x:xmpmeta><other/></x:xmpmeta>", "GetXmpAttributeValue: no rdf:RDF element\n"},
        {"rdf too deep", "<x:xmpmeta><a>" + kRdf + "</rdf:RDF></a></x:xmpmeta>",
         "GetXmpAttributeValue: no rdf:RDF element\n"},
        {"no description", "<x:xmpmeta>" + kRdf + "<rdf:Bag/></rdf:RDF></x:xmpmeta>",
         "GetXmpAttributeValue: no rdf:Description element\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        EXPECT_EQ(DNGUtil::getXmpAttributeValue(c.xmp, "V"), "");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, MLT_LOG_ERROR);
        EXPECT_EQ(log.lines()[0].text, c.message);
    }
}

TEST(DNGUtilTest, ReadsTheCaptureMetadata)
{
    const std::string packet = TestXmp::packet({{"Qelt:ReadoutTimer", "18446744073709551615"},
                                                {"Qelt:SensorDirection", "-90"},
                                                {"Qelt:ImuSamplingRate", "1000"},
                                                {"Qelt:ITDValue", "-2147483648"},
                                                {"Qelt:SensorWidth", "5472"},
                                                {"Qelt:SensorHeight", " 3648"},
                                                {"Qelt:EposureEIMode", "2"}});
    const XmpCaptureMetadata metadata = DNGUtil::readMetadataFromXmp(packet);
    EXPECT_EQ(metadata.readoutTimer, 18446744073709551615ull);
    EXPECT_EQ(metadata.sensorDirection, -90);
    EXPECT_EQ(metadata.imuSamplingRate, 1000u);
    EXPECT_EQ(metadata.itdValue, -2147483647 - 1);
    EXPECT_EQ(metadata.sensorWidth, 5472u);
    EXPECT_EQ(metadata.sensorHeight, 3648u);
    EXPECT_EQ(metadata.exposureEIMode, 2u);

    const XmpCaptureMetadata sparse =
        DNGUtil::readMetadataFromXmp(TestXmp::packet({{"Qelt:SensorWidth", ""}, {"Qelt:ReadoutTimer", "77"}}));
    EXPECT_EQ(sparse.sensorWidth, 0u);
    EXPECT_EQ(sparse.sensorHeight, 0u);
    EXPECT_EQ(sparse.readoutTimer, 77u);
    const XmpCaptureMetadata none = DNGUtil::readMetadataFromXmp("");
    EXPECT_EQ(none.readoutTimer, 0u);
    EXPECT_EQ(none.exposureEIMode, 0u);
}

TEST(DNGUtilTest, ConvertsIntegersSafely)
{
    struct Case
    {
        std::string text;
        unsigned long long as_u64;
        int as_int;
        unsigned int as_u32;
    };
    const Case cases[] = {
        {"", 0, 0, 0},
        {"42", 42, 42, 42},
        {"  7px", 7, 7, 7},
        {"+5", 5, 5, 5},
        {"-3", 0, -3, 0},
        {"abc", 0, 0, 0},
        {"4294967295", 4294967295ull, 0, 4294967295u},
        {"4294967296", 4294967296ull, 0, 0},
        {"2147483647", 2147483647ull, 2147483647, 2147483647u},
        {"-2147483649", 0, 0, 0},
        {"99999999999999999999", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(safe_string_to_int<unsigned long long>(c.text), c.as_u64);
        EXPECT_EQ(safe_string_to_int<int>(c.text), c.as_int);
        EXPECT_EQ(safe_string_to_int<unsigned int>(c.text), c.as_u32);
    }
}

TEST(DNGUtilTest, ReadsTheSecondaryWhiteBalance)
{
    struct Case
    {
        std::string neutral;
        std::string compensation;
        std::vector<float> expected_neutral;
        float expected_compensation;
    };
    const Case cases[] = {
        {"0.5 1 0.25", "-0.7", {0.5f, 1.0f, 0.25f}, -0.7f},
        {"  2\t3\n", "+1.5ev", {2.0f, 3.0f}, 1.5f},
        {"0.5 x 2", "", {0.5f}, 0.0f},
        {"x 1", "x", {}, 0.0f},
        {"1e39 1", "1e39", {}, 0.0f},
        {"", "  0.125", {}, 0.125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.neutral + "|" + c.compensation);
        const XmpRawMetadata metadata = DNGUtil::readRawMetadataFromXmp(
            TestXmp::packet({{"Qelt:SecAsShotNeutral", c.neutral}, {"Qelt:SecExpoCompensation", c.compensation}}));
        EXPECT_EQ(metadata.secAsShotNeutral, c.expected_neutral);
        EXPECT_FLOAT_EQ(metadata.secExpoCompensation, c.expected_compensation);
    }
    const XmpRawMetadata absent = DNGUtil::readRawMetadataFromXmp(TestXmp::packet({}));
    EXPECT_TRUE(absent.secAsShotNeutral.empty());
    EXPECT_EQ(absent.secExpoCompensation, 0.0f);
}

} // namespace
