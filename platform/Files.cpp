#include "platform/Files.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// Opens a new file "<base>.tmp-XXXXXX" for writing, XXXXXX chosen so that no existing entry has the
// name (O_EXCL). The mode is 0666 less the umask, as for any new file. -1 with errno on failure.
int CreateUniqueTemporary(const std::string& base, std::string& name)
{
    static std::atomic<unsigned long> counter{0};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long v = static_cast<unsigned long long>(::getpid()) * 0x9E3779B97F4A7C15ull;
        v ^= static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        v += (counter++ + 1) * 0xBF58476D1CE4E5B9ull;
        v ^= v >> 31;
        std::string suffix(6, 'x');
        for (char& c : suffix) {
            c = kLetters[v % (sizeof kLetters - 1)];
            v /= sizeof kLetters - 1;
        }
        name = base + ".tmp-" + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) { // no progress and no reason: take it as a full disk
            errno = ENOSPC;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool ReplaceFile(const std::string& path, std::string_view data, std::string& why)
{
    // The file a symbolic link names is the one replaced, beside it.
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat lst {};
        if (::lstat(target.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode)) break;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0) break;
        const std::filesystem::path link(std::string(buf, static_cast<size_t>(n)));
        target = link.is_absolute() ? link.string() : (std::filesystem::path(target).parent_path() / link).string();
    }
    std::string temp;
    const int fd = CreateUniqueTemporary(target, temp);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    auto fail = [&](int e) {
        ::unlink(temp.c_str());
        why = std::strerror(e);
        return false;
    };
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) (void)::fchmod(fd, st.st_mode & 07777);
    if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    if (::close(fd) != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    return true;
}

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
