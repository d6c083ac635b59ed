#pragma once
// A small file system of its own for tests of a full disk: a 64 KiB tmpfs mounted on a fresh folder
// (root only), filled on demand, unmounted and removed again when the object goes.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace testdisk {

class SmallDisk {
public:
    SmallDisk()
    {
        char pattern[] = "/tmp/small-disk-XXXXXX";
        if (!::mkdtemp(pattern)) {
            why_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        dir_ = pattern;
        if (::mount("tmpfs", pattern, "tmpfs", 0, "size=64k") != 0) {
            why_ = std::string("cannot mount a tmpfs (root only): ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        if (!dir_.empty()) ::rmdir(dir_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Why there is no disk, when there is none.
    const std::string& Why() const { return why_; }
    const std::filesystem::path& Dir() const { return dir_; }

    // Takes every free block with the file "filler": any later write fails for want of room.
    void Fill() const
    {
        std::ofstream out(dir_ / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && out; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        out.flush();
    }

private:
    std::filesystem::path dir_;
    std::string why_;
    bool mounted_ = false;
};

} // namespace testdisk
