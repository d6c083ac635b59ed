// The stamp of the input beside the solver's result files.
#include "formats/ResultStamp.h"

#include "platform/Files.h"

#include <charconv>
#include <memory>

namespace formats {

namespace {

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, CloseFile>;

// Reads the rest of `f` into the builder; false on a read error.
bool AddRest(std::FILE* f, StampBuilder& b)
{
    // The loop adds each part to the same builder, so files of any size are hashed within 64 KiB
    // of memory.
    char buf[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.Add(buf, n);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. After false, the builder holds a partial stamp that the callers drop.
    return !std::ferror(f);
}

std::string FileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes one line off the front of `text` and parses the number after the key. Successive calls
// therefore have to ask for the keys in the order of the file.
bool Field(std::string_view& text, std::string_view key, std::uint64_t& value, int base)
{
    const std::size_t eol = text.find('\n');
    // A last line without its line break is refused, so a stamp cut short does not pass with a
    // shortened number.
    if (eol == std::string_view::npos) return false;
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The size test comes before the index, which would otherwise run past the view. For
    // "input-bytes 1234" the key has 11 characters, line[11] is the space and "1234" remains.
    if (line.substr(0, key.size()) != key || line.size() <= key.size() || line[key.size()] != ' ') return false;
    line.remove_prefix(key.size() + 1);
    const char* end = line.data() + line.size();
    const auto r = std::from_chars(line.data(), end, value, base);
    // from_chars skips no leading spaces and stops at the first character that does not fit, so
    // "12x" fails on the pointer, while an empty or overflowing number fails on the error code.
    return r.ec == std::errc() && r.ptr == end;
}

constexpr std::size_t kLargestStamp = 256; // far more than the two lines need

} // namespace

void StampBuilder::Add(const char* data, std::size_t size)
{
    std::uint64_t h = stamp_.hash;
    for (std::size_t i = 0; i < size; ++i) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would change the upper bits of the hash.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ULL;
    }
    // Hash and size carry over between calls, so the way the input is split into parts does not
    // change the stamp.
    stamp_.hash = h;
    stamp_.bytes += size;
}

InputStamp StampOf(std::string_view bytes)
{
    StampBuilder b;
    b.Add(bytes.data(), bytes.size());
    return b.Stamp();
}

std::optional<InputStamp> StampOfOpenFile(std::FILE* f)
{
    StampBuilder b;
    if (std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
    const bool ok = AddRest(f, b);
    // The read result is already saved in `ok`, because this call erases the error flag that
    // AddRest looks at.
    std::clearerr(f);
    // The seek stands first in the condition so that the file is rewound even after a failed read.
    if (std::fseek(f, 0, SEEK_SET) != 0 || !ok) return std::nullopt;
    return b.Stamp();
}

std::optional<InputStamp> StampOfFile(const std::string& path, std::string& why)
{
    FilePtr f(platform::OpenRegularFile(path, why));
    if (!f) return std::nullopt;
    StampBuilder b;
    if (!AddRest(f.get(), b)) {
        why = "cannot be read";
        return std::nullopt;
    }
    return b.Stamp();
}

std::string EncodeStamp(const InputStamp& stamp)
{
    // Sixteen hex digits and the terminating null.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stamp.hash));
    return "input-bytes " + std::to_string(stamp.bytes) + "\ninput-fnv1a64 " + hash + "\n";
}

std::optional<InputStamp> DecodeStamp(std::string_view text)
{
    InputStamp s;
    // The fields are read left to right, and text left over after the second line makes the stamp
    // invalid.
    if (!Field(text, "input-bytes", s.bytes, 10) || !Field(text, "input-fnv1a64", s.hash, 16) || !text.empty())
        return std::nullopt;
    return s;
}

std::string StampPathOf(const std::string& inputPath)
{
    const std::size_t slash = inputPath.find_last_of('/');
    const std::size_t dot = inputPath.find_last_of('.');
    // A dot before the last slash belongs to a folder: "runs.v2/input" becomes
    // "runs.v2/input.stamp", while "runs.v2/input.txt" loses its extension first.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return inputPath + kStampExtension;
    return inputPath.substr(0, dot) + kStampExtension;
}

std::string CheckResultsStamp(const std::string& stampPath, const InputStamp& input, const std::string& resultName)
{
    const std::string stampName = "\"" + FileName(stampPath) + "\"";
    auto refuse = [&](const std::string& why) { return resultName + ": " + why + "; run the analysis first"; };
    std::string why;
    bool missing = false;
    FilePtr f(platform::OpenRegularFile(stampPath, why, &missing));
    if (!f) {
        if (missing)
            return refuse("no analysis has finished on the input as it is now (its stamp " + stampName +
                          " is missing)");
        return refuse("the stamp " + stampName + " " + why);
    }
    // The extra byte reveals a file that is too long: reading 257 bytes means it exceeds the
    // limit, and it is then reported as damaged without being parsed.
    char buf[kLargestStamp + 1];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    const std::optional<InputStamp> stamp =
        n <= kLargestStamp && !std::ferror(f.get()) ? DecodeStamp(std::string_view(buf, n)) : std::nullopt;
    if (!stamp) return refuse("the stamp " + stampName + " is damaged");
    if (!(*stamp == input))
        return refuse("these results were not computed from the input as it is now (" +
                      (stamp->bytes != input.bytes
                           ? "it has " + std::to_string(input.bytes) + " bytes, the analysed input had " +
                                 std::to_string(stamp->bytes)
                           : std::string("the analysed input had other contents")) +
                      ")");
    return {};
}

std::string CheckResultsOfInput(const std::string& inputPath, const std::string& resultName)
{
    std::string why;
    const std::optional<InputStamp> input = StampOfFile(inputPath, why);
    if (!input) return resultName + ": the input \"" + FileName(inputPath) + "\" " + why + "; run the analysis first";
    return CheckResultsStamp(StampPathOf(inputPath), *input, resultName);
}

} // namespace formats
