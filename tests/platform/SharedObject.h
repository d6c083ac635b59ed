#pragma once
// A POSIX shared-memory object of a test's own, holding given bytes; removed when it goes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace platformtest {

class SharedObject {
public:
    // An object of `size` bytes starting with `bytes` (the rest is zero). Ok() tells whether it exists.
    SharedObject(const std::string& bytes, size_t size)
        : name_("/kelo_test_shm_" + std::to_string(getpid()) + "_" + std::to_string(counter_++))
    {
        const int fd = shm_open(name_.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd < 0) return;
        ok_ = ftruncate(fd, static_cast<off_t>(size)) == 0 &&
              (bytes.empty() || pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    ~SharedObject() { shm_unlink(name_.c_str()); }
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    const std::string& Name() const { return name_; }
    bool Ok() const { return ok_; }

private:
    static inline int counter_ = 0;
    std::string name_;
    bool ok_ = false;
};

} // namespace platformtest
