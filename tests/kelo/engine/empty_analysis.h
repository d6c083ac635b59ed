#pragma once
// Test helper: an analysis object built over an empty input file in a scratch folder, for tests that
// fill its members by hand.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class EmptyAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("kelo_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "empty.txt").close();
        a = std::make_unique<CAnalysis>((dir / "empty.txt").string(), messages);
    }
    void TearDown() override
    {
        a.reset();
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    platform::ScriptedMessages messages;
    std::unique_ptr<CAnalysis> a;
};
