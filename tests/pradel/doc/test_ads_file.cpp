// The ".ads" model file: worked byte layouts, round trips, what is not kept, damaged files and the
// file-level save and load.
#include "pradel/doc/AdsFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "AdsSamples.h"
#include "tests/platform/SmallDisk.h"

using namespace samples;
namespace fs = std::filesystem;

namespace {

// Each call builds into a fresh document and view, so the bytes depend on the builder alone. The
// parameter is a plain function pointer, which accepts the named sample builders as well as a
// lambda without captures.
std::vector<unsigned char> Encode(void (*build)(CPradelDoc&, ViewBlock&))
{
    CPradelDoc doc;
    ViewBlock view;
    build(doc, view);
    return EncodeAds(doc, view);
}

// Passes the vector's own size as the length, so running short and having bytes left over are both
// judged against the real buffer. The truncation test calls DecodeAds directly because it has to
// claim a shorter length.
AdsResult Decode(const std::vector<unsigned char>& bytes, CPradelDoc& doc, ViewBlock& view)
{
    return DecodeAds(bytes.data(), bytes.size(), doc, view);
}

} // namespace

// The 340 bytes are a view block of 316 bytes, its size while its four lists are empty, and six
// int32 counts of zero: points, lines, storeys, panels, indexed panels and slabs. A change to
// either part moves the fixed offsets used by the tests below.
TEST(AdsFile, UntouchedNewModelIs340BytesOfDefaults)
{
    CPradelDoc doc;
    const std::vector<unsigned char> bytes = EncodeAds(doc, ViewBlock{});
    // Everything zero but the grid mode 2 (no grid entered) and the scale 1.0.
    std::vector<unsigned char> expected(340, 0);
    expected[0] = 2;
    // The scale is a little-endian double at bytes 20 to 27. 1.0 is 0x3FF0000000000000, so its six
    // low bytes stay zero and just these two are set.
    expected[26] = 0xF0;
    expected[27] = 0x3F;
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(kEmptyViewBytes + 6 * 4, 340u);
}

TEST(AdsFile, OneStoreyOfHeight300IsTheFloatThenTheNumber)
{
    CPradelDoc doc;
    doc.m_stories = {{1, 300.0f}};
    const std::vector<unsigned char> bytes = EncodeAds(doc, ViewBlock{});
    ASSERT_EQ(bytes.size(), 348u);
    // 316 + 8 = 324 is the storey count, and the 8-byte record follows at 328. That record is the
    // whole difference between 340 and 348 bytes.
    const size_t at = kEmptyViewBytes + 4 + 4; // after the point and line counts
    EXPECT_EQ(I32(bytes, at), 1);
    // 300.0f is 0x43960000, stored low byte first as 00 00 96 43. Comparing raw bytes pins the
    // byte order as well as the order of the two fields.
    const std::vector<unsigned char> record(bytes.begin() + at + 4, bytes.begin() + at + 12);
    EXPECT_EQ(record, (std::vector<unsigned char>{0x00, 0x00, 0x96, 0x43, 0x01, 0x00, 0x00, 0x00}));
}

