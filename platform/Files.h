#pragma once
// Files of the working directory and input files: opening for reading with a reason on failure, and
// the exclusive lock of a working directory.
#include <cstdio>
#include <string>

namespace platform {

// Opens `path` for reading when it is a regular file (never blocks on a pipe or device). On failure
// returns nullptr and sets `why` to the reason ("does not exist", "permission denied", "is not a
// regular file", ...); `missing` tells whether the file does not exist at all.
std::FILE* OpenRegularFile(const std::string& path, std::string& why, bool* missing = nullptr);

// Reserves room on the disk for the first `bytes` bytes of `f`, a file being written, without changing
// its size: a large file then goes out without the file system finding its blocks write by write. A
// hint only: where the file system cannot, nothing happens.
void ReserveFileRoom(std::FILE* f, double bytes);

// An exclusive advisory lock of a lock file against other processes, held until the object goes (or
// the process ends, also by a signal). Acquire does not wait.
class DirectoryLock {
public:
    DirectoryLock() = default;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    ~DirectoryLock();
    // true when the lock is now held; otherwise `why` says whether another process holds it (`busy`)
    // or the lock file cannot be made.
    bool Acquire(const std::string& lockPath, std::string& why, bool& busy);

private:
    int fd_ = -1;
};

} // namespace platform
