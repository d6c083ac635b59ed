#pragma once
// Test fixture for reading solver inputs: each test runs in its own working directory, writes a small
// "Kelo_Input" there and builds the analysis object on it.
#include "WorkDir.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelotest {

class InputReadingTest : public WorkDirTest {
protected:
    static void Write(const std::string& text, const std::string& name = "Kelo_Input") { WriteFile(name, text); }
    std::unique_ptr<CAnalysis> Read(const std::string& text)
    {
        Write(text);
        return std::make_unique<CAnalysis>("Kelo_Input", messages_);
    }
    // The message of the input error the text must raise ("" when it reads cleanly); an input error
    // always carries a non-zero exit status.
    std::string Error(const std::string& text)
    {
        Write(text);
        try {
            CAnalysis a("Kelo_Input", messages_);
        } catch (const platform::FatalError& e) {
            EXPECT_NE(e.ExitCode(), 0);
            return e.what();
        }
        return {};
    }

    platform::ScriptedMessages messages_;
};

} // namespace kelotest