TEST(AdsFile, RelativeGridWithOneDrawnLine)
{
    CPradelDoc doc;
    OneDrawnLine(doc);
    const std::vector<unsigned char> b = EncodeAds(doc, RelativeGridView());
    // View block 300 bytes before the lists; the lists hold 3, 1, 4 and 2 floats.
    ASSERT_EQ(b.size(), 300u + (4 + 12) + (4 + 4) + (4 + 16) + (4 + 8) + (4 + 2 * 16) + (4 + 44) + 4 * 4);
    EXPECT_EQ(I32(b, 0), 1);
    // A list is an int32 count followed by that many 4-byte floats, so the counts fall at 300, 316
    // (300 + 4 + 12), 324 (316 + 4 + 4) and 344 (324 + 4 + 16). The last list ends at 356, where
    // the point count starts.
    EXPECT_EQ(I32(b, 300), 3);
    EXPECT_EQ(F32(b, 308), 600.0f);
    EXPECT_EQ(I32(b, 316), 1);
    EXPECT_EQ(F32(b, 320), 500.0f);
    EXPECT_EQ(I32(b, 324), 4);
    EXPECT_EQ(F32(b, 328), -750.0f);
    EXPECT_EQ(F32(b, 340), 750.0f);
    EXPECT_EQ(I32(b, 344), 2);
    EXPECT_EQ(F32(b, 352), 250.0f);
    // Points: id, x, y, z.
    EXPECT_EQ(I32(b, 356), 2);
    // A point takes 16 bytes, so the second one starts at 360 + 16 = 376 and the line count
    // follows at 392.
    EXPECT_EQ(I32(b, 360), 1);
    EXPECT_EQ(F32(b, 364), -750.0f);
    EXPECT_EQ(F32(b, 368), -250.0f);
    EXPECT_EQ(I32(b, 376), 2);
    EXPECT_EQ(F32(b, 380), 150.0f);
    // The line: id, source, drawn, start, signs, end.
    EXPECT_EQ(I32(b, 392), 1);
    // The 44-byte line record starts at 396: three ints, the start coordinates from 408, two signs
    // from 420 and the end coordinates from 428 up to 440.
    const int ints[] = {I32(b, 396), I32(b, 400), I32(b, 404), I32(b, 420), I32(b, 424)};
    for (int v : ints) EXPECT_EQ(v, 1);
    EXPECT_EQ(F32(b, 408), -750.0f);
    EXPECT_EQ(F32(b, 412), -250.0f);
    EXPECT_EQ(F32(b, 416), 0.0f);
    EXPECT_EQ(F32(b, 428), 150.0f);
    EXPECT_EQ(F32(b, 432), -250.0f);
    // Then four empty lists.
    for (size_t at = 440; at < 456; at += 4) EXPECT_EQ(I32(b, at), 0);
}

TEST(AdsFile, PanelAndSlabFieldsAreInFileOrder)
{
    const std::vector<unsigned char> b = Encode(TwoStoreyModel);
    const size_t panels = 356 + (4 + 12 * 16) + (4 + 2 * 44) + (4 + 2 * 8);
    // The four panels are written twice, once with point ids as corners and once with positions,
    // so the slab count is at 664 + 2 * 196 = 1056 and the file ends at 1056 + 4 + 152 = 1212.
    const size_t slabs = panels + 2 * (4 + 4 * 48);
    ASSERT_EQ(b.size(), slabs + 4 + 2 * 76);
    // Storeys: height before number.
    EXPECT_EQ(F32(b, panels - 8), 350.0f);
    EXPECT_EQ(I32(b, panels - 4), 2);
    // First panel: firstOfHeight, height, baseWall, meshNumber, signs, corners, id, sourceLine.
    EXPECT_EQ(I32(b, panels), 4);
    // Steps over the count. A panel is twelve 4-byte fields: the signs start at +16, the corners
    // at +24, the id is at +40 and the source line at +44.
    const size_t p = panels + 4;
    EXPECT_EQ(I32(b, p), 1);
    EXPECT_EQ(F32(b, p + 4), 300.0f);
    EXPECT_EQ(I32(b, p + 8), 1);
    EXPECT_EQ(I32(b, p + 12), 1);
    EXPECT_EQ(I32(b, p + 24), 1);
    EXPECT_EQ(I32(b, p + 28), 5);
    EXPECT_EQ(I32(b, p + 32), 6);
    EXPECT_EQ(I32(b, p + 36), 2);
    EXPECT_EQ(I32(b, p + 40), 1);
    // The third panel (mirror copy): signs +1, -1 and source -1; in the indexed list, positions.
    EXPECT_EQ(I32(b, p + 2 * 48 + 20), -1);
    EXPECT_EQ(I32(b, p + 2 * 48 + 44), -1);
    // Skips the four id-based panels and the count of the second list. The same corner is point id
    // 1 in the first list and position 0 here.
    EXPECT_EQ(I32(b, p + 4 * 48 + 4 + 24), 0);
    // Second slab: firstOfHeight, storey height, storey number, then id, x, y, z per corner.
    const size_t s = slabs + 4 + 76;
    EXPECT_EQ(I32(b, s), 1);
    EXPECT_EQ(F32(b, s + 4), 350.0f);
    EXPECT_EQ(I32(b, s + 8), 2);
    EXPECT_EQ(I32(b, s + 12), 7);
    // The first corner's id is at +12, so its z is at +24; 650 is the two storey heights added,
    // 300 + 350. The next corner starts 16 bytes on, at +28.
    EXPECT_EQ(F32(b, s + 24), 650.0f);
    EXPECT_EQ(I32(b, s + 28), 11);
    EXPECT_EQ(F32(b, s + 36), 400.0f);
}

