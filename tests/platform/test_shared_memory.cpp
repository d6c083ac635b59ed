// Reading a path handed over through a POSIX shared-memory object.
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace {

// An object of this test's own, removed at the end.
class SharedObject {
public:
    SharedObject(const std::string& bytes, size_t size)
        : name_("/kelo_test_shm_" + std::to_string(getpid()) + "_" + std::to_string(counter_++))
    {
        const int fd = shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
        if (!bytes.empty()) {
            EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        }
        close(fd);
    }
    ~SharedObject() { shm_unlink(name_.c_str()); }
    const std::string& Name() const { return name_; }

private:
    static inline int counter_ = 0;
    std::string name_;
};

} // namespace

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
        {std::string("", 0), 256, ""},                       // an empty string
        {std::string("Kelo_Input"), 10, "Kelo_Input"},       // no NUL: cut at the object's end
        {std::string(static_cast<size_t>(page), 'a'), static_cast<size_t>(page), std::string(static_cast<size_t>(page), 'a')},
        {std::string("\xea\xb5\xac\xec\xa1\xb0/model"), 64, "\xea\xb5\xac\xec\xa1\xb0/model"}, // bytes as they are
        {std::string(), 0, ""},                              // an object of size 0 exists but holds nothing
    };
    for (const auto& c : cases) {
        SharedObject obj(c.bytes, c.size);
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
