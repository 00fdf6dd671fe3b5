// Leaving byte ranges out of a load (TNativeXml::SetLeaveOut): the events are those of the text
// without the ranges, while positions (NodeStart, NodeEnd, ErrorPosition, progress) keep
// counting the file's own bytes. From memory, from a plain file (passed over by seeking) and
// from a .gz file (read and dropped), with pages that cut the ranges anywhere.
//
// Passing over an element's content (TXmlNode::SkipContent) is the same idea for one element:
// the events are those of the text without the content, positions those of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gzip_fixtures.h"
#include "input/native_xml.h"
#include "input/text_ranges.h"
#include "input/xml_errors.h"
#include "test_support.h"
#include "xml_test_util.h"

namespace itn {
namespace {

using test::ErrorOf;
using test::TempDir;

// A document as a list of pieces, so that ranges can be named by the pieces they cover.
struct TPieces {
    std::vector<std::string> Parts;

    std::string Text() const {
        std::string s;
        for (const std::string& p : Parts) s += p;
        return s;
    }
    int64_t Begin(size_t Index) const {
        int64_t at = 0;
        for (size_t i = 0; i < Index; ++i) at += static_cast<int64_t>(Parts[i].size());
        return at;
    }
    int64_t End(size_t Index) const { return Begin(Index) + static_cast<int64_t>(Parts[Index].size()); }
    // Pieces First to Last (both included) of each span.
    TTextRanges Ranges(const std::vector<std::pair<size_t, size_t>>& Spans) const {
        TTextRanges ranges;
        for (const auto& [first, last] : Spans) ranges.push_back({Begin(first), End(last)});
        return ranges;
    }
};

// The text with the ranges cut out.
std::string Without(const std::string& Text, const TTextRanges& Ranges) {
    std::string s;
    int64_t at = 0;
    for (const TTextRange& r : Ranges) {
        s.append(Text, static_cast<size_t>(at), static_cast<size_t>(r.Begin - at));
        at = r.End;
    }
    return s + Text.substr(static_cast<size_t>(at));
}

// What a load reports: the events, and where each member (depth-1 element, by its attribute
// "n") starts and ends as NodeStart and NodeEnd give it.
struct TTrace {
    std::vector<std::string> Events;
    std::map<std::string, std::pair<int64_t, int64_t>> Members;
    std::vector<int32_t> Progress;