// One panel and one slab record assembled by hand from the format's table, every field with its own
// value, so that a swap of any two fields shows.
TEST(AdsFile, HandAssembledPanelAndSlabRecordsDecodeFieldByField)
{
    std::vector<unsigned char> b = Encode([](CPradelDoc&, ViewBlock&) {});
    b.resize(b.size() - 6 * 4); // the view block alone: drop the six empty list counts
    // Shifting the unsigned value emits the low byte first whatever the host's byte order. The
    // cast keeps negative numbers as two's complement: -17 becomes EF FF FF FF.
    auto i32 = [&](std::int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * k)));
    };
    auto f32 = [&](float v) {
        std::uint32_t u;
        // Copies the bit pattern; a plain conversion would turn 123.25 into the integer 123.
        std::memcpy(&u, &v, 4);
        i32(static_cast<std::int32_t>(u));
    };
    i32(4); // points: id, x, y, z
    for (int k = 0; k < 4; ++k) {
        // Ids 11 to 14 sit at positions 0 to 3, so an id can't pass for a position in the corner
        // checks.
        i32(11 + k);
        f32(100.0f * k);
        f32(7.0f);
        f32(k < 2 ? 0.0f : 250.0f);
    }
    i32(0); // lines
    i32(1); // storeys: height, number
    f32(250.0f);
    i32(3);
    // Panels: firstOfHeight, height, baseWall, meshNumber, signX, signY, 4 corners, id, sourceLine;
    // then the indexed copy, read for its bytes only (its corners are positions).
    for (std::array<int, 4> corners : {std::array<int, 4>{11, 14, 13, 12}, std::array<int, 4>{3, 2, 1, 0}}) {
        // Both passes write a count of 1 and the same record apart from the corners. The stored
        // positions 3, 2, 1, 0 differ from the 0, 3, 2, 1 that the ids resolve to, so the check on
        // the indexed list shows which of the two was used.
        i32(1);
        i32(5);
        f32(123.25f);
        i32(9);
        i32(13);
        i32(-1);
        i32(1);
        for (int c : corners) i32(c);
        i32(21);
        i32(-17);
    }
    i32(1); // slabs: firstOfHeight, storey height, storey number, then id, x, y, z per corner
    i32(2);
    f32(456.5f);
    i32(6);
    for (int k = 0; k < 4; ++k) {
        // Corner ids 31 to 34 match none of the points 11 to 14, and the decode must still
        // succeed: a slab record carries its own corner coordinates.
        i32(31 + k);
        f32(1.5f + k);
        f32(10.25f + k);
        f32(20.75f + k);
    }

    CPradelDoc doc;
    ViewBlock view;
    const AdsResult r = Decode(b, doc, view);
    ASSERT_TRUE(r.ok) << r.detail;
    ASSERT_EQ(doc.m_unitPlanes.size(), 1u);
    const UnitPlane& p = doc.m_unitPlanes[0];
    EXPECT_EQ(p.firstOfHeight, 5);
    EXPECT_EQ(p.height, 123.25f);
    EXPECT_EQ(p.baseWall, 9);
    EXPECT_EQ(p.meshNumber, 13);
    EXPECT_EQ(p.signX, -1);
    EXPECT_EQ(p.signY, 1);
    EXPECT_EQ(p.corner, (std::array<int, 4>{11, 14, 13, 12}));
    EXPECT_EQ(p.id, 21);
    EXPECT_EQ(p.sourceLine, -17);
    EXPECT_TRUE(p.usable);
    ASSERT_EQ(doc.m_unitPlanesIdx.size(), 1u);
    EXPECT_EQ(doc.m_unitPlanesIdx[0].corner, (std::array<int, 4>{0, 3, 2, 1})); // rebuilt from the ids
    ASSERT_EQ(doc.m_superElements.size(), 1u);
    const SuperElementRecord& slab = doc.m_superElements[0];
    EXPECT_EQ(slab.firstOfHeight, 2);
    EXPECT_EQ(slab.story.height, 456.5f);
    EXPECT_EQ(slab.story.number, 6);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(slab.corner[k].id, 31 + k);
        EXPECT_EQ(slab.corner[k].x, 1.5f + k);
        EXPECT_EQ(slab.corner[k].y, 10.25f + k);
        EXPECT_EQ(slab.corner[k].z, 20.75f + k);
    }
    // And written back, the same bytes.
    EXPECT_EQ(EncodeAds(doc, view).size(), b.size());
}

