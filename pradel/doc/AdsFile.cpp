/*
 * Turns the drawn model and the view block into bytes and back. EncodeAds sends the values through
 * Writer in a fixed order and ReadImage takes them through Reader in the same order, so a field
 * changed on one side must change on the other and in the record sizes. Reading fills a separate
 * FileImage; DecodeAds moves it into the document only after the whole image has passed, then
 * derives what the bytes do not carry. The stream and path functions add only the transport and
 * its error texts, and both loaders end in DecodeAds.
 */
#include "pradel/doc/AdsFile.h"

#include "platform/Files.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <utility>

namespace {

// Bytes of one record of each list, in file order.
constexpr std::size_t kFloatBytes = 4;
// These sizes must equal what the write and read loops move per record, because Reader::Count
// judges a count by them. A panel is twelve 4-byte values, 48 bytes; a slab is three values and
// four 16-byte corners, 12 + 64 = 76.
constexpr std::size_t kPointBytes = 16;
constexpr std::size_t kLineBytes = 44;
constexpr std::size_t kStoryBytes = 8;
constexpr std::size_t kPanelBytes = 48;
constexpr std::size_t kSlabBytes = 76;

// ---------------------------------------------------------------- writing

class Writer {
public:
    void Int(int v) { Put32(static_cast<std::uint32_t>(v)); }
    void Float(float v) { Put32(std::bit_cast<std::uint32_t>(v)); }
    void Double(double v)
    {
        const auto u = std::bit_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
    }
    void Count(std::size_t n) { Int(static_cast<int>(n)); }
    void FloatList(const std::vector<float>& list)
    {
        Count(list.size());
        for (float v : list) Float(v);
    }

    std::vector<unsigned char> out;

private:
    // Shifting the value out, lowest byte first, gives the same file on any host byte order: 258
    // becomes 2, 1, 0, 0. Floats come here as their bit pattern, so they return exactly as they
    // were.
    void Put32(std::uint32_t u)
    {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(u >> (8 * i)));
    }
};

void WriteViewBlock(Writer& w, const ViewBlock& v)
{
    w.Int(v.m_nGridMode);
    w.Double(v.m_rotX);
    w.Double(v.m_rotZ);
    w.Double(v.m_scale);
    // The two matrices are interleaved element by element, model[0], projection[0], model[1] and
    // so on. Neither they nor the viewport carry a count, so their lengths are part of the format.
    for (std::size_t i = 0; i < 16; ++i) {
        w.Double(v.m_modelMatrix[i]);
        w.Double(v.m_projMatrix[i]);
    }
    for (int vp : v.m_viewport) w.Int(vp);
    w.FloatList(v.m_gridSpacingX);
    w.FloatList(v.m_gridSpacingY);
    w.FloatList(v.m_gridX);
    w.FloatList(v.m_gridY);
}

void WritePanels(Writer& w, const std::vector<UnitPlane>& panels)
{
    w.Count(panels.size());
    for (const UnitPlane& p : panels) {
        w.Int(p.firstOfHeight);
        w.Float(p.height);
        w.Int(p.baseWall);
        w.Int(p.meshNumber);
        w.Int(p.signX);
        w.Int(p.signY);
        for (int c : p.corner) w.Int(c);
        w.Int(p.id);
        w.Int(p.sourceLine);
    }
}

void WriteModel(Writer& w, const CPradelDoc& doc)
{
    w.Count(doc.m_planPoints.size());
    for (const PlanPoint& p : doc.m_planPoints) {
        w.Int(p.id);
        w.Float(p.x);
        w.Float(p.y);
        w.Float(p.z);
    }
    w.Count(doc.m_planLines.size());
    for (const PlanLine& l : doc.m_planLines) {
        w.Int(l.id);
        w.Int(l.sourceLine);
        w.Int(l.drawn);
        // Only the coordinates of the ends are stored, not their point ids; ReattachLineEnds finds
        // the ids again after a load.
        w.Float(l.start.x);
        w.Float(l.start.y);
        w.Float(l.start.z);
        w.Int(l.signX);
        w.Int(l.signY);
        w.Float(l.end.x);
        w.Float(l.end.y);
        w.Float(l.end.z);
    }
    w.Count(doc.m_stories.size());
    for (const StoryRecord& s : doc.m_stories) {
        w.Float(s.height);
        w.Int(s.number);
    }
    WritePanels(w, doc.m_unitPlanes);
    // The reader discards this second list but still steps over it. Without it, the slab count
    // would be taken for the count of indexed panels.
    WritePanels(w, doc.m_unitPlanesIdx);
    w.Count(doc.m_superElements.size());
    for (const SuperElementRecord& s : doc.m_superElements) {
        w.Int(s.firstOfHeight);
        w.Float(s.story.height);
        w.Int(s.story.number);
        for (const PlanPoint& c : s.corner) {
            w.Int(c.id);
            w.Float(c.x);
            w.Float(c.y);
            w.Float(c.z);
        }
    }
}

