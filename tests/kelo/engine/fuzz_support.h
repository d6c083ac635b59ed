#pragma once
// Shared by the solver's fuzz targets: a private working folder per process and the input file in it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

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
