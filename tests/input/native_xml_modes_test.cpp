// The streaming reader's opt-in modes for readers that must see a document exactly: text runs
// handed over whole, attributes as written, UTF-8 whatever the file says, and the strict mode.
#include "input/native_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace itn {
namespace {

using namespace std::string_literals;

// Records element events and the text runs of elements named "t" and everything inside them.
class TRunLog final : public TXmlNodeHandler {
public:
    std::vector<std::string> Lines;
    void NodeNew(TXmlNode& Node) override {
        if (Node.ElementType() != xeNormal) return;
        if (Node.Name() == "t" || inside_ > 0) {
            Node.ReportTextRuns();
            ++inside_;
        }
        Lines.push_back("<" + Node.Name());
    }
    void NodeLoaded(TXmlNode& Node) override {
        if (Node.ElementType() == xeCData && inside_ > 0) Lines.push_back("cdata " + Node.ValueDirect());
        if (Node.ElementType() != xeNormal) return;
        if (inside_ > 0) --inside_;
        Lines.push_back(">" + Node.Name() + " value=" + Node.ValueDirect());
    }
    void NodeText(TXmlNode& Node, std::string_view Run) override {
        Lines.push_back("run " + Node.Name() + " [" + std::string(Run) + "]");
    }

private:
    int inside_ = 0;
};

// Every run as written (blanks, references and line ends kept), in order between the events
// of the children; runs of other elements are not reported.
TEST(NativeXmlModes, TextRunsOfElementsThatAskForThem) {
    TNativeXml xml;
    TRunLog log;
    xml.NodeHandler = &log;
    xml.LoadFromString("<r>skip<t> a &amp;\r\n<!--c--> b<x>in</x>  <![CDATA[d]]>e </t><t>only</t><t/></r>");
    const std::vector<std::string> expected = {
        "<r", "<t", "run t [ a &amp;\r\n]", "run t [ b]", "<x", "run x [in]", ">x value=in", "run t [  ]",
        "cdata d", "run t [e ]", ">t value=", "<t", "run t [only]", ">t value=only", "<t", ">t value=", ">r value=skip"};
    EXPECT_EQ(log.Lines, expected);
}

TEST(NativeXmlModes, AttributeAsWrittenMatchesNamesExactly) {
    TNativeXml xml;
    std::vector<std::string> seen;
    xml.OnNodeNew = [&](TNativeXml&, TXmlNode& Node) {
        if (Node.Name() != "a") return;
        for (const char* name : {"fid", "FID", "x", "y", "missing"}) {
            std::string_view value;
            seen.push_back(Node.AttributeAsWritten(name, value) ? std::string(value) : "-");
        }
    };
    xml.LoadFromString("<r><a FID='upper' fid=\"1&amp;2\" x='a\"b' fid='second' y=\"\"/></r>");
    EXPECT_EQ(seen, (std::vector<std::string>{"1&amp;2", "upper", "a\"b", "", "-"}));
}

// Without AssumeUtf8 a declared single-byte encoding is converted and a UTF-16 mark switches
// the reading; with it, the bytes reach the handlers as they are (only a UTF-8 mark is dropped).
TEST(NativeXmlModes, AssumeUtf8PassesTheBytesAsTheyAre) {
    const struct {
        std::string Text;
        std::string Plain, Utf8;
    } cases[] = {
        {"<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9</r>", "\xC3\xA9", "\xE9"},
        {"\xEF\xBB\xBF<r>\xC3\xA9</r>", "\xC3\xA9", "\xC3\xA9"},
        {"<r>\xC3\xA9</r>", "\xC3\x83\xC2\xA9", "\xC3\xA9"},  // no declaration: single-byte text by default
    };
    for (const auto& c : cases) {
        for (const bool utf8 : {false, true}) {
            TNativeXml xml;
            xml.AssumeUtf8 = utf8;
            std::string value;
            xml.OnNodeLoaded = [&](TNativeXml&, TXmlNode& Node) {
                if (Node.Name() == "r") value = Node.ValueDirect();
            };
            xml.LoadFromString(c.Text);
            EXPECT_EQ(value, utf8 ? c.Utf8 : c.Plain) << c.Text << " " << utf8;
        }
    }
    TNativeXml xml;
    xml.AssumeUtf8 = true;
    EXPECT_THROW(xml.LoadFromString("\xFF\xFE<\0r\0/\0>\0"s), EXmlParseError);  // UTF-16 read as bytes: no element
}

// What the default mode reads past, the strict mode refuses; well-formed documents read alike.
TEST(NativeXmlModes, StrictModeRefusesWhatIsNotWellFormed) {
    const std::string refused[] = {
        "x<r/>",
        "<r/>x",
        "<r/><![CDATA[x]]>",
        "<r><a></A></r>",
        "<r><a></ a></r>",
        "<r>< a/></r>",
        "<r><a x=1/></r>",
        "<r><a x/></r>",
        "<r><a x='1'y='2'/></r>",
        "<r><1a/></r>",
        "<r><a$b/></r>",
        "<r><!x></r>",
        "<r><!ELEMENT x ANY></r>",
        "<r><? x?></r>",
        "<r/><!-- open",
        "<r/><?pi open",
        "<r><!DOCTYPE x></r>",
        "<!DOCTYPE r [ stray ]><r/>",
        "<!DOCTYPE r [<a/>]><r/>",
        "<r>\0</r>"s,
    };
    for (const std::string& text : refused) {
        TNativeXml lenient;
        EXPECT_NO_THROW(lenient.LoadFromString(text)) << text;
        TNativeXml strict;
        strict.Strict = true;
        EXPECT_THROW(strict.LoadFromString(text), EXmlParseError) << text;
    }
    const std::string accepted[] = {
        "<?xml version='1.0'?>\n<!-- c -->\n<!DOCTYPE r [<!ELEMENT r ANY> <!ENTITY e 'x'>]>\n<r a=\"1\"\tb = '2' >"
        "<_:x.y-z/><a /><\xC3\xA9/><?pi x?><![CDATA[<]]></r  >\n<?pi after?>\n",
        "\xEF\xBB\xBF<r/>",
    };
    for (const std::string& text : accepted) {
        TNativeXml strict;
        strict.Strict = true;
        EXPECT_NO_THROW(strict.LoadFromString(text)) << text;
    }
}

}  // namespace
}  // namespace itn
