// Room reserved for a file being written leaves its size and contents as the writes make them; a file
// replaced whole is one writer's whole bytes even with writers side by side, and a failure keeps the
// old file and gives the system's reason.
#include "platform/Files.h"

#include "tests/platform/SmallDisk.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ReserveFileRoom, TheFileHoldsWhatIsWrittenAndNothingMore)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "platform_test_reserve_room";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "file").string();
    // Less room than written, more, none, and far more than the disk holds.
    for (const double room : {3000.0, 1e6, 0.0, -5.0, 1e18}) {
        SCOPED_TRACE(room);
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        platform::ReserveFileRoom(f, room);
        const std::string text(5000, 'x');
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        ASSERT_EQ(std::fclose(f), 0);
        EXPECT_EQ(std::filesystem::file_size(path), text.size());
        std::FILE* in = std::fopen(path.c_str(), "r");
        ASSERT_NE(in, nullptr);
        std::string back(6000, '\0');
        back.resize(std::fread(back.data(), 1, back.size(), in));
        std::fclose(in);
        EXPECT_EQ(back, text);
    }
    platform::ReserveFileRoom(nullptr, 100.0); // nothing to do
    std::filesystem::remove_all(dir);
}

std::string Read(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> Entries(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReplaceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("platform_test_replace_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

// Two writers replace one file at the same time, over and over, while a reader reads it: every
// replacement succeeds, the reader only ever sees one writer's whole bytes, and no temporary is
// left. (With one shared temporary name the writes mixed: one writer's head with the other's tail,
// and the second rename failed for want of the temporary.)
TEST_F(ReplaceFile, WritersSideBySideEachPutOneWholeFile)
{
    const std::string file = (dir / "Kelo_Input").string();
    const std::string texts[2] = {std::string(3'000'000, 'a') + "end a\n", std::string(2'000'000, 'b') + "end b\n"};
    // A folder under the name a single shared temporary would have had stays as it is.
    std::filesystem::create_directory(dir / "Kelo_Input.tmp");
    std::string why;
    ASSERT_TRUE(platform::ReplaceFile(file, texts[0], why)) << why;
    std::atomic<int> running{2};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            for (int round = 0; round < 8; ++round) {
                std::string reason;
                if (!platform::ReplaceFile(file, texts[w], reason)) ++failures;
            }
            --running;
        });
    int reads = 0, torn = 0;
    while (running > 0) {
        const std::string seen = Read(file);
        ++reads;
        if (seen != texts[0] && seen != texts[1]) ++torn;
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = Read(file);
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"Kelo_Input", "Kelo_Input.tmp"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "Kelo_Input.tmp"));
}

// An existing file keeps its permissions, and a symbolic link keeps pointing at the file replaced.
TEST_F(ReplaceFile, KeepsPermissionsAndFollowsALink)
{
    const std::filesystem::path real = dir / "model.ads", link = dir / "link.ads";
    std::ofstream(real) << "old";
    ::chmod(real.c_str(), 0640);
    std::filesystem::create_symlink("model.ads", link);
    std::string why;
    ASSERT_TRUE(platform::ReplaceFile(link.string(), "new", why)) << why;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// What fails says why, as the system puts it, and changes nothing: the old file keeps its bytes, a
// folder under the name stays, and no temporary is left.
TEST_F(ReplaceFile, FailuresGiveTheSystemsReasonAndLeaveEverythingAsItWas)
{
    std::filesystem::create_directory(dir / "folder");
    std::string why;
    EXPECT_FALSE(platform::ReplaceFile((dir / "folder").string(), "text", why));
    EXPECT_EQ(why, "Is a directory");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    EXPECT_FALSE(platform::ReplaceFile((dir / "nowhere" / "file").string(), "text", why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"folder"});

    testdisk::SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk for the full-disk case: " << disk.Why();
    const std::filesystem::path file = disk.Dir() / "model.ads";
    std::ofstream(file) << "old";
    disk.Fill();
    EXPECT_FALSE(platform::ReplaceFile(file.string(), std::string(100'000, 'x'), why));
    EXPECT_EQ(why, "No space left on device");
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(disk.Dir()), (std::vector<std::string>{"filler", "model.ads"}));
}

} // namespace
