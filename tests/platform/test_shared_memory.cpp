// Reading a path handed over through a POSIX shared-memory object.
#include "platform/SharedMemory.h"
#include "tests/platform/SharedObject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

using platformtest::SharedObject;

TEST(SharedMemory, AbsentObjectGivesNothing)
{
    const std::string name = "/kelo_test_shm_absent_" + std::to_string(getpid());
    platform::SharedMemoryView view(name);
    EXPECT_FALSE(view.IsOpen());
    EXPECT_EQ(view.Text(), "");
    EXPECT_FALSE(platform::ReadSharedString(name).has_value());
}

TEST(SharedMemory, PathIsTheBytesUpToTheFirstNulWithinTheObject)
{
    const long page = sysconf(_SC_PAGESIZE);
    const struct {
        std::string bytes;
        size_t size;
        std::string expected;
    } cases[] = {
        {std::string("/home/u/tower.first.txt\0old tail", 32), 4096, "/home/u/tower.first.txt"},
        {std::string("", 0), 256, ""},                 // an empty string
        {std::string("Kelo_Input"), 10, "Kelo_Input"}, // no NUL: cut at the object's end
        {std::string(static_cast<size_t>(page), 'a'), static_cast<size_t>(page),
         std::string(static_cast<size_t>(page), 'a')},
        {std::string("\xea\xb5\xac\xec\xa1\xb0/model"), 64, "\xea\xb5\xac\xec\xa1\xb0/model"}, // bytes as they are
        {std::string(), 0, ""}, // an object of size 0 exists but holds nothing
    };
    for (const auto& c : cases) {
        SharedObject obj(c.bytes, c.size);
        ASSERT_TRUE(obj.Ok());
        // The name is accepted with or without its leading slash.
        for (const std::string& name : {obj.Name(), obj.Name().substr(1)}) {
            platform::SharedMemoryView view(name);
            ASSERT_TRUE(view.IsOpen()) << name;
            EXPECT_EQ(view.Size(), c.size);
            EXPECT_EQ(view.Text(), c.expected);
            const auto s = platform::ReadSharedString(name);
            ASSERT_TRUE(s.has_value());
            EXPECT_EQ(*s, c.expected);
        }
    }
}
