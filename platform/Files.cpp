#include "platform/Files.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

void ReserveFileRoom(std::FILE* f, double bytes)
{
    if (!f || !(bytes >= 1.0)) return;
    const double most = 1e15; // far beyond any file of ours, and within off_t
    const off_t length = static_cast<off_t>(bytes < most ? bytes : most);
    // Beyond the end of the file: its size stays what the writes make it.
    (void)::fallocate(::fileno(f), FALLOC_FL_KEEP_SIZE, 0, length);
}

std::FILE* OpenRegularFile(const std::string& path, std::string& why, bool* missing)
{
    if (missing) *missing = false;
    // Non-blocking, so that opening a pipe with no writer does not hang; cleared again below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) {
            why = "does not exist";
            if (missing) *missing = true;
        } else if (e == EACCES || e == EPERM) {
            why = "cannot be read: permission denied";
        } else {
            why = std::string("cannot be opened: ") + std::strerror(e);
        }
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file (a pipe, socket or device)";
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "r");
    if (!f) {
        why = std::string("cannot be opened: ") + std::strerror(errno);
        ::close(fd);
    }
    return f;
}

DirectoryLock::~DirectoryLock()
{
    if (fd_ >= 0) ::close(fd_); // closing releases the lock
}

bool DirectoryLock::Acquire(const std::string& lockPath, std::string& why, bool& busy)
{
    busy = false;
    if (fd_ >= 0) return true;
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        why = "cannot create the lock file \"" + lockPath + "\": " + std::strerror(errno);
        return false;
    }
    // A record lock belongs to the process: another process is refused, the same process may take
    // it again (its own analyses follow each other).
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lk) != 0) {
        const int e = errno;
        ::close(fd);
        busy = e == EAGAIN || e == EACCES;
        why = busy ? "another analysis is running in this working directory"
                   : "cannot lock \"" + lockPath + "\": " + std::strerror(e);
        return false;
    }
    fd_ = fd;
    return true;
}

} // namespace platform
