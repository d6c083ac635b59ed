// Virtual rigid beams: expansion into segment and chord members, the mechanics of the pair, and the
// reading of the sub-section.
#include "../WorkDir.h"
#include "kelo/core/InputReader.h"
#include "kelo/elements/ElementSequence.h"
#include "kelo/elements/VirtualRigidBeam.h"
#include "kelo/engine/Analysis.h"
#include "member_fixture.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One material and one section, so 1 is the sole valid id for either and 2 serves as an unknown
// one.
const std::vector<CMaterial> kMats = {fixture::Material(200.0, 0.25)};
const std::vector<CSection> kSecs = {fixture::Section(2.0, 1.2, 0.9, 0.5, 0.4, 0.7)};
// A bent chain 1-2-3-4 and a straight line 5-6-7.
const std::vector<CNode> kNodes =
    fixture::Nodes({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, 3, 1}, {0, 0, 5}, {1, 1, 6}, {3, 3, 8}});

// The constructor receives the node count but not the nodes, so the ids are filled in afterwards;
// the two have to agree. Material and section are both 1.
CVirtualRigidBeam Beam(std::vector<int> ids, double ang = 0.0)
{
    CVirtualRigidBeam b(static_cast<int>(ids.size()), 1, 1, ang);
    b.nodeIds = ids;
    return b;
}

using Flags = std::array<int, 6>;
// Flags 0 and 3 belong to the starting end and flags 1 and 4 to the far end, so kPinBoth is the
// two patterns combined. Flags 2 and 5 stay 0 in each pattern.
constexpr Flags kNone{}, kPinI{1, 0, 0, 1, 0, 0}, kPinJ{0, 1, 0, 0, 1, 0}, kPinBoth{1, 1, 0, 1, 1, 0};

} // namespace

