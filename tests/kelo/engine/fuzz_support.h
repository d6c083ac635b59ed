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
// bytes as "Kelo_Input" in it and returns that path.
inline std::string WriteInput(const char* pattern, const uint8_t* data, size_t size)
{
    static const std::string folder = [pattern] {
        std::string tmpl = pattern;
        if (!mkdtemp(tmpl.data()) || chdir(tmpl.c_str()) != 0) std::abort();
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
