// Reading one urban paths file: where features are found, their values as the converter has
// always taken them (checked against a whole-document parser), files that are missing, empty or
// no documents, .gz input, and large files read in two parts at once.
#include "urban/urban_file_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "gzip_fixtures.h"
#include "input/gz_input.h"
#include "io/errors.h"
#include "test_support.h"
#include "urban/urban_parse_errors.h"
#include "urban_test_util.h"

namespace itn {
namespace {

using namespace test;

TUrbanFileFeatures Read(const std::string& FileName, int64_t TwoPartsFrom = kUrbanTwoPartsFrom) {
    return ReadUrbanFile(FileName, nullptr, nullptr, nullptr, TwoPartsFrom);
}

// The text of a node as the whole-document reading gave it: the text of all its descendants
// (attributes: the value), each line break as CR LF.
std::string DomText(const pugi::xml_node& Node) {
    std::string raw;
    for (pugi::xml_node n = Node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) raw += n.value();
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != Node && !n.next_sibling()) n = n.parent();
        if (n == Node) break;
        n = n.next_sibling();
    }
    std::string text;
    for (const char c : raw) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

std::string DomAttribute(const char* Value) {
    std::string text;
    for (const char* c = Value; *c; ++c) text += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
    return text;
}

// Element content and attribute values of every odd kind give what a whole-document parser,
// configured as the converter's reading was, makes of them.
TEST(UrbanFileReaderTest, ValuesAreThoseOfTheDocumentModel) {
    TempDir dir;
    const std::vector<std::string> contents = {
        "Path",                       "Foot&amp;bridge",           "a&#x41;b&#66;",      "x&#X41;y&#;&#xZ;&#12a;",
        "&unknown; &amp &lt;&gt;",    "&apos;&quot;",              "  spaced  ",         "line1\nline2",
        "l1\r\nl2\rl3",               "<![CDATA[cd\r\nata]]>",     "a<!-- c -->b",       " a <!-- c -->  b ",
        "a<x>in<y>deep</y></x>b",     "<![CDATA[  ]]> ",           "   ",                "",
        "caf\xC3\xA9",                "a&#0;cut",                  "a&#10;b&#13;c",      "tab\there",
        "<?pi x?>q",                  "a<x/> b",                   "&#x1F600;&#233;",    "1,2<!--c--> 3,4",
        "\r\n  <![CDATA[x]]>\r\n y ", "a&#4294967361;b",
    };
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        // The same content as element text and, with markup taken out, as an attribute value.
        std::string attribute = content;
        for (const char* markup : {"<![CDATA[", "]]>", "<!-- c -->", "<!--c-->", "<?pi x?>", "<x>", "</x>", "<y>",
                                   "</y>", "<x/>"}) {
            for (size_t at; (at = attribute.find(markup)) != std::string::npos;) attribute.erase(at, std::strlen(markup));
        }
        const std::string document = UrbanDocument(
            {"<osgb:networkMember><osgb:PathLink fid='" + attribute + "'><osgb:descriptiveTerm>" + content +
             "</osgb:descriptiveTerm></osgb:PathLink></osgb:networkMember>"});
        WriteFile(dir / "urban.gml", document);
        const TUrbanFileFeatures read = Read(dir / "urban.gml");
        ASSERT_EQ(read.PathLinks.size(), 1u);

        std::string text = document;
        pugi::xml_document dom;
        ASSERT_TRUE(dom.load_buffer_inplace(text.data(), text.size(), pugi::parse_default | pugi::parse_fragment,
                                            pugi::encoding_utf8));
        const pugi::xml_node link = dom.document_element().child("osgb:networkMember").child("osgb:PathLink");
        const std::string fid = DomAttribute(link.attribute("fid").value());
        EXPECT_EQ(read.PathLinks[0].Link.DescriptiveTerm, DomText(link.child("osgb:descriptiveTerm")));
        EXPECT_EQ(read.PathLinks[0].Link.PathLinkID, fid.size() > 4 ? fid.substr(4, 16) : "");
    }
}