// Release flags for each IRLS / JRLS pair: the segments test each value for 0 on its own, the chord
// only the pairs (0, 1), (1, 0), (0, 0).
TEST(RigidBeam, ExpansionReleaseFlags)
{
    struct Case {
        int irls, jrls;
        Flags first, middle, last, chord;
    };
    // The pairs with a 2 show the difference between the two rules: for (0, 2) the first segment
    // is pinned at its start because IRLS is 0, yet the chord stays unreleased because the pair is
    // not one it knows.
    const Case cases[] = {
        {0, 0, kPinI, kNone, kPinJ, kPinBoth}, {0, 1, kPinI, kNone, kNone, kPinI}, {1, 0, kNone, kNone, kPinJ, kPinJ},
        {1, 1, kNone, kNone, kNone, kNone},    {0, 2, kPinI, kNone, kNone, kNone}, {2, 0, kNone, kNone, kPinJ, kNone},
        {2, 2, kNone, kNone, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("IRLS " + std::to_string(c.irls) + ", JRLS " + std::to_string(c.jrls));
        std::vector<CMember> seg, chord;
        // Four nodes give three segments, 1-2, 2-3 and 3-4, and one chord from 1 to 4. Inner
        // joints stay rigid, since just the outer ends of the first and last segment receive
        // releases.
        Beam({1, 2, 3, 4}, 15).Expand(c.irls, c.jrls, 2, kNodes, kMats, kSecs, seg, chord);
        ASSERT_EQ(seg.size(), 3u);
        ASSERT_EQ(chord.size(), 1u);
        EXPECT_EQ(seg[0].release, c.first);
        EXPECT_EQ(seg[1].release, c.middle);
        EXPECT_EQ(seg[2].release, c.last);
        EXPECT_EQ(chord[0].release, c.chord);
        for (size_t s = 0; s < 3; ++s) {
            EXPECT_EQ(seg[s].id, static_cast<int>(s) + 1);
            EXPECT_EQ(seg[s].n1, static_cast<int>(s) + 1);
            // Offset ends coincide with the joints, so these members have no rigid end parts.
            EXPECT_EQ(seg[s].na, seg[s].n1);
            EXPECT_EQ(seg[s].n2, static_cast<int>(s) + 2);
            EXPECT_EQ(seg[s].nb, seg[s].n2);
            // The beam's angle of 15 is raised by 90, the same shift as for members read from
            // MEMBER DATA.
            EXPECT_DOUBLE_EQ(seg[s].rollAngle, 105.0);
            EXPECT_EQ(seg[s].dynamicType, 2);
        }
        EXPECT_EQ(chord[0].id, 1);
        EXPECT_EQ(chord[0].n1, 1);
        EXPECT_EQ(chord[0].n2, 4);

        // Two nodes: the one segment is the chord, flags included.
        std::vector<CMember> s2, c2;
        Beam({5, 6}).Expand(c.irls, c.jrls, 0, kNodes, kMats, kSecs, s2, c2);
        ASSERT_EQ(s2.size(), 1u);
        // Pairs with a 2 are left out because there the flags may differ: (0, 2) pins the segment
        // at its start but leaves the chord unreleased.
        if ((c.irls == 0 || c.irls == 1) && (c.jrls == 0 || c.jrls == 1)) {
            EXPECT_EQ(s2[0].release, c2[0].release);
        }
        EXPECT_EQ(s2[0].n1, c2[0].n1);
        EXPECT_EQ(s2[0].n2, c2[0].n2);
    }
}

// Lines of one definition: segment numbers run over all lines, chords count lines; a later
// sub-section continues the numbering and expands only its own lines.
TEST(RigidBeam, NumberingAcrossLines)
{
    std::vector<CMember> seg, chord;
    // Expand appends to the arrays it is given and numbers on from their current sizes. These two
    // calls contribute 2 and 3 segments but one chord apiece.
    Beam({5, 6, 7}).Expand(1, 1, 0, kNodes, kMats, kSecs, seg, chord);
    Beam({1, 2, 3, 4}).Expand(1, 1, 0, kNodes, kMats, kSecs, seg, chord);
    ASSERT_EQ(seg.size(), 5u);
    ASSERT_EQ(chord.size(), 2u);
    for (size_t i = 0; i < seg.size(); ++i) EXPECT_EQ(seg[i].id, static_cast<int>(i) + 1);
    EXPECT_EQ(chord[0].id, 1);
    EXPECT_EQ(chord[1].id, 2);
    // The second line starts at index 2 with segment 1-2, so index 3 is its segment 2-3.
    EXPECT_EQ(seg[3].n1, 2);
    Beam({1, 4}).Expand(0, 0, 0, kNodes, kMats, kSecs, seg, chord);
    EXPECT_EQ(seg.size(), 6u);
    EXPECT_EQ(seg.back().id, 6);
    EXPECT_EQ(chord.back().id, 3);
}

// Expansion is all or nothing: a line that throws must not have added a segment or chord, or the
// numbering of later lines would shift.
TEST(RigidBeam, RejectedLinesLeaveNothing)
{
    struct Case {
        const char* name;
        CVirtualRigidBeam beam;
        const char* message;
    };
    CVirtualRigidBeam badMat = Beam({1, 2});
    badMat.mat = 2;
    // There are seven nodes, so 8 is the first unknown id. In the closed loop both segments have a
    // length and it is the chord from node 1 back to node 1 that vanishes, so the check has to
    // cover the chord before anything is appended.
    const Case cases[] = {
        {"one node", Beam({1}), "NUM = 1"},
        {"no node", CVirtualRigidBeam(0, 1, 1, 0), "NUM = 0"},
        {"unknown node", Beam({1, 8}), "node 8 does not exist"},
        {"unknown material", badMat, "material 2 does not exist"},
        {"repeated node", Beam({1, 2, 2, 3}), "one point"},
        {"closed loop", Beam({1, 2, 1}), "one point"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CMember> seg, chord;
        try {
            c.beam.Expand(1, 1, 0, kNodes, kMats, kSecs, seg, chord);
            ADD_FAILURE() << "accepted";
        } catch (const platform::FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The output arrays are empty here, so the rejected line counts as number 1.
            EXPECT_NE(std::string(e.what()).find("virtual rigid beam 1"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(seg.empty());
        EXPECT_TRUE(chord.empty());
    }
}

// The segments of a line condensed onto its end nodes give exactly the chord (with the same end
// releases): the line adds nothing to the boundary once the chord is taken off. Shear-deformable
// members, straight lines of two and three segments, every IRLS / JRLS pair of 0 and 1.
TEST(RigidBeam, CondensedSegmentsEqualTheChord)
{
    for (int irls : {0, 1}) {
        for (int jrls : {0, 1}) {
            // Nodes 5, 6 and 7 lie on one line in direction (1, 1, 1). The first list gives two
            // segments of lengths sqrt(3) and 2 sqrt(3), the second a single one. A bent line
            // would not do, because its condensed stiffness differs from that of the straight
            // chord.
            for (std::vector<int> ids : {std::vector<int>{5, 6, 7}, std::vector<int>{5, 7}}) {
                SCOPED_TRACE("IRLS " + std::to_string(irls) + ", JRLS " + std::to_string(jrls) + ", NUM " +
                             std::to_string(ids.size()));
                std::vector<CMember> seg, chord;
                Beam(ids, 20).Expand(irls, jrls, 0, kNodes, kMats, kSecs, seg, chord);
                // Seven nodes with six freedoms each; nodes the line does not touch leave zero
                // rows, which are never selected below.
                CMatrix K(42, 42);
                for (CMember& m : seg) {
                    FormElement(m, {}, kNodes);
                    fixture::AddInto(K, m.K, {m.n1, m.n2});
                }
                FormElement(chord[0], {}, kNodes);
                std::vector<int> keep, drop;
                // Node ids map to 1-based freedoms: node 5 keeps 25 to 30, node 7 keeps 37 to 42,
                // and the inner node 6 gives 31 to 36 to drop. The order start node, then end
                // node, has to match the chord's own 12 by 12 matrix.
                for (int i = 1; i <= 6; ++i) keep.push_back(6 * (ids.front() - 1) + i);
                for (int i = 1; i <= 6; ++i) keep.push_back(6 * (ids.back() - 1) + i);
                for (size_t n = 1; n + 1 < ids.size(); ++n)
                    for (int i = 1; i <= 6; ++i) drop.push_back(6 * (ids[n] - 1) + i);
                // With just two nodes there is no inner block to eliminate, so the kept rows and
                // columns are copied out directly.
                const CMatrix kb = drop.empty() ? [&] {
                    CMatrix r(12, 12);
                    for (int i = 1; i <= 12; ++i)
                        for (int j = 1; j <= 12; ++j) r.At(i, j) = K.At(keep[i - 1], keep[j - 1]);
                    return r;
                }()
                                                : fixture::Condense(K, keep, drop);
                // The difference is judged relative to the largest chord entry, as absolute
                // rounding grows with the stiffness.
                const double scale = fixture::MaxAbs(chord[0].K);
                EXPECT_LT(fixture::MaxAbs(kb - chord[0].K), 1e-10 * scale);
            }
        }
    }
}

// ---------------------------------------------------------------- reading the sub-section

namespace {

// Feeds a piece of text through the sub-section reader. The arrays live as long as the test, so a
// second Read continues from what the first one left; the analysis is there to answer the reader's
// record counts.
class RigidBeamReading : public kelotest::WorkDirTest {
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        // The analysis is constructed with this file name, so the file is created beforehand, once
        // the base class has done its set-up.
        kelotest::WriteFile("Kelo_Input", "");
        model_ = std::make_unique<CAnalysis>("Kelo_Input", messages_);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the analysis goes before the base class cleans up.
        model_.reset();
        WorkDirTest::TearDown();
    }
    // Reads `text` as a sub-section (the keyword line already read) into the arrays.
    void Read(const std::string& text)
    {
        std::ofstream("block", std::ios::binary) << "VIRTUAL RIGID BEAM\n" << text;
        std::FILE* f = std::fopen("block", "rb");
        ASSERT_NE(f, nullptr);
        CInputReader in(f, "block", [this](IdKind kind) { return model_->RecordCount(kind); });
        // The section name appears in the error messages; the ReadLine that follows consumes the
        // keyword line, leaving the reader where ReadVirtualRigidBeams expects it.
        in.SetSection("VIRTUAL RIGID BEAM");
        in.ReadLine();
        try {
            kelo::ReadVirtualRigidBeams(in, 0, kNodes, kMats, kSecs, beams, seg, chord);
            // Records the line after the END line, which shows whether the reader stopped in the
            // right place.
            after = in.ReadLine() ? in.Line() : "<eof>";
        } catch (...) {
            // The handle is a plain FILE pointer, so it has to be closed by hand before the
            // exception travels on to Error.
            std::fclose(f);
            throw;
        }
        std::fclose(f);
    }
    // Returns an empty string if the text is accepted, so a search for an expected message then
    // fails the test.
    std::string Error(const std::string& text)
    {
        try {
            Read(text);
        } catch (const platform::FatalError& e) {
            return e.what();
        }
        return {};
    }

    // Declared ahead of model_, whose constructor is handed this object, so that it is also
    // destroyed after it.
    platform::ScriptedMessages messages_;
    std::unique_ptr<CAnalysis> model_;
    std::vector<CVirtualRigidBeam> beams;
    std::vector<CMember> seg, chord;
    std::string after;
};

} // namespace

TEST_F(RigidBeamReading, LinesCommentsAndContinuedIds)
{
    // Node ids run on over line ends until NUM of them are found: the second definition asks for
    // 4, takes 1 and 2, then 3 and 4 from the next line, and ignores the words behind them. The
    // END line may be bracketed.
    Read("//IRLS  JRLS  MAT  SEC  LOCAL_ANG  NUM\tN1  N2  N3  N4..... \n"
         "0 0 1 1 0.0 3\t5 6 7\n"
         "// between lines\n"
         "1 0 1 1 30 4  1 2\n"
         "  3 4 this rest is dropped\r\n"
         "[ END OF VIRTUAL RIGID BEAM ]\n"
         "NEXT\n");
    EXPECT_EQ(after, "NEXT");
    ASSERT_EQ(beams.size(), 2u);
    EXPECT_EQ(beams[1].num, 4);
    EXPECT_EQ(beams[1].nodeIds, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(beams[1].localAng, 30.0);
    ASSERT_EQ(seg.size(), 5u);
    ASSERT_EQ(chord.size(), 2u);
    // Pair (0, 0) pins the outer ends of segments 5-6 and 6-7. Pair (1, 0) pins just the far end,
    // so segments 3 and 4 are unreleased and segment 5 carries the release.
    EXPECT_EQ(seg[0].release, kPinI);
    EXPECT_EQ(seg[1].release, kPinJ);
    EXPECT_EQ(seg[2].release, kNone);
    EXPECT_EQ(seg[4].release, kPinJ);
    EXPECT_EQ(seg[4].id, 5);
    EXPECT_EQ(chord[0].release, kPinBoth);
    EXPECT_EQ(chord[1].release, kPinJ);
    EXPECT_EQ(chord[1].id, 2);

    // A second sub-section of the same definition expands its own line only.
    Read("0 1 1 1 0 2 1 4\nEND\n");
    EXPECT_EQ(beams.size(), 3u);
    EXPECT_EQ(seg.size(), 6u);
    EXPECT_EQ(chord.size(), 3u);
    EXPECT_EQ(seg.back().id, 6);
    EXPECT_EQ(chord.back().release, kPinI);
}

TEST_F(RigidBeamReading, Errors)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 1 1 1 0 1 5\nEND\n", "block:2: VIRTUAL RIGID BEAM: virtual rigid beam 1: NUM = 1"},
        {"1 1 1 1 0 3 5 6 9\nEND\n", "block:2: VIRTUAL RIGID BEAM: node 9 does not exist"},
        {"1 1 3 1 0 2 5 6\nEND\n", "block:2: VIRTUAL RIGID BEAM: material 3 does not exist"},
        {"1 1 1 1 0 3 5 5 6\nEND\n", "block:2: VIRTUAL RIGID BEAM: virtual rigid beam 1: segment member 1"},
        {"1 1 1 1 0 3 5 6\nEND\n", "block:3: VIRTUAL RIGID BEAM: "},
        {"1 1 1 1 0 2 5 6\n", "end of file before the END line"},
        {"1 1 1 1 0 -2 5 6\nEND\n", "NUM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reading appends and the messages number beams and segments from the array sizes, so
        // leftovers from one case would change the numbers expected in the next.
        beams.clear();
        seg.clear();
        chord.clear();
        const std::string e = Error(c.text);
        EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
}