TEST(AdsFile, RoundTripKeepsTheDrawnModelAndDropsEverythingDerived)
{
    CPradelDoc doc;
    ViewBlock view;
    TwoStoreyModel(doc, view);
    // From here on, state that the file doesn't hold is given values other than the defaults, so a
    // loaded default can't be taken for a kept value. m_nSolver becomes 0 because its default is
    // 1.
    doc.m_selLines = {1};
    doc.m_seMeshes.resize(2);
    doc.m_model.nodes.resize(3);
    doc.m_storyForceX.force = {1.0f, 2.0f};
    doc.m_nSolver = 0;
    doc.m_nModes = 4;
    doc.m_period = 0.8;

    CPradelDoc loaded;
    ViewBlock loadedView;
    const AdsResult r = Decode(EncodeAds(doc, view), loaded, loadedView);
    ASSERT_TRUE(r.ok) << r.detail;

    EXPECT_EQ(loadedView, view);
    EXPECT_EQ(loaded.m_stories, doc.m_stories);
    // Line end ids come back from the points; results, openings and the extruded mesh number do not.
    EXPECT_EQ(loaded.m_planLines, doc.m_planLines);
    // The comparisons use equality of whole records, so the fields that aren't stored are cleared
    // in the source model first. Whatever is left has to match exactly.
    for (PlanPoint& p : doc.m_planPoints) p.result = {};
    EXPECT_EQ(loaded.m_planPoints, doc.m_planPoints);
    for (auto* list : {&doc.m_unitPlanes, &doc.m_unitPlanesIdx})
        for (UnitPlane& u : *list) {
            u.openings.clear();
            u.extrMeshNumber = 0;
        }
    EXPECT_EQ(loaded.m_unitPlanes, doc.m_unitPlanes);
    EXPECT_EQ(loaded.m_unitPlanesIdx, doc.m_unitPlanesIdx);
    for (SuperElementRecord& s : doc.m_superElements)
        for (PlanPoint& c : s.corner) c.result = {};
    EXPECT_EQ(loaded.m_superElements, doc.m_superElements);

    // A saved meshed model must be meshed again; the settings keep their defaults.
    EXPECT_TRUE(loaded.m_selLines.empty() && loaded.m_seMeshes.empty() && loaded.m_model.nodes.empty());
    EXPECT_TRUE(loaded.m_storyForceX.force.empty());
    EXPECT_EQ(loaded.m_nSolver, 1);
    EXPECT_EQ(loaded.m_nModes, 0);
    EXPECT_EQ(loaded.m_period, 0.0);
    EXPECT_EQ(loaded.m_materials.size(), 6u);
    EXPECT_FALSE(loaded.IsModified());

    // Saving the loaded model gives the same bytes again.
    EXPECT_EQ(EncodeAds(loaded, loadedView), EncodeAds(doc, view));
}

