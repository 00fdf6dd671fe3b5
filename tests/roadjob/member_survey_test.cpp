// The member survey: which members (children of the document element) phases 2 and 3 may
// leave out of a road file, as byte ranges, and the odd files a pass has to read whole.
#include "roadjob/member_survey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/native_xml.h"
#include "roadjob/road_names.h"

namespace itn {
namespace {

// A road file built member by member, each member's place noted.
struct TRoadFile {
    std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<osgb:FeatureCollection xmlns:osgb=\"urn:osgb\" xmlns:gml=\"urn:gml\" "
                       "xmlns:xlink=\"urn:xlink\" fid=\"GDS-1\">";
    std::vector<TTextRange> Members;

    TRoadFile& Add(const std::string& Member) {
        Text += "\n  ";
        Members.push_back({static_cast<int64_t>(Text.size()), static_cast<int64_t>(Text.size() + Member.size())});
        Text += Member;
        return *this;
    }
    std::string Finished() const { return Text + "\n</osgb:FeatureCollection>\n"; }
    // From the start of member First to the end of member Last.
    TTextRange Span(size_t First, size_t Last) const { return {Members[First].Begin, Members[Last].End}; }
};

// Phase 1's reading of a file, the survey fed from its handlers.
TFileLeaveOut Survey(TMemberSurvey& Survey, const std::string& Text) {
    TNativeXml xml;
    xml.SetPageSize(64);
    xml.OnNodeNew = [&Survey](TNativeXml&, TXmlNode& Node) { Survey.NodeNew(Node); };
    xml.OnNodeLoaded = [&Survey](TNativeXml&, TXmlNode& Node) { Survey.NodeLoaded(Node); };
    Survey.StartFile();
    xml.LoadFromString(Text);
    return Survey.EndFile();
}

TFileLeaveOut Survey(const std::string& Text) {
    TMemberSurvey survey;
    return Survey(survey, Text);
}

std::string Fid(int N) { return "fid=\"osgb40000000000" + std::to_string(10000 + N) + "\""; }

std::string RoadLink(int N, const std::string& Inside = "") {
    return "<osgb:networkMember><osgb:RoadLink " + Fid(N) +
           "><osgb:version>1</osgb:version><osgb:descriptiveTerm>A Road</osgb:descriptiveTerm>" + Inside +
           "<osgb:polyline><gml:LineString><gml:coordinates>1,1 2,2</gml:coordinates></gml:LineString>"
           "</osgb:polyline></osgb:RoadLink></osgb:networkMember>";
}
std::string NodeMember(const std::string& Kind, int N, const std::string& Coordinates = "437000,115000",
                       const std::string& Inside = "") {
    return "<osgb:networkMember><osgb:" + Kind + " " + Fid(N) + "><osgb:version>1</osgb:version>" + Inside +
           "<osgb:point><gml:Point><gml:coordinates>" + Coordinates +
           "</gml:coordinates></gml:Point></osgb:point></osgb:" + Kind + "></osgb:networkMember>";
}
std::string RoadNode(int N) { return NodeMember("RoadNode", N); }
std::string FerryLink(int N) {
    return "<osgb:networkMember><osgb:FerryLink " + Fid(N) +
           "><osgb:version>1</osgb:version><osgb:directedNode orientation=\"-\" "
           "xlink:href=\"#osgb4000000000000951\"/></osgb:FerryLink></osgb:networkMember>";
}
std::string Road(int N) {
    return "<osgb:roadMember><osgb:Road " + Fid(N) +
           "><osgb:version>1</osgb:version><osgb:roadName>High Street</osgb:roadName>"
           "<osgb:networkMember xlink:href=\"#osgb4000000000000010\"/></osgb:Road></osgb:roadMember>";
}
std::string RoadLinkInformation(int N) {
    return "<osgb:roadInformationMember><osgb:RoadLinkInformation " + Fid(N) +
           "><osgb:version>1</osgb:version><osgb:referenceToRoadLink xlink:href=\"#osgb4000000000000010\"/>"
           "</osgb:RoadLinkInformation></osgb:roadInformationMember>";
}
std::string RoadRouteInformation(int N) {
    return "<osgb:roadInformationMember><osgb:RoadRouteInformation " + Fid(N) +
           "><osgb:version>1</osgb:version><osgb:instruction>One Way</osgb:instruction><osgb:directedLink "
           "orientation=\"+\" xlink:href=\"#osgb4000000000000010\"/></osgb:RoadRouteInformation>"
           "</osgb:roadInformationMember>";
}
std::string Departed(int N) {
    return "<osgb:departedMember><osgb:DepartedFeature " + Fid(N) +
           "><osgb:reasonForDeparture>Deleted</osgb:reasonForDeparture></osgb:DepartedFeature>"
           "</osgb:departedMember>";
}
const std::string kBoundedBy =
    "<gml:boundedBy><gml:Box><gml:coordinates>437000,115000 438000,116000</gml:coordinates></gml:Box>"
    "</gml:boundedBy>";
// A member of Size bytes that neither pass needs.
std::string Plain(size_t Size) {
    const std::string open = "<osgb:queryTime>", close = "</osgb:queryTime>";
    return open + std::string(Size - open.size() - close.size(), 'x') + close;
}

TEST(MemberSurvey, EachPassLeavesOutTheRunsOfMembersItDoesNotNeed) {
    TRoadFile file;
    file.Add(kBoundedBy)                  // 0: neither
        .Add(RoadLink(1))                 // 1: phase 3
        .Add(Plain(50))                   // 2: neither, too short alone
        .Add(NodeMember("FerryNode", 2))  // 3: phase 3
        .Add(RoadNode(3))                 // 4: neither
        .Add(Departed(4))                 // 5: neither
        .Add(FerryLink(5))                // 6: phase 3
        .Add(Road(6))                     // 7: phase 2
        .Add(Plain(50))                   // 8: neither, too short alone
        .Add(RoadLinkInformation(7))      // 9: phase 2
        .Add(RoadRouteInformation(8))     // 10: phase 2
        .Add(RoadNode(9));                // 11: neither, the last member
    const TFileLeaveOut got = Survey(file.Finished());
    EXPECT_EQ(got.Phase2, (TTextRanges{file.Span(0, 6), file.Span(11, 11)}));
    EXPECT_EQ(got.Phase3, (TTextRanges{file.Span(0, 0), file.Span(4, 5), file.Span(7, 11)}));
}

// A run shorter than kMinimumRange is read all the same.
TEST(MemberSurvey, ShortRunsAreRead) {
    for (const int64_t size : {TMemberSurvey::kMinimumRange - 1, TMemberSurvey::kMinimumRange}) {
        SCOPED_TRACE(size);
        TRoadFile file;
        file.Add(Road(1)).Add(RoadLink(2)).Add(Plain(static_cast<size_t>(size))).Add(RoadLink(3)).Add(Road(4));
        const TFileLeaveOut got = Survey(file.Finished());
        ASSERT_EQ(file.Members[2].End - file.Members[2].Begin, size);
        EXPECT_EQ(got.Phase2, (TTextRanges{file.Span(1, 3)}));
        const TTextRanges phase3 = size < TMemberSurvey::kMinimumRange
                                       ? TTextRanges{file.Span(0, 0), file.Span(4, 4)}
                                       : TTextRanges{file.Span(0, 0), file.Span(2, 2), file.Span(4, 4)};
        EXPECT_EQ(got.Phase3, phase3);
    }
}

enum class TFate { LeftOut, Kept, Whole };

// One member between two that neither pass needs: left out, kept, or the pass reads the file whole.
TEST(MemberSurvey, WhatAMemberHoldsDecidesItsFateInEachPass) {
    const struct {
        const char* What;
        std::string Member;
        TFate Phase2, Phase3;
    } cases[] = {
        {"a road link", RoadLink(1), TFate::LeftOut, TFate::Kept},
        {"a road", Road(1), TFate::Kept, TFate::LeftOut},
        {"a road node", RoadNode(1), TFate::LeftOut, TFate::LeftOut},
        {"a comment", "<!-- a comment long enough to be a range of its own, it has to be -->", TFate::LeftOut,
         TFate::LeftOut},
        {"a road name in a road link", RoadLink(1, "<osgb:roadName>Lost Lane</osgb:roadName>"), TFate::Kept,
         TFate::Kept},
        {"a height in feet in a road link",
         RoadLink(1, "<osgb:heightRestriction><osgb:feet>14</osgb:feet></osgb:heightRestriction>"), TFate::Kept,
         TFate::Kept},
        {"a road name in a road node", NodeMember("RoadNode", 1, "1,1", "<osgb:roadName>A1</osgb:roadName>"),
         TFate::Kept, TFate::LeftOut},
        {"a descriptive term outside a road member",
         NodeMember("RoadNode", 1, "1,1", "<osgb:descriptiveTerm>Trunk Road</osgb:descriptiveTerm>"),
         TFate::LeftOut, TFate::LeftOut},
        {"a network member reference below another member",
         "<osgb:departedMember><osgb:DepartedFeature " + Fid(1) +
             "><osgb:networkMember xlink:href=\"#osgb4000000000000010\"/></osgb:DepartedFeature></osgb:departedMember>",
         TFate::Kept, TFate::LeftOut},
        {"a road link with the fid on its member",
         "<osgb:networkMember " + Fid(1) +
             "><osgb:RoadLink><osgb:version>1</osgb:version><osgb:descriptiveTerm>A Road</osgb:descriptiveTerm>"
             "</osgb:RoadLink></osgb:networkMember>",
         TFate::LeftOut, TFate::Kept},
        // Coordinates phase 3 might refuse.
        {"nan in a road node", NodeMember("RoadNode", 1, "437000,115000 nan,2"), TFate::LeftOut, TFate::Kept},
        {"1e13 in a road node", NodeMember("RoadNode", 1, "1e13,2"), TFate::LeftOut, TFate::Kept},
        {"13 digits in a road node", NodeMember("RoadNode", 1, "1234567890123,2"), TFate::LeftOut, TFate::Kept},
        {"a reference in a road node", NodeMember("RoadNode", 1, "1&#44;2"), TFate::LeftOut, TFate::Kept},
        // Digits, points, commas and signs that are no coordinates.
        {"a lone number in a road node", NodeMember("RoadNode", 1, "437000,115000 210010"), TFate::LeftOut,
         TFate::Kept},
        {"an empty value in a road node", NodeMember("RoadNode", 1, "437000,,115000"), TFate::LeftOut, TFate::Kept},
        {"two points in a number in a road node", NodeMember("RoadNode", 1, "437000.5.5,115000"), TFate::LeftOut,
         TFate::Kept},
        {"two signs in a road node", NodeMember("RoadNode", 1, "+-437000,115000"), TFate::LeftOut, TFate::Kept},
        {"12 digits, decimals and signs in a road node",
         NodeMember("RoadNode", 1, " 123456789012.123456789012,-1\t+2,3\n"), TFate::LeftOut, TFate::LeftOut},
        // Files that break what leaving out rests on.
        {"a fid below a feature",
         NodeMember("RoadNode", 1, "1,1", "<osgb:reference " + Fid(2) + ">x</osgb:reference>"), TFate::Whole,
         TFate::Whole},
        {"a road link without child nodes",
         "<osgb:networkMember><osgb:RoadLink " + Fid(1) + ">nothing inside</osgb:RoadLink></osgb:networkMember>",
         TFate::LeftOut, TFate::Whole},
        {"an empty road link", "<osgb:networkMember><osgb:RoadLink " + Fid(1) + "/></osgb:networkMember>",
         TFate::LeftOut, TFate::Whole},
        {"a road route information without child nodes",
         "<osgb:roadInformationMember><osgb:RoadRouteInformation " + Fid(1) +
             "/></osgb:roadInformationMember>",
         TFate::Whole, TFate::LeftOut},
        {"a road link before any fid in its member",
         "<osgb:networkMember><osgb:RoadLink><osgb:descriptiveTerm>A Road</osgb:descriptiveTerm></osgb:RoadLink>"
         "<osgb:x " + Fid(1) + "/></osgb:networkMember>",
         TFate::LeftOut, TFate::Whole},
        {"a version before any fid in its member",
         "<osgb:roadMember><osgb:Road><osgb:version>1</osgb:version><osgb:roadName>Ghost Lane</osgb:roadName>"
         "</osgb:Road></osgb:roadMember>",
         TFate::Whole, TFate::Whole},
        {"a ferry node without a fid",
         "<osgb:networkMember><osgb:FerryNode><gml:coordinates>1,1</gml:coordinates></osgb:FerryNode>"
         "</osgb:networkMember>",
         TFate::LeftOut, TFate::Whole},
        {"nan before any fid in its member",
         "<osgb:networkMember><osgb:RoadNode><gml:coordinates>nan,1</gml:coordinates></osgb:RoadNode>"
         "</osgb:networkMember>",
         TFate::LeftOut, TFate::Whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRoadFile file;
        file.Add(RoadNode(100)).Add(c.Member).Add(RoadNode(101));
        const TFileLeaveOut got = Survey(file.Finished());
        auto expected = [&](TFate Fate) {
            switch (Fate) {
                case TFate::LeftOut: return TTextRanges{file.Span(0, 2)};
                case TFate::Kept: return TTextRanges{file.Span(0, 0), file.Span(2, 2)};
                case TFate::Whole: break;
            }
            return TTextRanges{};
        };
        EXPECT_EQ(got.Phase2, expected(c.Phase2));
        EXPECT_EQ(got.Phase3, expected(c.Phase3));
    }
}

// A survey serves file after file: what made one file be read whole does not carry over.
TEST(MemberSurvey, EachFileStartsAfresh) {
    TRoadFile odd, plain;
    odd.Add(RoadNode(1)).Add("<osgb:networkMember><osgb:RoadLink " + Fid(2) + "/></osgb:networkMember>").Add(RoadNode(3));
    plain.Add(RoadNode(1)).Add(RoadLink(2)).Add(Road(3)).Add(RoadNode(4));
    TMemberSurvey survey;
    EXPECT_TRUE(Survey(survey, odd.Finished()).Phase3.empty());
    const TFileLeaveOut got = Survey(survey, plain.Finished());
    EXPECT_EQ(got.Phase2, (TTextRanges{plain.Span(0, 1), plain.Span(3, 3)}));
    EXPECT_EQ(got.Phase3, (TTextRanges{plain.Span(0, 0), plain.Span(2, 3)}));
}

// Positions of UTF-16 text are no byte offsets: such a file is read whole by both passes.
TEST(MemberSurvey, Utf16FilesAreReadWhole) {
    TRoadFile file;
    file.Add(RoadNode(1)).Add(RoadLink(2)).Add(Road(3)).Add(RoadNode(4));
    const std::string utf8 = file.Finished();
    std::string utf16 = "\xFF\xFE";
    for (const char c : utf8) utf16 += std::string{c, '\0'};
    const TFileLeaveOut plain = Survey(utf8);
    EXPECT_FALSE(plain.Phase2.empty());
    EXPECT_FALSE(plain.Phase3.empty());
    const TFileLeaveOut wide = Survey(utf16);
    EXPECT_TRUE(wide.Phase2.empty());
    EXPECT_TRUE(wide.Phase3.empty());
}

// ---- change histories whose content the passes may pass over -----------------------------

std::string ChangeHistory(const std::string& Inside = "<osgb:changeDate>2003-06-12</osgb:changeDate>"
                                                      "<osgb:reasonForChange>New</osgb:reasonForChange>") {
    return "<osgb:changeHistory>" + Inside + "</osgb:changeHistory>";
}
const std::string kVersionDate = "<osgb:versionDate>2010-10-01</osgb:versionDate>";
const std::string kTheme = "<osgb:theme>Road Network</osgb:theme>";

TEST(MemberSurvey, SkipCandidateBits) {
    EXPECT_EQ(SkipCandidateBit("osgb:versionDate"), 1u);
    EXPECT_EQ(SkipCandidateBit("osgb:theme"), 2u);
    EXPECT_EQ(SkipCandidateBit("osgb:changeHistory"), 4u);
    for (const char* other : {"", "osgb:version", "osgb:themes", "osgb:Theme", "osgb:changehistory", "osgb:versionDatE",
                              "gml:changeHistory"})
        EXPECT_EQ(SkipCandidateBit(other), 0u) << other;
}

// The look-up that phase 1, the survey and phase 3 test names with: exact names only, and the
// skip candidates numbered as SkipCandidateBit numbers them.
TEST(MemberSurvey, RoadNameKinds) {
    using namespace road_names;
    const std::pair<const char*, uint32_t> names[] = {
        {"osgb:RoadLink", kRoadFeature | kPhase3Reads | kRoadLink},
        {"osgb:FerryLink", kRoadFeature | kPhase3Reads | kFerryLink},
        {"osgb:FerryNode", kRoadFeature | kPhase3Reads | kFerryNode},
        {"osgb:RoadNode", kRoadFeature | kPhase3AlsoReads | kRoadNode},
        {"osgb:Road", kRoadFeature},
        {"osgb:RoadRouteInformation", kRoadFeature | kPhase2Reads | kRouteInfo},
        {"osgb:version", kPhase2AlsoReads | kPhase3AlsoReads | kVersion},
        {"osgb:descriptiveTerm", kPhase2AlsoReads | kPhase3AlsoReads | kDescriptiveTerm},
        {"gml:coordinates", kPhase3AlsoReads | kCoordinates},
        {"osgb:use", kPhase2Reads | kUse},
        {"osgb:referenceToRoadLink", kPhase2Reads},
        {"osgb:DepartedFeature", kDepartedFeature},
        {"osgb:roadInformationMember", kRoadInfoMember},
    };
    for (const auto& [name, kind] : names) EXPECT_EQ(KindOf(name), kind) << name;
    for (const std::string_view candidate : kSkipCandidates)
        EXPECT_EQ(SkipCandidateBits(KindOf(candidate)), SkipCandidateBit(candidate)) << candidate;
    for (const char* other : {"", "osgb", "osgb:roadlink", "OSGB:RoadLink", "osgb:RoadLinks", "gml:RoadLink",
                              "osgb:RoadLinkInformatio", "osgb:length", "osgb:changeDate", "gml:coordinatesX",
                              "osgb:referenceToRoadLinkAndMoreThan32Bytes"})
        EXPECT_EQ(KindOf(other), 0u) << other;
}

// Bit i of a pass's mask: no kSkipCandidates[i] at depth 3 of the file holds anything that
// pass reads, or anything that would hide its end tag.
TEST(MemberSurvey, SkipMasksTellWhichChangeElementsHoldNothingAPassReads) {
    constexpr uint32_t kAll = 7, kNoHistory = 3, kNoDate = 6, kNoTheme = 5;
    const struct {
        const char* What;
        std::string Inside;  // depth 3 and below, in the second of three road links
        uint32_t Phase2, Phase3;
    } cases[] = {
        {"plain change elements", kVersionDate + kTheme + ChangeHistory() + ChangeHistory(), kAll, kAll},
        {"a comment in a change history", ChangeHistory("<!-- x -->"), kNoHistory, kNoHistory},
        {"a comment holding the end tag", ChangeHistory("<!-- </osgb:changeHistory> -->"), kNoHistory, kNoHistory},
        {"CDATA in a change history", ChangeHistory("<osgb:reasonForChange><![CDATA[New]]></osgb:reasonForChange>"),
         kNoHistory, kNoHistory},
        {"a processing instruction in a change history", ChangeHistory("<?pi x?>"), kNoHistory, kNoHistory},
        {"a change history in a change history", ChangeHistory(ChangeHistory()), kNoHistory, kNoHistory},
        {"a change history in other letter case in one",
         ChangeHistory("<OSGB:ChangeHistory>1</osgb:changeHistory>"), kNoHistory, kNoHistory},
        {"\"<\" in an attribute value",
         ChangeHistory("<osgb:reasonForChange note=\"</osgb:changeHistory>\">New</osgb:reasonForChange>"), kNoHistory,
         kNoHistory},
        {"a fid in a change history", ChangeHistory("<osgb:changeDate " + Fid(50) + ">2003</osgb:changeDate>"),
         kNoHistory, kNoHistory},
        {"a version in a change history", ChangeHistory("<osgb:version>2</osgb:version>"), kNoHistory, kNoHistory},
        {"a road name in a change history", ChangeHistory("<osgb:roadName>Old Road</osgb:roadName>"), kNoHistory, kAll},
        {"a network member in a change history",
         ChangeHistory("<osgb:networkMember xlink:href=\"#osgb4000000000000010\"/>"), kNoHistory, kAll},
        {"a descriptive group in a change history",
         ChangeHistory("<osgb:descriptiveGroup>A Road</osgb:descriptiveGroup>"), kAll, kNoHistory},
        {"coordinates in a change history", ChangeHistory("<gml:coordinates>1,1 2,2</gml:coordinates>"), kAll,
         kNoHistory},
        {"a directed node in a change history", ChangeHistory("<osgb:directedNode orientation=\"+\"/>"), kAll,
         kNoHistory},
        {"a descriptive term in a change history",
         ChangeHistory("<osgb:descriptiveTerm>A Road</osgb:descriptiveTerm>"), kNoHistory, kNoHistory},
        {"a comment in a version date", "<osgb:versionDate><!-- x -->2010</osgb:versionDate>", kNoDate, kNoDate},
        {"CDATA in a theme", "<osgb:theme><![CDATA[Roads]]></osgb:theme>" + ChangeHistory(), kNoTheme, kNoTheme},
        {"a road name in a theme", "<osgb:theme><osgb:roadName>x</osgb:roadName></osgb:theme>", kNoTheme, kAll},
        // Odd content where no candidate is open counts for nothing.
        {"a change history at depth 4",
         "<osgb:polyline>" + ChangeHistory("<!-- x --><osgb:version>2</osgb:version>") + "</osgb:polyline>", kAll, kAll},
        {"a comment in another element after a change history",
         ChangeHistory() + "<osgb:x><!-- x --></osgb:x>", kAll, kAll},
        {"a comment after an empty change history", "<osgb:changeHistory/><osgb:x><!-- x --></osgb:x>", kAll, kAll},
        {"a comment between change histories", ChangeHistory() + "<!-- x -->" + ChangeHistory(), kAll, kAll},
        {"plain change elements again", kVersionDate + kTheme + ChangeHistory(), kAll, kAll},
    };
    // One survey for all: what one file cleared does not carry over to the next.
    TMemberSurvey survey;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TRoadFile file;
        file.Add(RoadLink(1, ChangeHistory()))
            .Add(RoadLink(2, c.Inside))
            .Add(Road(3))
            .Add(RoadLink(4, kVersionDate + ChangeHistory()));
        const TFileLeaveOut got = Survey(survey, file.Finished());
        EXPECT_EQ(got.Phase2Skip, c.Phase2);
        EXPECT_EQ(got.Phase3Skip, c.Phase3);
    }
}

}  // namespace
}  // namespace itn
