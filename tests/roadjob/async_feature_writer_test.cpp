#include "roadjob/async_feature_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "roadjob/line_location.h"
#include "test_support.h"

namespace itn {
namespace {

// Keeps what reaches the writer; fails at one record when asked to.
class TRecordingWriter : public TGISWrite {
public:
    int32_t FailAt = -1;
    std::vector<std::string> Texts;
    std::vector<std::vector<TFloatPoint>> Sections;

protected:
    void StartObject(int32_t NumParts, const std::string& Attrib) override {
        if (static_cast<int32_t>(Texts.size()) == FailAt) throw std::runtime_error("Stream write error");
        TGISWrite::StartObject(NumParts, Attrib);
        Texts.push_back(Attrib);
    }
    void WriteSection(int32_t Index, const TFloatPointArrayEx& SegList) override {
        TGISWrite::WriteSection(Index, SegList);
        Sections.emplace_back(SegList.Pnt.begin(), SegList.Pnt.begin() + SegList.Count);
    }
};

void AddFeatures(TAsyncFeatureWriter& Output, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i) {
        const TFloatPoint points[] = {{double(i), 0}, {double(i), 1}, {double(i), 2}};
        Output.Add(std::to_string(i), points, 2 + i % 2);
    }
}

// A MIF network written from coordinate texts (taken as they stand where they are plain) is the
// one written from the points those texts read as, for every form of text.
TEST(AsyncFeatureWriterTest, CoordinateTextsGiveTheFileTheirPointsGive) {
    const char* texts[] = {
        "437000.50,115000 437100.25,115000.125 437200,115010",  // plain
        "437000,115000",                                          // one vertex: a line of length 0
        " 1,2\n\t3,4 ",                                           // two: a line
        "",                                                       // none
        "-0.000,0 007.25,12. 1.5,2.5",                            // redundant zeros and sign
        "0.0001,1 0.00001,2 3,4",                                 // below 0.0001: an exponent
        "1e5,2 3,4 5,6",                                          // not plain
        "1,2,3 4,5,6 7,8,9",                                      // heights
        "5 6 7",                                                  // no comma
        "1234567890123456,1 2,3 4,5",                             // 16 digits
        "+1,2 3,4 5,6",                                           // a plus sign
        "nan,1 2,3 4,5",                                          // not a number
    };
    const std::filesystem::path dir = std::filesystem::path(ITN_BINARY_DIR) / "tests" / "async_plain_sections";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const bool asText : {true, false}) {
        std::unique_ptr<TGISWrite> writer = TGISWrite::GetGISObject(gfMIF);
        writer->FileName = (dir / (asText ? "text" : "points")).string();
        writer->StartHeader(1, otPline);
        writer->AddField("ID", gfInteger, 0, 0);
        TAsyncFeatureWriter output(*writer);
        TFloatPointArrayEx points;
        int32_t id = 0;
        for (const char* text : texts) {
            const std::string record = std::to_string(++id);
            if (asText) {
                output.AddCoordinates(record, text);
            } else {
                ParseCoordinates(text, points);
                output.Add(record, points.Pnt.data(), points.Count);
            }
        }
        output.Finish();
        writer->Close();
    }
    EXPECT_EQ(test::ReadFile((dir / "text.mif").string()), test::ReadFile((dir / "points.mif").string()));
    EXPECT_EQ(test::ReadFile((dir / "text.mid").string()), test::ReadFile((dir / "points.mid").string()));
    EXPECT_NE(test::ReadFile((dir / "text.mif").string()).find("437100.25 115000.125"), std::string::npos);
}

TEST(AsyncFeatureWriterTest, WritesEveryFeatureInOrder) {
    TRecordingWriter writer;
    writer.StartHeader(1, otPline);
    writer.AddField("ID", gfInteger, 0, 0);
    TAsyncFeatureWriter output(writer);
    AddFeatures(output, 10000);
    output.Finish();
    ASSERT_EQ(writer.Texts.size(), 10000u);
    ASSERT_EQ(writer.Sections.size(), 10000u);
    for (int32_t i = 0; i < 10000; i += 777) {
        EXPECT_EQ(writer.Texts[i], std::to_string(i));
        ASSERT_EQ(writer.Sections[i].size(), static_cast<size_t>(2 + i % 2));
        EXPECT_EQ(writer.Sections[i].back(), (TFloatPoint{double(i), double(1 + i % 2)}));
    }
}

TEST(AsyncFeatureWriterTest, ErrorOfTheWriterReachesTheCaller) {
    TRecordingWriter writer;
    writer.FailAt = 3000;
    writer.StartHeader(1, otPline);
    writer.AddField("ID", gfInteger, 0, 0);
    TAsyncFeatureWriter output(writer);
    try {
        AddFeatures(output, 50000);
        output.Finish();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    EXPECT_EQ(writer.Texts.size(), 3000u);
}

}  // namespace
}  // namespace itn