// Bytes that are not UTF-8 read as U+FFFD whatever the declaration says; a byte-order mark is
// passed over.
TEST(UrbanFileReaderTest, TextIsUtf8WhateverTheDeclarationSays) {
    TempDir dir;
    WriteFile(dir / "urban.gml", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?>\n<r>" +
                                     PathLink("4000000000000001", "Caf\xC3\xA9 x\xE9y", "1,2") + "</r>");
    const TUrbanFileFeatures read = Read(dir / "urban.gml");
    ASSERT_EQ(read.PathLinks.size(), 1u);
    EXPECT_EQ(read.PathLinks[0].Link.DescriptiveTerm, "Caf\xC3\xA9 x\xEF\xBF\xBDy");
}

// Features only where the converter has always looked: names as written (prefix included),
// below the document element's members; several features in one member; the first of each
// part; integers of attributes.
TEST(UrbanFileReaderTest, FeaturesAndTheirPartsWhereTheConverterLooks) {
    TempDir dir;
    WriteFile(dir / "urban.gml",
              "<r xmlns:osgb='urn:x' xmlns:os='urn:x'>"
              "<osgb:networkMember>"
              "<osgb:PathLink fid='osgb4000000000000001'>"
              "<osgb:descriptiveTerm>First</osgb:descriptiveTerm><osgb:descriptiveTerm>Second</osgb:descriptiveTerm>"
              "<osgb:polyline><gml:LineString/></osgb:polyline>"
              "<osgb:polyline><gml:LineString><gml:coordinates>1,2</gml:coordinates></gml:LineString></osgb:polyline>"
              "<osgb:directedNode orientation='-' gradeSeparation=' +3 '/>"
              "<osgb:directedNode orientation='+' gradeSeparation='2147483648'/>"
              "<osgb:directedNode Orientation='-' gradeSeparation='9'/>"
              "</osgb:PathLink>"
              "<osgb:PathNode fid='osgb4100000000000001'/>"
              "</osgb:networkMember>"
              "<os:networkMember><osgb:PathLink fid='osgb4000000000000002'/></os:networkMember>"
              "<osgb:networkMember><x><osgb:PathLink fid='osgb4000000000000003'/></x></osgb:networkMember>"
              "<osgb:pathInformationMember><osgb:PathLinkInformation fid='osgb4300000000000001'>"
              "<osgb:referenceToPathLink xlink:href='#osgb4000000000000001'/>"
              "<osgb:referenceToPathLink xlink:href='#osgb4000000000000009'/>"
              "<osgb:environmentQualifier><osgb:classification>Alley</osgb:classification></osgb:environmentQualifier>"
              "</osgb:PathLinkInformation></osgb:pathInformationMember>"
              "<osgb:networkMember><osgb:ConnectingLink fid='osgb4400000000000001'>"
              "<osgb:directedNode orientation='+' xlink:href='#osgb41000000000000019999' gradeSeparation='1'/>"
              "<osgb:directedNode orientation='x' xlink:href='#osgb4100000000000002' gradeSeparation='1'/>"
              "</osgb:ConnectingLink></osgb:networkMember>"
              "<osgb:departedMember><osgb:DepartedFeature fid='osgb4000000000000009'/></osgb:departedMember>"
              "</r>");
    const TUrbanFileFeatures read = Read(dir / "urban.gml");
    ASSERT_EQ(read.PathLinks.size(), 1u);
    const TUrbanFileFeatures::TPathLink& link = read.PathLinks[0];
    EXPECT_EQ(link.Link.PathLinkID, "4000000000000001");
    EXPECT_TRUE(link.HasTerm && link.HasCoords);
    EXPECT_EQ(link.Link.DescriptiveTerm, "First");
    EXPECT_EQ(link.Link.Coords, "1,2");
    EXPECT_EQ(link.Link.StartNodeGradeSeparation, 3);
    EXPECT_EQ(link.Link.EndNodeGradeSeparation, 0);  // not a 32-bit integer
    ASSERT_EQ(read.PathNodes.size(), 1u);
    EXPECT_FALSE(read.PathNodes[0].HasCoords);
    ASSERT_EQ(read.PathLinkInformation.size(), 1u);
    EXPECT_EQ(read.PathLinkInformation[0].Reference, "4000000000000001");
    EXPECT_EQ(read.PathLinkInformation[0].Classification, "Alley");
    ASSERT_EQ(read.ConnectingLinks.size(), 1u);
    const auto& ends = read.ConnectingLinks[0].Ends;
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].Node, "41000000000000019999");
    EXPECT_EQ(ends[0].Orientation, '+');
    EXPECT_EQ(ends[0].GradeSeparation, 1);
    EXPECT_EQ(ends[1].Orientation, 0);
    ASSERT_EQ(read.Departed.size(), 1u);
    EXPECT_EQ(read.Departed[0], "4000000000000009");
    EXPECT_EQ(read.FirstPassCount(), 3);
}

