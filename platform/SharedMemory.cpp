/*
 * Opens a shared-memory object, takes its size, maps it and copies the string out. The descriptor
 * and the mapping live until the destructor, while Text() returns a copy that outlasts the view.
 */
#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace platform {

SharedMemoryView::SharedMemoryView(const std::string& name)
{
    const std::string objectName = (!name.empty() && name[0] == '/') ? name : "/" + name;
    fd_ = shm_open(objectName.c_str(), O_RDONLY, 0);
    if (fd_ < 0) return;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size < 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap refuses a zero length, so an empty object stays unmapped yet counts as open:
    // ReadSharedString then returns an empty string, not nullopt.
    if (size_ > 0) {
        void* p = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
        if (p == MAP_FAILED) {
            close(fd_);
            fd_ = -1;
            size_ = 0;
            return;
        }
        data_ = static_cast<const char*>(p);
    }
    // Set last, so that every early return leaves the view closed.
    open_ = true;
}

SharedMemoryView::~SharedMemoryView()
{
    if (data_) munmap(const_cast<char*>(data_), size_);
    if (fd_ >= 0) close(fd_);
}

std::string SharedMemoryView::Text() const
{
    if (!data_) return {};
    return std::string(data_, strnlen(data_, size_));
}

std::optional<std::string> ReadSharedString(const std::string& name)
{
    SharedMemoryView view(name);
    if (!view.IsOpen()) return std::nullopt;
    return view.Text();
}

} // namespace platform
