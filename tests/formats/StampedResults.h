#pragma once
// Result files written by hand count as the results of the input beside them only with the stamp the
// solver leaves after a run (formats/ResultStamp.h). These write it, through the product's encoder.
#include "formats/ResultStamp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace resulttest {

// Writes the stamp of the input file `input` (which must exist) beside it, as the solver does at the
// end of a run.
inline void StampResults(const std::filesystem::path& input)
{
    std::ifstream in(input, std::ios::binary);
    ASSERT_TRUE(in) << input;
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::ofstream(formats::StampPathOf(input.string()), std::ios::binary)
        << formats::EncodeStamp(formats::StampOf(bytes.str()));
}

// Writes `text` as the input file `input` and stamps the results beside it.
inline void WriteStampedInput(const std::filesystem::path& input, const std::string& text = "input\n")
{
    std::ofstream(input, std::ios::binary) << text;
    StampResults(input);
}

} // namespace resulttest