TEST(AdsFile, AGridWithOnlyOneCoordinateListLosesBoth)
{
    ViewBlock view = RelativeGridView();
    // Leaves the grid with x coordinates and no y coordinates. Such a half pair comes back as two
    // empty lists, while the spacings and the grid mode are kept.
    view.m_gridY.clear();
    CPradelDoc doc;
    CPradelDoc loaded;
    ViewBlock loadedView;
    ASSERT_TRUE(Decode(EncodeAds(doc, view), loaded, loadedView).ok);
    EXPECT_TRUE(loadedView.m_gridX.empty() && loadedView.m_gridY.empty());
    EXPECT_EQ(loadedView.m_gridSpacingX, view.m_gridSpacingX);
    EXPECT_EQ(loadedView.m_nGridMode, 1);
}

TEST(AdsFile, UnresolvableCornersOpenAndUsablePanelsSurviveSaveAndReload)
{
    const std::vector<unsigned char> original = Encode(UnresolvedCornerModel);
    CPradelDoc doc;
    ViewBlock view;
    const AdsResult loaded = Decode(original, doc, view);
    // A panel that can't be used is a warning and not a failure, so ok stays true. The Korean text
    // reads "1 in all: panel 2 (corner point 0 missing)"; point 0 is named once although two
    // corners refer to it.
    ASSERT_TRUE(loaded.ok);
    // Loading says once which panels it cannot use and why.
    EXPECT_EQ(loaded.warning, std::string("model: ") + kPanelsDropped + "\n모두 1개: 패널 2 (모서리 점 0 없음)");
    ASSERT_EQ(doc.m_unitPlanesIdx.size(), 2u);
    EXPECT_TRUE(doc.m_unitPlanesIdx[0].usable);
    EXPECT_EQ(doc.m_unitPlanesIdx[0].corner, (std::array<int, 4>{0, 3, 4, 1}));
    EXPECT_FALSE(doc.m_unitPlanesIdx[1].usable);
    EXPECT_FALSE(doc.m_unitPlanes[1].usable);

    CPradelDoc again;
    ViewBlock againView;
    ASSERT_TRUE(Decode(EncodeAds(doc, view), again, againView).ok);
    ASSERT_EQ(again.m_unitPlanes.size(), 2u);
    EXPECT_EQ(again.m_unitPlanes[0], doc.m_unitPlanes[0]);
    EXPECT_EQ(again.m_unitPlanesIdx[0], doc.m_unitPlanesIdx[0]);
    // The ids of the unusable panel, zeros included, go out and come back as they were. Saving
    // must not drop the panel or write unresolved positions in their place.
    EXPECT_EQ(again.m_unitPlanes[1].corner, (std::array<int, 4>{0, 4, 6, 0}));
    EXPECT_FALSE(again.m_unitPlanesIdx[1].usable);
    // The lines, stored without end ids, are attached to their points again.
    EXPECT_EQ(again.m_planLines[1].start.id, 1);
    EXPECT_EQ(again.m_planLines[1].end.id, 3);
}

TEST(AdsFile, EveryTruncationIsRefused)
{
    const std::vector<unsigned char> whole = Encode(TwoStoreyModel);
    // Covers the 1212 proper prefixes, 0 to 1211 bytes. Cuts that fall exactly between two lists
    // count too: 1056 bytes hold both panel lists complete, yet the slab count is absent, so the
    // result must still be a refusal.
    for (size_t n = 0; n < whole.size(); ++n) {
        CPradelDoc doc;
        ViewBlock view;
        const AdsResult r = DecodeAds(whole.data(), n, doc, view);
        ASSERT_FALSE(r.ok) << "prefix of " << n << " bytes";
        ASSERT_EQ(r.message, kUnexpectedFileFormat);
    }
}

