// Room reserved for a file being written leaves its size and contents as the writes make them.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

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

} // namespace
