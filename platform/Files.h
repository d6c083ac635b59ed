#pragma once
// Files of the working directory and input files: opening for reading with a reason on failure,
// replacing a file whole, and the exclusive lock of a working directory.
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Opens `path` for reading when it is a regular file (never blocks on a pipe or device). On failure
// returns nullptr and sets `why` to the reason ("does not exist", "permission denied", "is not a
// regular file", ...); `missing` tells whether the file does not exist at all.
std::FILE* OpenRegularFile(const std::string& path, std::string& why, bool* missing = nullptr);

// Replaces the file `path` by `data` as one whole. The bytes go to a temporary file of this call's
// own, created beside `path` under a name no other writer uses ("NAME.tmp-XXXXXX"), are flushed to
// the disk, and the temporary is renamed over `path`: readers and other writers into the same folder
// only ever see the old file or one whole new one. A symbolic link is followed (its target is
// replaced) and an existing file keeps its permissions; a new one gets 0666 less the umask. On
// failure the temporary is removed (nothing else is touched), `path` keeps what it held, and `why`
// is the system's reason ("No space left on device", "Is a directory", ...).
bool ReplaceFile(const std::string& path, std::string_view data, std::string& why);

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