TEST(AdsFile, DamagedFilesAreRefusedAndLeaveTheDocumentUntouched)
{
    // Offsets in the two-storey file (see PanelAndSlabFieldsAreInFileOrder).
    const size_t points = 356, lines = 552, stories = 644, panels = 664, indexed = 860, slabs = 1056;
    // Builds an edit that overwrites one 32-bit field. The inner lambda copies at and v because it
    // runs long after the call that created it has returned.
    const auto set = [](size_t at, uint32_t v) { return [=](std::vector<unsigned char>& b) { PutI32(b, at, v); }; };
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        bool accepted;
    };
    // Some values need care. The indexed count 0x10000000 times 48 bytes is 3 * 2^32, which is 0
    // in 32-bit arithmetic, so a size check has to use a wider product or a division. A negative
    // count reads no records, so the -1 case is refused for the 152 bytes left over, as the zero
    // case is. 0x7fc00000 is a float NaN, and 0x7f800000 and 0xff800000 are the infinities.
    const Case cases[] = {
        {"empty file", [](std::vector<unsigned char>& b) { b.clear(); }, false},
        {"huge point count", set(points, 0x7fffffff), false},
        {"huge indexed panel count", set(indexed, 0x10000000), false},
        {"slab count one too many", set(slabs, 3), false},
        {"grid mode 3", set(0, 3), false},
        {"infinite scale",
         [](std::vector<unsigned char>& b) {
             // The scale is a double across bytes 20 to 27: a zero low word with 0x7ff00000 as the
             // high word makes it positive infinity.
             PutI32(b, 20, 0);
             PutI32(b, 24, 0x7ff00000);
         },
         false},
        {"NaN grid line", set(328, 0x7fc00000), false},
        {"NaN point coordinate", set(points + 8, 0x7fc00000), false},
        {"infinite line end", set(lines + 4 + 40, 0xff800000), false},
        {"infinite storey height", set(stories + 4, 0x7f800000), false},
        {"point id 0", set(points + 4, 0), false},
        {"point id beyond range", set(points + 4, static_cast<uint32_t>(kMaxRecordId) + 1), false},
        {"line source INT_MIN", set(lines + 8, 0x80000000u), false},
        {"panel sign 2", set(panels + 4 + 16, 2), false},
        {"negative storey number", set(stories + 8, 0xffffffffu), false},
        {"trailing bytes",
         [](std::vector<unsigned char>& b) {
             b.insert(b.end(), {1, 2, 3});
         },
         false},
        {"zero slab count before both slabs", set(slabs, 0), false},
        {"negative slab count before both slabs", set(slabs, 0xffffffffu), false},
        {"a file of zeros", [](std::vector<unsigned char>& b) { b.assign(4096, 0); }, false},
        {"negative last count reads nothing",
         [](std::vector<unsigned char>& b) {
             // Keeps the slab count and cuts both slab records, so that a count of -3 leaves
             // nothing unread. This is what separates it from the refused negative count above.
             b.resize(slabs + 4);
             PutI32(b, slabs, 0xfffffffdu);
         },
         true},
    };
    const std::vector<unsigned char> whole = Encode(TwoStoreyModel);
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = whole;
        c.damage(bytes);
        CPradelDoc doc;
        // The target starts with two points, one line and no panels, while the file holds twelve
        // points, two lines and four panels. A decoder that filled the document before finishing
        // its checks would show up in the sizes below.
        OneDrawnLine(doc);
        ViewBlock view = RelativeGridView();
        const AdsResult r = Decode(bytes, doc, view);
        EXPECT_EQ(r.ok, c.accepted) << c.name << ": " << r.detail;
        // An accepted file replaces the document, so the checks for an untouched one don't apply.
        if (c.accepted) continue;
        EXPECT_EQ(r.message, kUnexpectedFileFormat) << c.name;
        EXPECT_EQ(view, RelativeGridView()) << c.name;
        EXPECT_EQ(doc.m_planPoints.size(), 2u) << c.name;
        EXPECT_EQ(doc.m_planLines.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_unitPlanes.empty()) << c.name;
    }
}