// ---------------------------------------------------------------- reading

struct Refused {
    // Byte offset and reason, as put together by RefuseAt. The exception unwinds the whole read
    // and is caught in DecodeAds.
    std::string why;
};

// Reads values from a bounded image; any value that is missing or out of its range refuses the file.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    int Int(const char* what) { return static_cast<std::int32_t>(Get32(what)); }
    float Float(const char* what)
    {
        const float v = std::bit_cast<float>(Get32(what));
        // NaN is unequal even to itself, so a point with such a coordinate could never be matched
        // to a line end.
        if (!std::isfinite(v)) Refuse(std::string(what) + " is not a finite number");
        return v;
    }
    double Double(const char* what)
    {
        Need(8, what);
        std::uint64_t u = 0;
        // Each byte is widened to 64 bits before the shift, which reaches 56 for the last one; a
        // shift of a plain int that far would be undefined.
        for (int i = 0; i < 8; ++i) u |= std::uint64_t{data_[pos_ + static_cast<std::size_t>(i)]} << (8 * i);
        pos_ += 8;
        const double v = std::bit_cast<double>(u);
        if (!std::isfinite(v)) Refuse(std::string(what) + " is not a finite number");
        return v;
    }
    // A record id or storey number: 1 .. kMaxRecordId.
    int Id(const char* what)
    {
        const int v = Int(what);
        if (v < 1 || v > kMaxRecordId) Refuse(std::string(what) + " " + std::to_string(v) + " is out of range");
        return v;
    }
    // A line number that may be negated: |v| <= kMaxRecordId.
    int SignedId(const char* what)
    {
        const int v = Int(what);
        if (v < -kMaxRecordId || v > kMaxRecordId)
            Refuse(std::string(what) + " " + std::to_string(v) + " is out of range");
        return v;
    }
    // A mirror sign: -1, 0 or +1.
    int Sign(const char* what)
    {
        const int v = Int(what);
        if (v < -1 || v > 1) Refuse(std::string(what) + " " + std::to_string(v) + " is not a sign");
        return v;
    }
    // The count of a list of records of recordBytes each. A count of zero or less reads no records; a
    // count that needs more bytes than remain refuses the file before anything is allocated.
    std::size_t Count(std::size_t recordBytes, const char* what)
    {
        const int n = Int(what);
        if (n <= 0) return 0;
        // Dividing the remaining bytes avoids a product that could overflow. With 100 bytes left
        // and 48-byte panels, 100 / 48 = 2, so a count of 2 passes and 3 is refused.
        if ((size_ - pos_) / recordBytes < static_cast<std::size_t>(n))
            Refuse(std::string(what) + " " + std::to_string(n) + " needs more bytes than the file holds");
        return static_cast<std::size_t>(n);
    }
    std::vector<float> FloatList(const char* what)
    {
        // The count is checked against the bytes left before the vector is sized, so a damaged
        // count cannot ask for a huge allocation.
        std::vector<float> list(Count(kFloatBytes, what));
        for (float& v : list) v = Float(what);
        return list;
    }

    // The int at a byte already read.
    int IntAt(std::size_t at) const { return static_cast<std::int32_t>(Le32(at)); }
    // Where the next value starts, and how many bytes remain from there.
    std::size_t Pos() const { return pos_; }
    std::size_t Left() const { return size_ - pos_; }

    // Reports at_, the start of the value last read, not pos_, which has already moved past it
    // when a range check fails.
    [[noreturn]] void Refuse(const std::string& what) const { RefuseAt(at_, what); }
    [[noreturn]] static void RefuseAt(std::size_t at, const std::string& what)
    {
        throw Refused{"byte " + std::to_string(at) + ": " + what};
    }

