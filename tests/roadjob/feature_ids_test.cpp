// TOIDs cut from fid attributes: AssignFidOf reuses its string and reads plain values without
// copies, and must give exactly what FidOf gives for every form of the attribute.
#include "roadjob/feature_ids.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "input/native_xml.h"

namespace itn {
namespace {

TEST(FeatureIds, AssignFidOfGivesWhatFidOfGives) {
    // Long values before short ones, so that a reused string must shrink.
    const struct {
        const char* Attributes;
        const char* Toid;
    } cases[] = {
        {"fid=\"osgb4000000023456789\"", "4000000023456789"},
        {"fid=\"osgb40000000234567890123456\"", "4000000023456789"},
        {"fid='osgb1'", "1"},
        {"fid=\"osgb\"", ""},
        {"fid=\"osg\"", ""},
        {"fid=\"\"", ""},
        {"", ""},
        {"xlink:href=\"#osgb4000000000000001\"", ""},
        {"FID=\"osgb4000000000000002\"", "4000000000000002"},
        {"fid=\"osgb&#52;000000000000003\"", "4000000000000003"},
        {"fid=\"osgb&amp;5\"", "&5"},
        {"fid='osgb''6'", "'6"},
        {"fid=\"osgb\"\"7\"", "\"7"},
        {"fid=osgb4000000000000008", "4000000000000008"},
        {"fid='osgb\"9'", "\"9"},
        {"gml:id=\"x\" fid=\"osgb4000000000000010\"", "4000000000000010"},
    };
    std::string text = "<r>";
    for (const auto& c : cases) text += std::string("<e ") + c.Attributes + "/>";
    text += "</r>";

    std::vector<std::string> fromFidOf, assigned;
    std::string toid = "something left from before";
    TNativeXml xml;
    xml.OnNodeNew = [&](TNativeXml&, TXmlNode& Node) {
        if (Node.Name() != "e") return;
        fromFidOf.push_back(FidOf(&Node));
        AssignFidOf(Node, toid);
        assigned.push_back(toid);
    };
    xml.LoadFromString(text);
    ASSERT_EQ(assigned.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Attributes);
        EXPECT_EQ(assigned[i], fromFidOf[i]);
        EXPECT_EQ(assigned[i], cases[i].Toid);
    }
}

}  // namespace
}  // namespace itn