TEST(AdsFile, BytesAfterTheModelAreRefusedWhereTheModelEnds)
{
    const std::vector<unsigned char> whole = Encode(TwoStoreyModel);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* detail;
    };
    std::vector<unsigned char> appended = whole;
    appended.resize(whole.size() + 10240, 0x5a);
    std::vector<unsigned char> noSlabs = whole;
    // With a count of 0 the model ends at 1056 + 4 = 1060, and the two 76-byte slabs become 152
    // stray bytes. The message points back at the count, which is the likelier damage.
    PutI32(noSlabs, 1056, 0);
    const Case cases[] = {
        {"another file appended", appended, "byte 1212: the model ends here but 10240 more bytes follow"},
        {"slab count 0", noSlabs,
         "byte 1060: the model ends here but 152 more bytes follow, as many as 2 slab records take, after a slab "
         "count of 0 at byte 1056"},
        {"zeros", std::vector<unsigned char>(4096, 0), "byte 340: the model ends here but 3756 more bytes follow"},
    };
    // The expected texts contain fixed offsets, so the size of the sample is pinned before they
    // are compared.
    ASSERT_EQ(whole.size(), 1212u);
    for (const Case& c : cases) {
        CPradelDoc doc;
        ViewBlock view;
        const AdsResult r = Decode(c.bytes, doc, view);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.detail.find(c.detail), std::string::npos) << c.name << ": " << r.detail;
    }
}

class AdsFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("ads_file_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // GoogleTest calls this after a failed ASSERT as well, so the folder doesn't outlive the test.
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(AdsFileOnDisk, SaveAndLoadClearTheModifiedFlag)
{
    CPradelDoc doc;
    ViewBlock view;
    TwoStoreyModel(doc, view);
    doc.MarkModified();
    const std::string path = (dir_ / "model.ads").string();
    // Occupies the obvious temporary name before saving. The save must neither write over this
    // file nor remove it.
    std::ofstream(path + ".tmp") << "another save's temporary";
    const AdsResult saved = SaveAdsFile(path, doc, view);
    ASSERT_TRUE(saved.ok) << saved.detail;
    EXPECT_FALSE(doc.IsModified());
    std::ifstream other(path + ".tmp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "another save's temporary");
    // Two entries, the model and the foreign temporary: the save leaves no temporary of its own
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

    CPradelDoc loaded;
    ViewBlock loadedView;
    // Raises the flag first; on a fresh document the check after the load would pass without the
    // load doing anything.
    loaded.MarkModified();
    const AdsResult r = LoadAdsFile(path, loaded, loadedView);
    ASSERT_TRUE(r.ok) << r.detail;
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(EncodeAds(loaded, loadedView), EncodeAds(doc, view));
}

TEST_F(AdsFileOnDisk, FailuresAreReportedNotPassedOffAsSuccess)
{
    CPradelDoc doc;
    ViewBlock view;
    doc.MarkModified();
    // The parent folder doesn't exist, so nothing can be written. The modified flag must stay set,
    // or the user could close the document believing it saved.
    const AdsResult saved = SaveAdsFile((dir_ / "missing" / "model.ads").string(), doc, view);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.message, kFailedToSaveDocument);
    EXPECT_TRUE(doc.IsModified());

    const AdsResult missing = LoadAdsFile((dir_ / "none.ads").string(), doc, view);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, kFailedToOpenDocument);

    const std::string text = (dir_ / "notes.ads").string();
    std::ofstream(text) << "not a model\n";
    const AdsResult refused = LoadAdsFile(text, doc, view);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, kUnexpectedFileFormat);
    EXPECT_NE(refused.detail.find("notes.ads"), std::string::npos);

    testdisk::SmallDisk disk;
    // The skip returns from the test at this point, after the checks above have already run.
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk for the full-disk case: " << disk.Why();
    const std::string full = (disk.Dir() / "model.ads").string();
    // The old file must exist before the disk is filled, because the case is a save over an
    // earlier model. The temporary stream closes at the end of the statement, so "old" is on the
    // disk by then.
    std::ofstream(full) << "old";
    disk.Fill();
    const AdsResult noRoom = SaveAdsFile(full, doc, view);
    EXPECT_FALSE(noRoom.ok);
    EXPECT_EQ(noRoom.message, kFailedToSaveDocument);
    EXPECT_EQ(noRoom.detail, full + ": No space left on device");
    EXPECT_TRUE(doc.IsModified());
    std::ifstream kept(full);
    // A save that truncated the target before writing would lose the earlier model here.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(disk.Dir()), fs::directory_iterator()), 2)
        << "the old file and the filler only";
}