private:
    // Every value read marks where it starts, for the refusal text.
    void Need(std::size_t n, const char* what)
    {
        at_ = pos_;
        // pos_ advances only after this check and so never passes size_; the unsigned subtraction
        // therefore cannot wrap. It must come before any access to data_.
        if (size_ - pos_ < n) Refuse(std::string("the file ends inside ") + what);
    }
    std::uint32_t Get32(const char* what)
    {
        Need(4, what);
        const std::uint32_t u = Le32(pos_);
        pos_ += 4;
        return u;
    }
    std::uint32_t Le32(std::size_t at) const
    {
        // Does no bounds check of its own: Get32 calls Need first, and IntAt is meant for offsets
        // that were already read.
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= std::uint32_t{data_[at + static_cast<std::size_t>(i)]} << (8 * i);
        return u;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t at_ = 0;
};

ViewBlock ReadViewBlock(Reader& r)
{
    ViewBlock v;
    v.m_nGridMode = r.Int("grid mode");
    if (v.m_nGridMode < 0 || v.m_nGridMode > 2) r.Refuse("grid mode " + std::to_string(v.m_nGridMode) + " is unknown");
    v.m_rotX = r.Double("x rotation");
    v.m_rotZ = r.Double("z rotation");
    v.m_scale = r.Double("scale");
    for (std::size_t i = 0; i < 16; ++i) {
        v.m_modelMatrix[i] = r.Double("model matrix");
        v.m_projMatrix[i] = r.Double("projection matrix");
    }
    for (int& vp : v.m_viewport) vp = r.Int("viewport");
    v.m_gridSpacingX = r.FloatList("x grid spacing");
    v.m_gridSpacingY = r.FloatList("y grid spacing");
    v.m_gridX = r.FloatList("x grid line");
    v.m_gridY = r.FloatList("y grid line");
    return v;
}

// Serves both panel lists, whose corners mean different things: point ids in the first, positions
// in the second, where 0 and -1 are ordinary values. Corners are therefore taken without a range
// check, and RebuildIndexedPlanes later sorts out ids that name no point. Signs, ids and source
// lines are checked in both lists, so damage in the discarded copy still refuses the file.
std::vector<UnitPlane> ReadPanels(Reader& r, const char* what)
{
    std::vector<UnitPlane> panels(r.Count(kPanelBytes, what));
    for (UnitPlane& p : panels) {
        p.firstOfHeight = r.Int(what);
        p.height = r.Float("panel height");
        p.baseWall = r.Int(what);
        p.meshNumber = r.Int(what);
        p.signX = r.Sign("panel sign");
        p.signY = r.Sign("panel sign");
        for (int& c : p.corner) c = r.Int("panel corner");
        p.id = r.Id("panel id");
        p.sourceLine = r.SignedId("panel source line");
    }
    return panels;
}

// Everything a file holds, read completely before the document is touched.
struct FileImage {
    ViewBlock view;
    std::vector<PlanPoint> points;
    std::vector<PlanLine> lines;
    std::vector<StoryRecord> stories;
    std::vector<UnitPlane> panels;
    std::vector<SuperElementRecord> slabs;
};