TEST(UrbanFileReaderTest, MissingOrEmptyFileHoldsNothingAndAFolderCannotBeOpened) {
    TempDir dir;
    WriteFile(dir / "empty.gml", "");
    WriteFile(dir / "empty.gz", GzipMember(""));
    for (const std::string& name :
         {dir / "missing.gml", dir / "missing-folder/x.gml", dir / "empty.gml", dir / "empty.gz"}) {
        const TUrbanFileFeatures read = Read(name);
        EXPECT_EQ(read.FirstPassCount() + static_cast<int64_t>(read.ConnectingLinks.size()), 0) << name;
    }
    std::filesystem::create_directory(dir / "folder.gml");
    try {
        Read(dir / "folder.gml");
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + (dir / "folder.gml") + "\". Is a directory");
    }
    EXPECT_THROW(Read(dir / "missing.gz"), EFOpenError);
    WriteFile(dir / "bad.gz", "");
    EXPECT_THROW(Read(dir / "bad.gz"), EGzError);
}

// Text that is no document is refused with the reason and place the converter has always
// given, also where the streaming reader alone would have read on.
TEST(UrbanFileReaderTest, TextThatIsNotWellFormedRaisesWithTheDocumentParsersReason) {
    TempDir dir;
    using namespace std::string_literals;
    const struct {
        std::string Text;
        const char* Message;
    } cases[] = {
        {"<r>\n  <a>\n  </b>\n</r>", "Start-end tags mismatch (bad.gml, line 3, column "},
        {"<r>\n<a x='1></r>", "(bad.gml, line 2, column "},
        {"<r><a></a>", "(bad.gml, line 1, column "},
        {"   \n ", "No document element found (bad.gml, line "},
        {"<r/>\n<s/>", "More than one root element (bad.gml, line 2, column "},
        {"<r/> tail", "Text outside the root element (bad.gml, line 1, column "},
        {"<r/>x", "Text outside the root element (bad.gml, line 1, column "},
        {"junk\n<r/>", "Text outside the root element (bad.gml, line 1, column 1)"},
        {"<r/><![CDATA[x]]>", "Text outside the root element (bad.gml, line 1, column "},
        // Read past by the road files' reader:
        {"<r><a></A></r>", "Start-end tags mismatch (bad.gml, line 1, column "},
        {"<r>< a/></r>", "(bad.gml, line 1, column "},
        {"<r><a x=1/></r>", "Error parsing element attribute (bad.gml, line 1, column "},
        {"<r><a x/></r>", "Error parsing element attribute (bad.gml, line 1, column "},
        {"<r><a x='1'y='2'/></r>", "Error parsing element attribute (bad.gml, line 1, column "},
        {"<r><!x></r>", "(bad.gml, line 1, column "},
        {"<r/><!-- open", "Error parsing comment (bad.gml, line 1, column "},
        {"<r><a x='\0'/></r>"s, "(bad.gml, line 1, column "},
        {"<r><!DOCTYPE x></r>", "Error parsing document type declaration (bad.gml, line 1, column "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        WriteFile(dir / "bad.gml", c.Text);
        try {
            Read(dir / "bad.gml");
            ADD_FAILURE() << "read without error";
        } catch (const EXML& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.Message), std::string::npos) << message;
            EXPECT_EQ(message.back(), ')') << message;
        }
    }
}

