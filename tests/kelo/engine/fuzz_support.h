#pragma once
// Shared by the solver's fuzz targets (one source file each): a private working folder per process
// and the input file in it, and the solver kept to the calling thread while an input runs.
#include "kelo/parallel/Threads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

// Set while an input runs on one core (KELO_THREADS=1, as the gate runs): every thread the solver
// asks for is then refused, as when the system has none to spare, and the solver does that work on
// the calling thread, in the order its thread would have done it. That is the scratch writer's,
// which has a thread of its own even on one core: its timing against the run would add coverage that
// differs from one run to the next, and the fixed-seed runs would keep different inputs.
inline std::atomic<bool> refuseThreads{false};

class OnCallingThread {
public:
    OnCallingThread() { refuseThreads = kelo::parallel::Cores() == 1; }
    ~OnCallingThread() { refuseThreads = false; }
    OnCallingThread(const OnCallingThread&) = delete;
    OnCallingThread& operator=(const OnCallingThread&) = delete;
};

// Makes a private folder from `pattern` (ending in XXXXXX) once per process and makes it the working
// directory too: an analysis holds its working directory and writes its markers there. Writes the
// bytes as "Kelo_Input" in it and returns that path. SUITE_FUZZ_WORKDIR, when set, names an empty
// folder to use instead (scripts/fuzz sets it, so that the paths the reader compares and reports are
// the same in every run and the fixed-seed runs repeat).
inline std::string WriteInput(const char* pattern, const uint8_t* data, size_t size)
{
    static const std::string folder = [pattern] {
        const char* given = std::getenv("SUITE_FUZZ_WORKDIR");
        std::string tmpl = given && *given ? given : pattern;
        if (!(given && *given) && !mkdtemp(tmpl.data())) std::abort();
        if (chdir(tmpl.c_str()) != 0) std::abort();
        return tmpl;
    }();
    const std::string path = folder + "/Kelo_Input";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

} // namespace fuzzsupport

// The sanitizer runtime's own pthread_create (it keeps a record of every thread), which this one
// replaces; the C library's when there is none.
extern "C" int __interceptor_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)
    __attribute__((weak));

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = __interceptor_pthread_create
                                   ? __interceptor_pthread_create
                                   : reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (fuzzsupport::refuseThreads) return EAGAIN;
    return next(thread, attr, start, arg);
}
