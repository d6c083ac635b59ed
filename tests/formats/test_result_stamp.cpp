// The stamp that ties result files to the input they were computed from, and the opening of result
// files that refuses what is not a regular file without waiting on it.
#include "formats/ResultFiles.h"
#include "formats/ResultStamp.h"

#include "tests/formats/StampedResults.h"
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using kelotest::WriteFile;

class ResultStamp : public kelotest::WorkDirTest {};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ResultStampText, ReadsBackOnlyWhatItWrites)
{
    const formats::InputStamp s = formats::StampOf("[ CONTROL DATA ]\n1 0 0\n");
    EXPECT_EQ(s.bytes, 23u);
    EXPECT_NE(formats::StampOf("[ CONTROL DATA ]\n1 0 1\n").hash, s.hash);
    const std::string text = formats::EncodeStamp(s);
    EXPECT_EQ(formats::DecodeStamp(text), s);
    std::string crlf = text;
    crlf.insert(crlf.find('\n'), "\r");
    EXPECT_EQ(formats::DecodeStamp(crlf), s);
    const std::vector<std::string> bad = {
        std::string(),      text.substr(0, text.size() - 1),     text + "\n",
        "input-bytes 22\n", "input-bytes x\ninput-fnv1a64 00\n", "input-bytes 22\ninput-fnv1a64 0g\n"};
    for (const std::string& b : bad) EXPECT_FALSE(formats::DecodeStamp(b)) << b;
    EXPECT_EQ(formats::StampPathOf("/w/Kelo_Input"), "/w/Kelo_Input.stamp");
    EXPECT_EQ(formats::StampPathOf("/w.d/model.txt"), "/w.d/model.stamp");
}

TEST_F(ResultStamp, ResultsCountOnlyForTheInputTheyWereComputedFrom)
{
    const std::string input = (dir_ / "Kelo_Input").string();
    const auto check = [&] { return formats::CheckResultsOfInput(input, "Kelo_Input.dsp"); };
    WriteFile(input, "model A\n");
    const std::string missing = check();
    EXPECT_EQ(missing.rfind("Kelo_Input.dsp: ", 0), 0u) << missing;
    EXPECT_TRUE(Has(missing, "\"Kelo_Input.stamp\" is missing")) << missing;
    EXPECT_TRUE(Has(missing, "; run the analysis first")) << missing;

    resulttest::StampResults(input);
    EXPECT_EQ(check(), "");
    // A copy of the folder keeps its results: only the bytes count.
    const std::filesystem::path copy = dir_ / "copy";
    std::filesystem::create_directory(copy);
    for (const char* f : {"Kelo_Input", "Kelo_Input.stamp"}) std::filesystem::copy_file(dir_ / f, copy / f);
    EXPECT_EQ(formats::CheckResultsOfInput((copy / "Kelo_Input").string(), "Kelo_Input.dsp"), "");

    WriteFile(input, "model B, longer\n");
    EXPECT_TRUE(Has(check(), "it has 16 bytes, the analysed input had 8")) << check();
    WriteFile(input, "model B\n");
    EXPECT_TRUE(Has(check(), "the analysed input had other contents")) << check();
    WriteFile(dir_ / "Kelo_Input.stamp", "input-bytes 8\n");
    EXPECT_TRUE(Has(check(), "\"Kelo_Input.stamp\" is damaged")) << check();
    std::filesystem::remove(input);
    EXPECT_TRUE(Has(check(), "the input \"Kelo_Input\" does not exist; run the analysis first")) << check();
}

// A pipe in the place of a result file, its stamp or the input is refused at once: nobody writes to
// it, so a blocking open would never return.
TEST_F(ResultStamp, PipesAreRefusedWithoutWaiting)
{
    const std::string input = (dir_ / "Kelo_Input").string();
    WriteFile(input, "model\n");
    ASSERT_EQ(::mkfifo((dir_ / "Kelo_Input.stamp").c_str(), 0600), 0);
    EXPECT_TRUE(Has(formats::CheckResultsOfInput(input, "Kelo_Input.eig"), "is not a regular file")) << input;
    ASSERT_EQ(::mkfifo((dir_ / "Kelo_Input.dsp").c_str(), 0600), 0);
    formats::RegularFileStream file;
    std::string why;
    bool missing = true;
    EXPECT_FALSE(file.Open((dir_ / "Kelo_Input.dsp").string(), why, &missing));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(Has(why, "is not a regular file")) << why;
    EXPECT_FALSE(file.Open((dir_ / "nothing").string(), why, &missing));
    EXPECT_TRUE(missing);
    // A regular file reads through the stream as it is.
    WriteFile(dir_ / "Kelo_Input.etr", "a\r\nb");
    ASSERT_TRUE(file.Open((dir_ / "Kelo_Input.etr").string(), why));
    formats::ResultLines lines(file.Stream(), "Kelo_Input.etr", 10);
    ASSERT_TRUE(lines.Next());
    EXPECT_EQ(lines.Line(), "a");
    EXPECT_FALSE(lines.Cut());
    ASSERT_TRUE(lines.Next());
    EXPECT_EQ(lines.Line(), "b");
    EXPECT_TRUE(lines.Cut());
    EXPECT_FALSE(lines.Next());
}

} // namespace