// A .gz file is inflated as it is read; bad gzip data fails naming the file and the byte, and
// nothing is written beside the input.
TEST(UrbanFileReaderTest, GzInputIsReadInPlace) {
    TempDir dir;
    const std::string gz = dir / "paths.gz";
    for (const TGzCase& c : GzCases(1500000)) {
        SCOPED_TRACE(c.What);
        WriteFile(gz, c.Bytes);
        try {
            Read(gz);
            EXPECT_TRUE(c.Good()) << "no error";
        } catch (const EGzError& e) {
            const std::string message = e.what();
            EXPECT_FALSE(c.Good()) << message;
            EXPECT_NE(message.find("\"" + gz + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.Expected), std::string::npos) << message;
            if (c.Offset >= 0) EXPECT_NE(message.find("byte " + std::to_string(c.Offset)), std::string::npos) << message;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
        EXPECT_EQ(ReadFile(gz), c.Bytes);
    }
    WriteFile(dir / "bad.gz", GzipMember("<r>\n  <a>\n  </b>\n</r>"));
    try {
        Read(dir / "bad.gz");
        ADD_FAILURE();
    } catch (const EXML& e) {
        // Where in the inflated text, as for a plain file.
        EXPECT_EQ(std::string(e.what()), "Start-end tags mismatch (bad.gz, line 3, column 5)");
    }
}

bool SameFeatures(const TUrbanFileFeatures& A, const TUrbanFileFeatures& B) {
    auto ids = [](const TUrbanFileFeatures& F) {
        std::vector<std::string> all;
        F.Departed.ForEach([&](const std::string& x) { all.push_back("D" + x); });
        F.PathLinks.ForEach([&](const auto& x) {
            all.push_back("L" + x.Link.PathLinkID + x.Link.DescriptiveTerm + x.Link.Coords +
                          (x.BadCoordinate ? "@" + std::to_string(x.BadCoordinate->Position) : ""));
        });
        F.PathNodes.ForEach([&](const auto& x) { all.push_back("N" + x.Node.PathNodeId + x.Node.Coords); });
        F.ConnectingNodes.ForEach([&](const auto& x) { all.push_back("C" + x.Node.ConnectingNodeID + x.Node.RefToItn); });
        F.ConnectingLinks.ForEach([&](const auto& x) { all.push_back("K" + x.Toid + std::to_string(x.Ends.size())); });
        F.PathLinkInformation.ForEach([&](const auto& x) { all.push_back("I" + x.Toid + x.Classification); });
        return all;
    };
    return ids(A) == ids(B);
}

// A file read in two parts at once gives the features of one reading, in order; a guessed
// start of the second part that is no member's start (inside a comment, an attribute, CDATA,
// a member) leaves the whole file to the first reader; an error in either part is the file's.
// Where a bad coordinate text ends is a place in the whole file in either part.
TEST(UrbanFileReaderTest, TwoPartsGiveTheFeaturesOfOneReading) {
    TempDir dir;
    std::vector<std::string> members;
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(1000000000000000 + i);
        members.push_back(PathLink("40" + n.substr(2), "Path " + std::to_string(i), i % 100 == 50 ? "1,2 x,4" : "1,2 3,4") + "\n");
        if (i % 7 == 0) members.push_back(Departed("41" + n.substr(2)) + "\n");
        if (i % 5 == 0) members.push_back(ConnectingLink("44" + n.substr(2), {{"-", "41" + n.substr(2)}}) + "\n");
    }
    const std::string whole = UrbanDocument(members);
    const size_t middle = whole.size() / 2;
    auto LineAfter = [&whole](size_t At) { return whole.find('\n', At) + 1; };
    const std::string member = members[members.size() / 2];
    const struct {
        const char* What;
        std::string Text;
        bool Good;
    } cases[] = {
        {"members", whole, true},
        {"in a comment", whole.substr(0, middle) + "<!-- <osgb:networkMember> -->" + whole.substr(middle), true},
        {"in CDATA", whole.substr(0, whole.rfind("<gml:coordinates>", middle) + 17) + "<![CDATA[<osgb:xMember>]]>" +
                         whole.substr(whole.rfind("<gml:coordinates>", middle) + 17), true},
        {"first part bad", whole.substr(0, LineAfter(middle / 2)) + "</x>" + whole.substr(LineAfter(middle / 2)), false},
        {"second part bad", whole.substr(0, LineAfter(middle * 3 / 2)) + "</x>" + whole.substr(LineAfter(middle * 3 / 2)),
         false},
        {"no end", whole.substr(0, whole.size() - 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile(dir / "urban.gml", c.Text);
        std::string once, twice;
        TUrbanFileFeatures one, two;
        try {
            one = Read(dir / "urban.gml");
        } catch (const EXML& e) {
            once = e.what();
        }
        try {
            two = Read(dir / "urban.gml", 1);
        } catch (const EXML& e) {
            twice = e.what();
        }
        EXPECT_EQ(once.empty(), c.Good) << once;
        EXPECT_EQ(twice, once);
        EXPECT_TRUE(SameFeatures(one, two));
        if (c.Good) EXPECT_EQ(one.PathLinks.size(), 400u);
    }
}

}  // namespace
}  // namespace itn