    void Attach(TNativeXml& Xml) {
        Xml.OnNodeNew = [this](TNativeXml& Doc, TXmlNode& Node) {
            Events.push_back("new " + Node.Name() + " " + std::to_string(Node.TreeDepth()));
            if (Node.TreeDepth() == 1 && Node.ElementType() == xeNormal)
                Members[Node.AttributeByName("n")] = {Doc.NodeStart(), -1};
        };
        Xml.OnNodeLoaded = [this](TNativeXml& Doc, TXmlNode& Node) {
            Events.push_back("loaded " + Node.Name() + " " + std::to_string(Node.TreeDepth()) + " [" +
                             Node.ValueAsString() + "]");
            if (Node.TreeDepth() == 1 && Node.ElementType() == xeNormal) {
                auto& member = Members[Node.AttributeByName("n")];
                EXPECT_EQ(member.first, Doc.NodeStart()) << "NodeStart changed within member " << Node.AttributeByName("n");
                member.second = Doc.NodeEnd();
            }
        };
        Xml.OnProgress = [this](TNativeXml&, int32_t Size) { Progress.push_back(Size); };
    }
};

// Varied text, so that the .gz form spans several buffers of the inflater.
std::string Filler(size_t Size) {
    std::string s;
    unsigned x = 12345;
    while (s.size() < Size) {
        x = x * 1103515245u + 12345u;
        s += std::to_string(x % 1000003) + (x % 7 == 0 ? "\n" : " ");
    }
    return s;
}

// Members of every shape: straight after the start tag, touching each other without blanks,
// a comment, CDATA, deep nesting, one above 1 MiB (more than one piece of any reader), and
// one straight before the end tag's blanks.
TPieces Document(bool ByteOrderMark) {
    return TPieces{{
        std::string(ByteOrderMark ? "\xEF\xBB\xBF" : "") +
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r:Doc xmlns:r=\"urn:x\" fid=\"doc\">",      // 0
        "<r:m n=\"0\"><r:a>first, straight after the start tag</r:a><r:b k=\"v\">&amp; more</r:b></r:m>",  // 1
        "\n  ",                                                                                            // 2
        "<!-- a comment between members, long enough to cross a page or two of the reader -->",           // 3
        "\n  ",                                                                                            // 4
        "<r:m n=\"1\"><r:a>caf\xC3\xA9</r:a><![CDATA[raw <text> & here]]><r:c/></r:m>",                    // 5
        "<r:m n=\"2\"><r:a>touching the members before and after it</r:a></r:m>",                           // 6
        "<r:m n=\"3\"><r:deep><r:deeper><r:deepest> 3 </r:deepest></r:deeper></r:deep></r:m>",             // 7
        "\n  ",                                                                                            // 8
        "<r:m n=\"4\"><r:big>" + Filler(1100 * 1024) + "</r:big></r:m>",                                   // 9
        "\n  ",                                                                                            // 10
        "<r:m n=\"5\"><r:a>second to last</r:a></r:m>",                                                    // 11
        "\n  ",                                                                                            // 12
        "<r:m n=\"6\"><r:a>last member</r:a><r:b/></r:m>",                                                 // 13
        "\n",                                                                                              // 14
        "</r:Doc>\n",                                                                                      // 15
    }};
}

// Member "n" -> its piece in Document.
const std::map<std::string, size_t> kMemberPiece = {{"0", 1}, {"1", 5}, {"2", 6},  {"3", 7},
                                                    {"4", 9}, {"5", 11}, {"6", 13}};

struct TRangeCase {
    const char* What;
    std::vector<std::pair<size_t, size_t>> Spans;  // pieces of Document
};

const TRangeCase kRangeCases[] = {
    {"nothing left out", {}},
    {"the first member, straight after the start tag", {{1, 1}}},
    {"the last member and the blanks up to the end tag", {{13, 14}}},
    {"adjacent ranges of touching members", {{5, 5}, {6, 6}}},
    {"ranges touching a kept member on both sides", {{5, 5}, {7, 7}}},
    {"blanks, a comment and blanks", {{2, 4}}},
    {"the member above 1 MiB", {{9, 9}}},
    {"a run of members with blanks inside", {{5, 10}}},
    {"every member", {{1, 14}}},
    {"many", {{1, 1}, {3, 3}, {6, 6}, {9, 10}, {13, 14}}},
};

enum class TSource { String, File, Gz };
const std::pair<TSource, const char*> kSources[] = {
    {TSource::String, "string"}, {TSource::File, "file"}, {TSource::Gz, ".gz file"}};
// 0: the default page.
const size_t kPages[] = {16, 64, 97, 0};

// A text in memory, in a plain file and in a .gz file.
struct TCopies {
    TCopies(const TempDir& Dir, std::string AText) : Text(std::move(AText)), File(Dir / "doc.xml"), Gz(Dir / "doc.gz") {
        test::WriteFile(File, Text);
        test::WriteFile(Gz, test::GzipMember(Text));
    }
    std::string Text, File, Gz;
};

// Loads a copy of the text with the ranges left out.
void Load(TNativeXml& Xml, TSource Source, const TCopies& Copies, const TTextRanges& Ranges) {
    Xml.SetLeaveOut(Ranges);
    switch (Source) {
        case TSource::String:
            Xml.LoadFromString(Copies.Text);
            break;
        case TSource::File:
            Xml.LoadFromFile(Copies.File);
            break;
        case TSource::Gz:
            Xml.LoadFromFile(Copies.Gz);
            break;
    }
}

TEST(LeaveOut, EventsAreThoseOfTheTextWithoutTheRangesAndPositionsThoseOfTheFile) {
    TempDir dir;
    for (const bool bom : {false, true}) {
        const TPieces doc = Document(bom);
        const std::string text = doc.Text();
        const TCopies copies(dir, text);
        for (const TRangeCase& c : kRangeCases) {
            SCOPED_TRACE(std::string(c.What) + (bom ? ", with a byte-order mark" : ""));
            const TTextRanges ranges = doc.Ranges(c.Spans);
            TTrace expected;
            {
                TNativeXml xml;
                expected.Attach(xml);
                xml.LoadFromString(Without(text, ranges));
            }
            // Kept members start and end where they stand in the whole text.
            std::map<std::string, std::pair<int64_t, int64_t>> places;
            for (const auto& [n, piece] : kMemberPiece) {
                bool kept = true;
                for (const auto& [first, last] : c.Spans) kept = kept && !(first <= piece && piece <= last);
                if (kept) places[n] = {doc.Begin(piece), doc.End(piece)};
            }
            for (const auto& [source, sourceName] : kSources) {
                for (const size_t page : kPages) {
                    SCOPED_TRACE(std::string(sourceName) + ", page " + std::to_string(page));
                    TNativeXml xml;
                    if (page) xml.SetPageSize(page);
                    TTrace got;
                    got.Attach(xml);
                    Load(xml, source, copies, ranges);
                    EXPECT_EQ(got.Events, expected.Events);
                    EXPECT_EQ(got.Members, places);
                    EXPECT_TRUE(xml.ExactPositions());
                    // Progress counts the file's bytes (compressed ones for .gz): never back, up to the size.
                    for (size_t i = 1; i < got.Progress.size(); ++i) ASSERT_LE(got.Progress[i - 1], got.Progress[i]);
                    ASSERT_FALSE(got.Progress.empty());
                    EXPECT_EQ(got.Progress.back(), xml.FileSize());
                }
            }
        }
    }
}

// The ranges hold for one load only.
TEST(LeaveOut, TheNextLoadReadsEverything) {
    const TPieces doc = Document(false);
    TNativeXml xml;
    TTrace whole, once, after;
    whole.Attach(xml);
    xml.LoadFromString(doc.Text());
    once.Attach(xml);
    xml.SetLeaveOut(doc.Ranges({{1, 1}, {13, 14}}));
    xml.LoadFromString(doc.Text());
    after.Attach(xml);
    xml.LoadFromString(doc.Text());
    EXPECT_NE(once.Events, whole.Events);
    EXPECT_EQ(after.Events, whole.Events);
}

// Nothing in a range is parsed: a broken member there goes unnoticed.
TEST(LeaveOut, BrokenTextInsideARangeIsNotParsed) {
    TempDir dir;
    const TPieces doc{{"<r>\n", "<m n=\"a\"><a>1</b></m>", "\n", "<m n=\"b\"><![CDATA[ never closed", "\n",
                       "<m n=\"c\">kept</m>", "\n</r>"}};
    const TCopies copies(dir, doc.Text());
    for (const auto& [source, sourceName] : kSources) {
        SCOPED_TRACE(sourceName);
        TNativeXml xml;
        xml.SetPageSize(16);
        TTrace got;
        got.Attach(xml);
        EXPECT_EQ(ErrorOf([&] { Load(xml, source, copies, doc.Ranges({{1, 2}, {3, 3}})); }), "");
        EXPECT_EQ(got.Events, (std::vector<std::string>{"new r 0", "new m 1", "loaded m 1 [kept]", "loaded r 0 []"}));
    }
}

// An error in a kept member after left-out ranges is placed where it is in the file, so that
// its line and column stay right.
TEST(LeaveOut, AnErrorAfterARangeHasItsPositionInTheFile) {
    TempDir dir;
    struct TErrorCase {
        const char* What;
        std::string Member;      // follows the left-out ranges
        bool ValueInHandler;     // the error comes from a handler reading the value of <v>
    };
    const TErrorCase cases[] = {
        {"incorrect close tag", "<m n=\"bad\">\n  <a>1</b>\n</m>", false},
        {"missing element name", "<m n=\"bad\">\n  <a>1</a>< /></m>", false},
        {"value refused by a handler", "<m n=\"bad\">\n  <v>x1</v>\n</m>", true},
        {"value of a member right before a range", "<v n=\"bad\">1x</v>", true},
    };
    for (const TErrorCase& c : cases) {
        // Ranges before the error and one after it, touching the failing member.
        const TPieces doc{{"<?xml version=\"1.0\"?>\n<r>\n", "<m n=\"0\">" + Filler(300) + "</m>", "\n",
                           "<m n=\"1\">\n" + Filler(200) + "\n</m>", "\n", "<m n=\"2\">kept</m>\n", c.Member,
                           "<m n=\"3\">" + Filler(100) + "</m>", "\n</r>\n"}};
        const TCopies copies(dir, doc.Text());
        const TTextRanges ranges = doc.Ranges({{1, 2}, {3, 3}, {7, 7}});
        auto handler = [&c](TNativeXml&, TXmlNode& Node) {
            if (c.ValueInHandler && Node.Name() == "v") Node.ValueAsInteger();
        };
        for (const auto& [source, sourceName] : kSources) {
            for (const size_t page : kPages) {
                SCOPED_TRACE(std::string(c.What) + ", " + sourceName + ", page " + std::to_string(page));
                TNativeXml whole, left;
                if (page) {
                    whole.SetPageSize(page);
                    left.SetPageSize(page);
                }
                whole.OnNodeLoaded = handler;
                left.OnNodeLoaded = handler;
                const std::string wholeError = ErrorOf([&] { Load(whole, source, copies, {}); });
                const std::string leftError = ErrorOf([&] { Load(left, source, copies, ranges); });
                ASSERT_NE(wholeError, "");
                EXPECT_EQ(leftError, wholeError);
                EXPECT_EQ(left.ErrorPosition(), whole.ErrorPosition());
                EXPECT_GT(left.ErrorPosition(), doc.Begin(6));
            }
        }
    }
}

std::string Utf16LittleEndian(const std::string& Ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : Ascii) out += std::string{c, '\0'};
    return out;
}

// Positions of UTF-16 input are no byte offsets of the text: ranges there are refused.
TEST(LeaveOut, Utf16InputRefusesRangesAndStillLoadsWithout) {
    TempDir dir;
    const TCopies copies(dir, Utf16LittleEndian("<r><a>1</a><b>2</b><c>3</c></r>"));
    const TTextRanges ranges = {{8, 24}};  // <a>1</a> in the UTF-16 bytes, after the mark
    for (const auto& [source, sourceName] : kSources) {
        SCOPED_TRACE(sourceName);
        TNativeXml xml;
        TTrace got;
        got.Attach(xml);
        EXPECT_THROW(Load(xml, source, copies, ranges), std::logic_error);
        got.Events.clear();
        Load(xml, source, copies, {});
        EXPECT_FALSE(xml.ExactPositions());
        EXPECT_EQ(got.Events,
                  (std::vector<std::string>{"new r 0", "new a 1", "loaded a 1 [1]", "new b 1", "loaded b 1 [2]",
                                            "new c 1", "loaded c 1 [3]", "loaded r 0 []"}));
    }
}

// ---- passing over an element's content ---------------------------------------------------

// Calls SkipContent in OnNodeNew of every element named Name, after the handler already set.
void SkipEvery(TNativeXml& Xml, const std::string& Name) {
    Xml.OnNodeNew = [inner = Xml.OnNodeNew, Name](TNativeXml& Doc, TXmlNode& Node) {
        inner(Doc, Node);
        if (Node.Name() == Name) Node.SkipContent();
    };
}

// Member 0 holds the element a:change, whose content (piece 1) is passed over; what follows
// reuses the freed nodes and must be read as usual.
TPieces SkipDocument(const std::string& Content, const std::string& EndTag = "</a:change>") {
    return TPieces{{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r:Doc xmlns:r=\"urn:x\" xmlns:a=\"urn:a\">\n"
                    "<r:m n=\"0\"><r:f><r:v>1</r:v><a:change>",
                    Content,
                    EndTag + "<r:w>2</r:w><a:changes><r:v>3</r:v></a:changes></r:f></r:m>\n"
                             "<r:m n=\"1\"><r:f><r:v>4</r:v><r:x>5</r:x></r:f></r:m>\n</r:Doc>\n"}};
}

TEST(SkipContent, EventsAreThoseOfTheTextWithoutTheContentAndPositionsThoseOfTheFile) {
    struct TSkipCase {
        std::string What, Content, EndTag = "</a:change>";
    };
    std::vector<TSkipCase> cases = {
        {"child elements", "<a:changeDate>2003-06-12</a:changeDate>\n  <a:reason k=\"v>w\">New</a:reason>"},
        {"text and a reference", " some text &amp; more "},
        {"end tags of other elements whose names begin alike",
         "<a:changeDate>1</a:changeDate><a:changes><a:change_x/></a:changes><a:change.y>2</a:change.y>"},
        {"blanks before \">\"", "<a:changeDate>1</a:changeDate>", "</a:change  >"},
        {"a line break before \">\"", "<a:changeDate>1</a:changeDate>", "</a:change\n>"},
        {"an end tag in other letter case", "<a:changeDate>1</a:changeDate>", "</A:Change>"},
        {"blanks after \"</\"", "<a:changeDate>1</a:changeDate>", "</ a:change>"},
        {"blanks after \"<\"", "<a:changeDate>1</a:changeDate>", "< /a:change >"},
        {"many pages of content", Filler(5000) + "<a:x>" + Filler(3000) + "</a:x>" + Filler(70)},
    };
    // The end tag at every place against the pages.
    for (size_t pad = 0; pad <= 40; ++pad)
        cases.push_back({"padding " + std::to_string(pad), "<a:d>" + std::string(pad, 'y') + "</a:d>"});
    TempDir dir;
    for (const TSkipCase& c : cases) {
        SCOPED_TRACE(c.What);
        const TPieces doc = SkipDocument(c.Content, c.EndTag);
        const std::string text = doc.Text();
        TTrace expected, whole;
        {
            TNativeXml xml;
            expected.Attach(xml);
            xml.LoadFromString(Without(text, doc.Ranges({{1, 1}})));
            TNativeXml all;
            whole.Attach(all);
            all.LoadFromString(text);
        }
        ASSERT_NE(whole.Events, expected.Events);
        const TCopies copies(dir, text);
        for (const auto& [source, sourceName] : kSources) {
            for (const size_t page : kPages) {
                SCOPED_TRACE(std::string(sourceName) + ", page " + std::to_string(page));
                TNativeXml xml;
                if (page) xml.SetPageSize(page);
                TTrace got;
                got.Attach(xml);
                SkipEvery(xml, "a:change");
                EXPECT_EQ(ErrorOf([&] { Load(xml, source, copies, {}); }), "");
                EXPECT_EQ(got.Events, expected.Events);
                EXPECT_EQ(got.Members, whole.Members);
                ASSERT_FALSE(got.Progress.empty());
                EXPECT_EQ(got.Progress.back(), xml.FileSize());
            }
        }
    }
}

// Also with members left out around the member that holds the element.
TEST(SkipContent, WorksBetweenLeftOutRanges) {
    TempDir dir;
    const TPieces doc{{"<?xml version=\"1.0\"?>\n<r>\n", "<m n=\"0\">" + Filler(300) + "</m>\n",
                       "<m n=\"1\"><c>" + Filler(200) + "<d/></c><e>kept</e></m>", "<m n=\"2\">" + Filler(100) + "</m>",
                       "\n<m n=\"3\"><c>x</c></m>\n</r>\n"}};
    const TCopies copies(dir, doc.Text());
    const TTextRanges ranges = doc.Ranges({{1, 1}, {3, 3}});
    for (const auto& [source, sourceName] : kSources) {
        for (const size_t page : kPages) {
            SCOPED_TRACE(std::string(sourceName) + ", page " + std::to_string(page));
            TNativeXml xml;
            if (page) xml.SetPageSize(page);
            TTrace got;
            got.Attach(xml);
            SkipEvery(xml, "c");
            Load(xml, source, copies, ranges);
            EXPECT_EQ(got.Events, (std::vector<std::string>{"new xml 0", "loaded xml 0 []", "new r 0", "new m 1", "new c 2", "loaded c 2 []", "new e 2",
                                                            "loaded e 2 [kept]", "loaded m 1 []", "new m 1", "new c 2",
                                                            "loaded c 2 []", "loaded m 1 []", "loaded r 0 []"}));
            EXPECT_EQ(got.Members.at("1"), (std::pair<int64_t, int64_t>{doc.Begin(2), doc.End(2)}));
            EXPECT_EQ(got.Members.at("3").second, doc.End(4) - 6);
        }
    }
}

// An empty element has no content to pass over; UTF-16 text is passed over as UTF-8.
TEST(SkipContent, EmptyElementsAndUtf16Text) {
    const TPieces doc = SkipDocument("<a:changeDate>1</a:changeDate>");
    const std::string text = doc.Text();
    TTrace expected;
    {
        TNativeXml xml;
        expected.Attach(xml);
        xml.LoadFromString(Without(text, doc.Ranges({{1, 1}})));
    }
    for (const size_t page : kPages) {
        SCOPED_TRACE(page);
        TNativeXml xml;
        if (page) xml.SetPageSize(page);
        TTrace got;
        got.Attach(xml);
        SkipEvery(xml, "a:change");
        xml.LoadFromString(Utf16LittleEndian(text));
        EXPECT_EQ(got.Events, expected.Events);
    }

    const std::string empty = "<?xml version=\"1.0\"?><r><a:change/><a:change k='1'/><b>1</b></r>";
    TTrace plain, got;
    TNativeXml xml;
    plain.Attach(xml);
    xml.LoadFromString(empty);
    got.Attach(xml);
    SkipEvery(xml, "a:change");
    xml.LoadFromString(empty);
    EXPECT_EQ(got.Events, plain.Events);
}

// Single-byte text in another encoding is read as usual: the request is ignored.
TEST(SkipContent, IgnoredForSingleByteTextInAnotherEncoding) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><a:change><d>caf\xE9</d>"
                             "</a:change><b>\xE9t\xE9</b></r>";
    TTrace plain, got;
    TNativeXml xml;
    xml.SetPageSize(16);
    plain.Attach(xml);
    xml.LoadFromString(text);
    got.Attach(xml);
    SkipEvery(xml, "a:change");
    xml.LoadFromString(text);
    EXPECT_EQ(got.Events, plain.Events);
    EXPECT_NE(std::find(got.Events.begin(), got.Events.end(), "new d 2"), got.Events.end());
}