FileImage ReadImage(Reader& r)
{
    FileImage f;
    f.view = ReadViewBlock(r);

    f.points.resize(r.Count(kPointBytes, "point count"));
    for (PlanPoint& p : f.points) {
        p.id = r.Id("point id");
        p.x = r.Float("point coordinate");
        p.y = r.Float("point coordinate");
        p.z = r.Float("point coordinate");
    }
    f.lines.resize(r.Count(kLineBytes, "line count"));
    for (PlanLine& l : f.lines) {
        l.id = r.Id("line id");
        l.sourceLine = r.SignedId("line source");
        l.drawn = r.Int("line kind");
        l.start.x = r.Float("line coordinate");
        l.start.y = r.Float("line coordinate");
        l.start.z = r.Float("line coordinate");
        l.signX = r.Sign("line sign");
        l.signY = r.Sign("line sign");
        l.end.x = r.Float("line coordinate");
        l.end.y = r.Float("line coordinate");
        l.end.z = r.Float("line coordinate");
    }
    f.stories.resize(r.Count(kStoryBytes, "storey count"));
    for (StoryRecord& s : f.stories) {
        s.height = r.Float("storey height");
        s.number = r.Id("storey number");
    }
    f.panels = ReadPanels(r, "panel count");
    // The indexed copy is read for its bytes only: it is rebuilt from the panels' corner ids.
    ReadPanels(r, "indexed panel count");
    // Remembered so that the text about leftover bytes can quote the slab count and where it
    // stands.
    const std::size_t slabCountAt = r.Pos();
    f.slabs.resize(r.Count(kSlabBytes, "slab count"));
    for (SuperElementRecord& s : f.slabs) {
        s.firstOfHeight = r.Int("slab");
        s.story.height = r.Float("slab storey height");
        s.story.number = r.Id("slab storey number");
        for (PlanPoint& c : s.corner) {
            c.id = r.Int("slab corner id");
            c.x = r.Float("slab corner coordinate");
            c.y = r.Float("slab corner coordinate");
            c.z = r.Float("slab corner coordinate");
        }
    }
    // The slab list is the last of the file: anything after it is not part of a model (a slab count
    // of zero or less with slab records after it, another file appended, a file of zeros).
    if (const std::size_t left = r.Left(); left > 0) {
        std::string why = "the model ends here but " + std::to_string(left) + " more bytes follow";
        // The hint is given only when the rest divides evenly into slab records: 152 bytes after a
        // count of 0 are reported as 2 records, while 150 bytes get the plain text.
        if (f.slabs.empty() && left % kSlabBytes == 0)
            why += ", as many as " + std::to_string(left / kSlabBytes) + " slab records take, after a slab count of " +
                   std::to_string(r.IntAt(slabCountAt)) + " at byte " + std::to_string(slabCountAt);
        // Uses Pos() because the fault lies at the first byte after the model, whereas Refuse
        // would point at the last value read.
        Reader::RefuseAt(r.Pos(), why);
    }
    return f;
}

AdsResult Failure(const char* message, const std::string& detail) { return AdsResult{false, message, detail, {}}; }
// "name: why", or the reason alone when the caller names the file itself.
std::string Named(const std::string& name, const std::string& why) { return name.empty() ? why : name + ": " + why; }

} // namespace

std::vector<unsigned char> EncodeAds(const CPradelDoc& doc, const ViewBlock& view)
{
    Writer w;
    WriteViewBlock(w, view);
    WriteModel(w, doc);
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // image would be copied.
    return std::move(w.out);
}

// The parse runs on a local FileImage, so a refusal leaves doc and view as they were. An empty
// image is refused at byte 0, inside the grid mode. Document data that the format lacks, such as
// the materials, is not reset here.
AdsResult DecodeAds(const unsigned char* data, std::size_t size, CPradelDoc& doc, ViewBlock& view,
                    const std::string& name)
{
    FileImage f;
    try {
        Reader r(data, size);
        f = ReadImage(r);
    } catch (const Refused& refused) {
        return Failure(kUnexpectedFileFormat, Named(name, refused.why));
    }

    // The grid lines are built in pairs; one list alone cannot be drawn or snapped to.
    if (f.view.m_gridX.empty() != f.view.m_gridY.empty()) {
        f.view.m_gridX.clear();
        f.view.m_gridY.clear();
    }
    view = std::move(f.view);
    doc.m_planPoints = std::move(f.points);
    doc.m_planLines = std::move(f.lines);
    doc.m_stories = std::move(f.stories);
    doc.m_unitPlanes = std::move(f.panels);
    doc.m_superElements = std::move(f.slabs);
    // Selections made in the previous model have no meaning for the new lists.
    doc.m_selLines.clear();
    doc.m_selPoints.clear();
    // Both calls need the new points in place: the first matches line ends to them by coordinates,
    // the second turns corner ids into positions. The second also sets the usable flags that
    // DescribeUnusablePanels reads below.
    doc.ReattachLineEnds();
    doc.RebuildIndexedPlanes();
    doc.SetModifiedFlag(false);
    AdsResult r;
    if (const std::string dropped = doc.DescribeUnusablePanels(); !dropped.empty())
        r.warning = Named(name, std::string(kPanelsDropped) + "\n" + dropped);
    return r;
}

