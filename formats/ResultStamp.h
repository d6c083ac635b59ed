#pragma once
// The stamp the solver leaves beside its result files: which input they were computed from, as the
// size and a 64-bit FNV-1a hash of the input's bytes. The solver removes it when a run starts and
// writes it (through a temporary and a rename) after every result file is complete and closed, so a
// run that failed or was killed leaves none. The programs that show results compare it with the
// input they show before they read a result file. The stamp follows the bytes, not the file's name,
// time or place: a copied folder keeps its results, a changed input loses them. Plain C++, no Qt.
//
// The file (input base name + kStampExtension, e.g. "Kelo_Input.stamp"), two lines:
//   input-bytes 1234
//   input-fnv1a64 0123456789abcdef
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

inline constexpr const char* kStampExtension = ".stamp";

struct InputStamp {
    std::uint64_t bytes = 0; // size of the input
    std::uint64_t hash = 0;  // FNV-1a (64 bits) of its bytes
    bool operator==(const InputStamp&) const = default;
};

// Builds a stamp from the bytes handed in, part after part.
class StampBuilder {
public:
    void Add(const char* data, std::size_t size);
    InputStamp Stamp() const { return stamp_; }

private:
    InputStamp stamp_{0, 0xcbf29ce484222325ULL};
};

InputStamp StampOf(std::string_view bytes);
// The stamp of the whole of an open file, read from its start; the file is left at its start.
// Nothing when it cannot be read.
std::optional<InputStamp> StampOfOpenFile(std::FILE* f);
// The stamp of the file at `path` (a regular file only, opened without blocking); nothing with the
// reason in `why` ("does not exist", "is not a regular file ...") when it cannot be read.
std::optional<InputStamp> StampOfFile(const std::string& path, std::string& why);

std::string EncodeStamp(const InputStamp& stamp);
// Nothing unless the text is exactly the two lines EncodeStamp writes (CRLF accepted).
std::optional<InputStamp> DecodeStamp(std::string_view text);

// The stamp file of the results named after `inputPath` (its name without the extension of its file
// name, as the solver names its result files, + kStampExtension).
std::string StampPathOf(const std::string& inputPath);

// Empty when the stamp at `stampPath` says that the results were computed from an input with stamp
// `input`; otherwise "<resultName>: <why not>; run the analysis first" (the stamp missing, damaged or
// not a regular file, or the input changed since the run).
std::string CheckResultsStamp(const std::string& stampPath, const InputStamp& input, const std::string& resultName);

// The same against the input file at `inputPath` as it is now (its stamp file: StampPathOf).
std::string CheckResultsOfInput(const std::string& inputPath, const std::string& resultName);

} // namespace formats