// Errors while or after passing over content: the end tag missing at the end of the input,
// and an error after the element placed where it is in the file.
TEST(SkipContent, Errors) {
    const struct {
        const char* What;
        std::string Text, Error;
    } cases[] = {
        {"no end tag", "<?xml version=\"1.0\"?><r><a:change><d>1</d>" + Filler(200),
         "Missing close tag in element a:change"},
        {"the end tag cut short", "<?xml version=\"1.0\"?><r><a:change><d>1</d></a:change",
         "Missing close tag in element a:change"},
        {"only the end tag of an element whose name begins alike", "<?xml version=\"1.0\"?><r><a:change></a:changes>",
         "Missing close tag in element a:change"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const TCopies copies(dir, c.Text);
        for (const auto& [source, sourceName] : kSources) {
            for (const size_t page : kPages) {
                SCOPED_TRACE(std::string(c.What) + ", " + sourceName + ", page " + std::to_string(page));
                TNativeXml xml;
                if (page) xml.SetPageSize(page);
                xml.OnNodeNew = [](TNativeXml&, TXmlNode&) {};
                SkipEvery(xml, "a:change");
                EXPECT_EQ(ErrorOf<EXmlParseError>([&] { Load(xml, source, copies, {}); }), c.Error);
            }
        }
    }

    const std::string bad = "<?xml version=\"1.0\"?>\n<r>\n<a:change>\n" + Filler(500) + "\n</a:change>\n<b>1</c>\n</r>\n";
    const TCopies copies(dir, bad);
    for (const auto& [source, sourceName] : kSources) {
        for (const size_t page : kPages) {
            SCOPED_TRACE(std::string(sourceName) + ", page " + std::to_string(page));
            TNativeXml whole, skipping;
            if (page) {
                whole.SetPageSize(page);
                skipping.SetPageSize(page);
            }
            skipping.OnNodeNew = [](TNativeXml&, TXmlNode&) {};
            SkipEvery(skipping, "a:change");
            const std::string wholeError = ErrorOf([&] { Load(whole, source, copies, {}); });
            EXPECT_EQ(wholeError, "Incorrect close tag in element b");
            EXPECT_EQ(ErrorOf([&] { Load(skipping, source, copies, {}); }), wholeError);
            EXPECT_EQ(skipping.ErrorPosition(), whole.ErrorPosition());
        }
    }
}

// ---- not keeping an element's text -----------------------------------------------------

// Every element but r:a ignores its value: the events are those of a whole load with only the
// values of r:a kept, CDATA sections and children of ignored elements included.
TEST(IgnoreValue, EventsStayValuesGo) {
    const std::string text = Document(false).Text();
    auto attach = [](TNativeXml& Xml, std::vector<std::string>& Events, bool Ignore) {
        Xml.OnNodeNew = [&Events, Ignore](TNativeXml&, TXmlNode& Node) {
            Events.push_back("new " + Node.Name() + " " + std::to_string(Node.TreeDepth()));
            if (Ignore && Node.Name() != "r:a") Node.IgnoreValue();
        };
        Xml.OnNodeLoaded = [&Events, Ignore](TNativeXml&, TXmlNode& Node) {
            const bool kept = !Ignore || Node.Name() == "r:a" || Node.ElementType() != xeNormal;
            Events.push_back("loaded " + Node.Name() + " [" + (kept ? Node.ValueAsString() : "-") + "]");
            if (!kept) {
                EXPECT_EQ(Node.ValueDirect(), "") << Node.Name();
            }
        };
    };
    std::vector<std::string> whole, ignoring;
    {
        TNativeXml xml;
        attach(xml, whole, false);
        xml.LoadFromString(text);
        for (std::string& e : whole) {
            // What the ignoring load shows in place of an ignored value.
            const bool element = e.rfind("loaded r:", 0) == 0 && e.rfind("loaded r:a ", 0) != 0;
            if (element) e = e.substr(0, e.find(" [")) + " [-]";
        }
    }
    TempDir dir;
    const TCopies copies(dir, text);
    for (const size_t page : kPages) {
        SCOPED_TRACE("page " + std::to_string(page));
        TNativeXml xml;
        if (page) xml.SetPageSize(page);
        ignoring.clear();
        attach(xml, ignoring, true);
        Load(xml, TSource::File, copies, {});
        EXPECT_EQ(ignoring, whole);
    }
}

// The content of an element whose value is ignored is still checked.
TEST(IgnoreValue, ErrorsInsideAreRaisedAsBefore) {
    const std::string bad = "<?xml version=\"1.0\"?>\n<r>\n<x>text " + Filler(300) + " <b>1</c>\n</x>\n</r>\n";
    TNativeXml whole, ignoring;
    ignoring.OnNodeNew = [](TNativeXml&, TXmlNode& Node) { Node.IgnoreValue(); };
    const std::string wholeError = ErrorOf([&] { whole.LoadFromString(bad); });
    EXPECT_EQ(wholeError, "Incorrect close tag in element b");
    EXPECT_EQ(ErrorOf([&] { ignoring.LoadFromString(bad); }), wholeError);
    EXPECT_EQ(ignoring.ErrorPosition(), whole.ErrorPosition());
}

}  // namespace
}  // namespace itn