AdsResult ReadAds(std::istream& in, CPradelDoc& doc, ViewBlock& view, const std::string& name)
{
    const AdsResult tooLarge = Failure(kUnexpectedFileFormat, Named(name, "larger than any model file"));
    std::vector<unsigned char> bytes;
    // A stream that can tell its size is measured first: a file far too large is refused unread.
    const std::istream::pos_type start = in.tellg();
    // Measuring moves the read position to the end, so it is put back to where the caller had it,
    // which need not be the start of the stream.
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = in.tellg();
        in.seekg(start);
        if (end != std::istream::pos_type(-1) && end >= start) {
            const auto size = static_cast<unsigned long long>(end - start);
            if (size > kMaxAdsFileBytes) return tooLarge;
            bytes.reserve(static_cast<std::size_t>(size));
        }
    }
    // A failed seek only means that the size is unknown, so its failbit is dropped to let reading
    // go on. A badbit stays and is reported below.
    in.clear(in.rdstate() & ~std::ios::failbit);
    char chunk[1 << 16];
    // The limit is tested again per chunk, for streams that could not be measured. The last, short
    // read sets eofbit and failbit and ends the loop, but gcount still gives its bytes: 150000
    // bytes arrive as 65536, 65536 and 18928.
    while (in && bytes.size() <= kMaxAdsFileBytes) {
        in.read(chunk, sizeof chunk);
        const auto got = static_cast<std::size_t>(in.gcount());
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // Reaching the end also sets failbit, so only badbit can tell a real read error.
    if (in.bad()) return Failure(kFailedToOpenDocument, Named(name, "read error"));
    if (bytes.size() > kMaxAdsFileBytes) return tooLarge;
    return DecodeAds(bytes.data(), bytes.size(), doc, view, name);
}

// Leaves the modified flag alone, unlike SaveAdsFile; the document is const here and the caller
// decides when the save counts as done.
AdsResult WriteAds(std::ostream& out, const CPradelDoc& doc, const ViewBlock& view, const std::string& name)
{
    const std::vector<unsigned char> bytes = EncodeAds(doc, view);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, so that an error in writing out buffered bytes shows up in the
    // stream state.
    out.flush();
    if (!out) return Failure(kFailedToSaveDocument, name + ": write error");
    return {};
}

// The image is complete in memory before the file is touched, and the modified flag is cleared
// only after the replacement succeeded, so a failed save still leaves the document marked as
// changed.
AdsResult SaveAdsFile(const std::string& path, CPradelDoc& doc, const ViewBlock& view)
{
    const std::vector<unsigned char> bytes = EncodeAds(doc, view);
    std::string why;
    if (!platform::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why))
        return Failure(kFailedToSaveDocument, path + ": " + why);
    doc.SetModifiedFlag(false);
    return {};
}

AdsResult LoadAdsFile(const std::string& path, CPradelDoc& doc, ViewBlock& view)
{
    std::string why;
    // Only a regular file: a pipe or device would block the program or never end.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenRegularFile(path, why), &std::fclose);
    if (!file) {
        std::error_code ec;
        // The error_code form does not throw. For a folder the reason is replaced by the system's
        // own text for a directory.
        if (std::filesystem::is_directory(path, ec)) why = std::strerror(EISDIR);
        return Failure(kFailedToOpenDocument, path + ": " + why);
    }
    struct stat st {};
    // Asks the open handle rather than the path, so the size belongs to the very file that is
    // read.
    if (::fstat(::fileno(file.get()), &st) != 0)
        return Failure(kFailedToOpenDocument, path + ": " + std::strerror(errno));
    if (static_cast<unsigned long long>(st.st_size) > kMaxAdsFileBytes)
        return Failure(kUnexpectedFileFormat, path + ": larger than any model file (" + std::to_string(st.st_size) +
                                                  " bytes, at most " + std::to_string(kMaxAdsFileBytes) + ")");
    // Read to the end, whatever the size said: a file that grew since is still bounded.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file.get());
        if (n == 0) break;
        got += n;
        // A full buffer means the file has grown. Measured at 1000 bytes and now 1500, it fills
        // 1001, the buffer doubles to 2002 and the remaining 499 follow. Growth stops at one byte
        // over the limit, enough for the check below to notice an oversized file.
        if (got == bytes.size() && bytes.size() <= kMaxAdsFileBytes)
            bytes.resize(std::min(bytes.size() * 2, kMaxAdsFileBytes + 1));
    }
    if (std::ferror(file.get())) return Failure(kFailedToOpenDocument, path + ": " + std::strerror(errno));
    if (got > kMaxAdsFileBytes) return Failure(kUnexpectedFileFormat, path + ": larger than any model file");
    return DecodeAds(bytes.data(), got, doc, view, path);
}