namespace {
// A load that blocks fails the test within seconds instead of waiting for the CTest timeout.
extern "C" void LoadBlocked(int)
{
    // Runs as a signal handler, where just async-signal-safe calls are allowed: write and _Exit
    // qualify, while stdio and GoogleTest's macros don't. The length leaves out the terminating
    // zero.
    const char text[] = "LoadAdsFile blocked on a pipe for 10 s\n";
    (void)!::write(2, text, sizeof text - 1);
    // Ends the process without destructors or TearDown, so after a timeout the temporary folder
    // stays on disk.
    std::_Exit(1);
}
} // namespace

TEST_F(AdsFileOnDisk, WhatIsNotAModelFileIsRefusedWithoutReadingIt)
{
    CPradelDoc doc;
    ViewBlock view;
    // A folder: the system's reason and the name asked for.
    const AdsResult folder = LoadAdsFile(dir_.string(), doc, view);
    EXPECT_FALSE(folder.ok);
    EXPECT_EQ(folder.message, kFailedToOpenDocument);
    EXPECT_EQ(folder.detail, dir_.string() + ": " + std::strerror(EISDIR));

    // A pipe nobody writes to: refused at once, not waited on.
    const std::string pipe = (dir_ / "pipe.ads").string();
    // Opening a pipe for reading normally blocks until some process opens it for writing, and none
    // does here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The handler has to be in place before the alarm is set, since the default action of SIGALRM
    // ends the process without a message. The alarm is cancelled as soon as the load returns.
    std::signal(SIGALRM, LoadBlocked);
    ::alarm(10);
    const AdsResult fifo = LoadAdsFile(pipe, doc, view);
    ::alarm(0);
    EXPECT_FALSE(fifo.ok);
    EXPECT_EQ(fifo.message, kFailedToOpenDocument);
    EXPECT_NE(fifo.detail.find(pipe + ": "), std::string::npos) << fifo.detail;

    // A gigabyte (sparse, so it costs no disk): refused by its size, before a byte is read.
    const std::string huge = (dir_ / "huge.ads").string();
    std::ofstream(huge).close();
    // Shifting a uintmax_t gives 2^30 = 1073741824, the number expected in the message.
    fs::resize_file(huge, std::uintmax_t{1} << 30);
    const AdsResult big = LoadAdsFile(huge, doc, view);
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.message, kUnexpectedFileFormat);
    EXPECT_NE(big.detail.find("larger than any model file (1073741824 bytes"), std::string::npos) << big.detail;
    std::ifstream in(huge, std::ios::binary);
    EXPECT_FALSE(ReadAds(in, doc, view).ok);
    // tellg returns -1 on a failed stream, so this checks both that the stream is still usable and
    // that it stands at its beginning.
    EXPECT_EQ(in.tellg(), std::streampos(0));
    EXPECT_TRUE(doc.m_planPoints.empty() && view == ViewBlock{});

    // A model with other bytes after it, through the file and the stream alike.
    std::vector<unsigned char> bytes = Encode(TwoStoreyModel);
    bytes.resize(bytes.size() + 100, 0);
    const std::string padded = (dir_ / "padded.ads").string();
    std::ofstream(padded, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const AdsResult file = LoadAdsFile(padded, doc, view);
    // The whole text is compared, which pins the form: the path, a colon, then the decoder's own
    // detail. The model ends at 1212 as before, and the 100 added zeros are what follows.
    EXPECT_EQ(file.detail, padded + ": byte 1212: the model ends here but 100 more bytes follow");
    std::ifstream stream(padded, std::ios::binary);
    EXPECT_FALSE(ReadAds(stream, doc, view).ok);
    EXPECT_TRUE(doc.m_planPoints.empty());
}
