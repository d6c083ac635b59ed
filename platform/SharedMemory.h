#pragma once
// Read-only view of a named POSIX shared-memory object through which another program hands over a
// NUL-terminated string (an input path). No Qt.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

class SharedMemoryView {
public:
    // Opens the object `name` ("shared_memory" or "/shared_memory") read-only and maps all of it.
    // When the object does not exist or cannot be opened or mapped, the view stays closed; no message.
    explicit SharedMemoryView(const std::string& name);
    ~SharedMemoryView();
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;

    bool IsOpen() const { return open_; }
    // Size of the object in bytes (0 for an empty object or a closed view).
    std::size_t Size() const { return size_; }
    // The bytes up to the first NUL within the object, or all of them when it holds no NUL; never
    // reads past the object's end. Empty for a closed view.
    std::string Text() const;

private:
    int fd_ = -1;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

// The string held by the object `name`, or nothing when the object does not exist.
std::optional<std::string> ReadSharedString(const std::string& name);

} // namespace platform
