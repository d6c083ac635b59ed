// "응력 컨투어" of the modeller starts the stress post-processor by name, with no arguments, in the
// modeller's working directory: once through the recording launcher, and once for real under Xvfb,
// where the started program opens the solver's results of the worked wall building and shows its
// window.
#include "PradelShell.h"
#include "platform/Launcher.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/QtLauncher.h"
#include "platform/qt/Settings.h"
#include "pradel/analysis/Programs.h"
#include "pradel/views/EstCommands.h"
#include "tests/platform/GuiTestGuard.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kExample = std::string(SUITE_SOURCE_DIR) + "/examples/rectangle-building/rectangle.ads";

std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        ::pclose(p);
    }
    return out;
}

class StressContourStart : public PradelShell {
protected:
    void SetUp() override
    {
        PradelShell::SetUp();
        old = QDir::currentPath();
        QDir::setCurrent(dir);
    }
    void TearDown() override
    {
        PradelShell::TearDown();
        QDir::setCurrent(old);
        platform::SetLauncher(nullptr);
    }
    CMainFrame* StartWithModel()
    {
        CMainFrame* main = Start();
        EXPECT_NE(main->OpenDocumentFile(kExample), nullptr);
        return main;
    }
    QString old;
};

TEST_F(StressContourStart, TheCommandAsksForThePostProcessorByName)
{
    platform::RecordingLauncher launcher;
    platform::SetLauncher(&launcher);
    CMainFrame* main = StartWithModel();
    main->Action(estcmd::StressContour)->trigger();
    EXPECT_EQ(launcher.started, std::vector<std::string>{analysis::kStressPostProcessorProgram});
    EXPECT_TRUE(messages.All().empty());
}

TEST_F(StressContourStart, TheRealProgramStartsAndShowsItsWindow)
{
    // The solver's results in the working directory, and the program beside them, where the launcher
    // looks after the modeller's own folder.
    const fs::path work = Utf8(dir);
    fs::copy_file(SUITE_SOURCE_DIR "/examples/wall-building/static/Kelo_Input", work / "Kelo_Input",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(std::system("'" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > solver.txt 2>&1"), 0);
    fs::remove(work / "TORVAN_VESU_Kelo");
    fs::create_symlink(SUITE_BIN_DIR "/TORVAN_VESU_Kelo", work / "TORVAN_VESU_Kelo");
    platform::QtLauncher launcher;
    platform::SetLauncher(&launcher);
    CMainFrame* main = StartWithModel();
    main->Action(estcmd::StressContour)->trigger();
    EXPECT_TRUE(messages.All().empty()) << ::testing::PrintToString(messages.Texts());

    // Its top-level window (window class of the program) appears on the display, captioned with the
    // opened input.
    std::string window;
    for (int i = 0; i < 200 && window.empty(); ++i) {
        QTest::qWait(100);
        for (std::string line; const char c : Shell("xwininfo -root -tree 2>/dev/null")) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.find("(\"TORVAN_VESU_Kelo\"") != std::string::npos && line.find("Kelo_Input") != std::string::npos)
                window = line;
            line.clear();
        }
    }
    ASSERT_FALSE(window.empty()) << "no Vesu window";
    // End the started program by the process id its window names.
    const std::string id = window.substr(window.find("0x"), window.find(' ', window.find("0x")) - window.find("0x"));
    const std::string pidLine = Shell("xprop -id " + id + " _NET_WM_PID 2>/dev/null");
    const auto eq = pidLine.find("= ");
    ASSERT_NE(eq, std::string::npos) << pidLine;
    const int pid = std::atoi(pidLine.c_str() + eq + 2);
    ASSERT_GT(pid, 1);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), fs::canonical(work));
    // The started program keeps its recent files in this test's settings, not in the user's.
    const fs::path settings =
        fs::path(qgetenv("XDG_CONFIG_HOME").toStdString()) / platform::kSettingsOrganization / "Vesu.conf";
    std::string recent;
    for (int i = 0; i < 50 && recent.find("Kelo_Input") == std::string::npos; ++i) {
        QTest::qWait(100);
        std::ifstream in(settings);
        recent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(recent.find((fs::canonical(work) / "Kelo_Input").string()), std::string::npos)
        << settings << ": " << recent;
    ::kill(pid, SIGTERM);
}

} // namespace

SUITE_GL_GUI_TEST_MAIN()
