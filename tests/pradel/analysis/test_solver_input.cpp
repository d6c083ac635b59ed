// The solver-input writer: the worked building read back by a reader of the solver grammar written
// apart from the writer, the exact bytes of the rows the edge cases shape, the refusals, the locale,
// and the file on disk.
#include "pradel/analysis/Seismic.h"
#include "pradel/analysis/SolverInput.h"
#include "pradel/doc/PradelDoc.h"
#include "pradel/views/EstViewState.h"

#include "tests/kelo/WorkDir.h"
#include "tests/platform/SmallDisk.h"
#include "tests/pradel/analysis/MeshedBox.h"
#include "tests/pradel/analysis/SolverGrammar.h"
#include "tests/pradel/analysis/WorkedBuilding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

using platform::ScriptedMessages;

// Records what the writer does to the structure tree.
class RecordingTree final : public solverinput::IStructureTree {
public:
    void RemoveGeneratedEntries() override
    {
        ++removals;
        substructures.clear();
        superElements.clear();
    }
    void AddSubstructureEntry(const std::string& label) override { substructures.push_back(label); }
    void AddSuperElementEntry(const std::string& label) override { superElements.push_back(label); }
    int removals = 0;
    std::vector<std::string> substructures, superElements;
};

using worked::kFx;
using worked::kFy;

// The worked building, meshed, with its storey forces on master nodes (a window in one wall).
void WorkedModel(CPradelDoc& doc)
{
    fixture::BoxSpec spec;
    spec.window = true;
    fixture::MeshedBox(doc, spec);
    doc.m_storyForceX.force = kFx;
    doc.m_storyForceY.force = kFy;
    ScriptedMessages msgs;
    ASSERT_TRUE(seismic::DistributeStoryForces(doc, msgs));
}

std::string Encode(const CPradelDoc& doc, const EstViewState& state = {})
{
    solverinput::NullStructureTree tree;
    ScriptedMessages msgs;
    const solverinput::EncodeResult r = solverinput::EncodeSolverInput(doc, state, &tree, msgs);
    EXPECT_TRUE(r.ok);
    return r.text;
}

TEST(SolverInput, WorkedBuildingReadsBackAsTheModel)
{
    CPradelDoc doc;
    WorkedModel(doc);
    EstViewState state;
    RecordingTree tree;
    ScriptedMessages msgs;
    const solverinput::EncodeResult r = solverinput::EncodeSolverInput(doc, state, &tree, msgs);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(msgs.All().empty());
    // Walls: perimeter 2000 cm by two storeys of 300, less a 200 x 100 window in each storey.
    worked::ExpectWorkedBuildingFile(r.text, 2000.0 * 600 - 2 * 200 * 100);

    // The tree: one entry per definition, rebuilt (not added to) by a second write.
    const std::vector<std::string> subs = {"부분구조1 (1층 벽면)", "부분구조2 (바닥판)"};
    const std::vector<std::string> ses = {"슈퍼요소1 (벽면)", "슈퍼요소2 (벽면)", "슈퍼요소3 (벽면)",
                                          "슈퍼요소4 (벽면)", "슈퍼요소5 (바닥판)"};
    EXPECT_EQ(tree.substructures, subs);
    EXPECT_EQ(tree.superElements, ses);
    const solverinput::EncodeResult again = solverinput::EncodeSolverInput(doc, state, &tree, msgs);
    EXPECT_EQ(again.text, r.text);
    EXPECT_EQ(tree.removals, 2);
    EXPECT_EQ(tree.substructures, subs);
    EXPECT_EQ(tree.superElements, ses);
}

// The shells of every super element keep the mesh's corner order: N1 to N4 are the mesh's corner
// nodes in turn, with N1->N2 level along a wall and N1->N4 up it (along x and y on the slab). The
// solver takes its local x from N1->N2 and y from N1->N4, so a swap of N2 and N4 would swap the x- and
// y-stress columns of ".etr" while every area stays the same.
TEST(SolverInput, ShellCornersKeepTheMeshOrder)
{
    CPradelDoc doc;
    WorkedModel(doc);
    const grammar::File f = grammar::Parse(Encode(doc));
    int walls = 0, slabs = 0;
    auto check = [&](int number, const std::vector<ShellRecord>& mesh, bool wall) {
        ASSERT_GE(number, 1);
        ASSERT_LE(static_cast<size_t>(number), f.superElements.size());
        const grammar::Definition& se = f.superElements[static_cast<size_t>(number - 1)];
        ASSERT_EQ(se.shells.size(), mesh.size()) << "super element " << number;
        for (size_t k = 0; k < mesh.size(); ++k) {
            const grammar::Shell& s = se.shells[k];
            EXPECT_EQ(s.node, mesh[k].node) << "super element " << number << " shell " << k;
            auto at = [&](int j) { return se.nodes.at(static_cast<size_t>(s.node[static_cast<size_t>(j)] - 1)); };
            const grammar::Node a = at(0), b = at(1), d = at(3);
            if (wall) {
                EXPECT_EQ(b.z, a.z) << "super element " << number << " shell " << k << ": N1->N2 not level";
                EXPECT_GT(d.z, a.z) << "super element " << number << " shell " << k << ": N1->N4 not up";
                ++walls;
            } else {
                EXPECT_TRUE(b.x > a.x && b.y == a.y) << "slab shell " << k << ": N1->N2 not along x";
                EXPECT_TRUE(d.y > a.y && d.x == a.x) << "slab shell " << k << ": N1->N4 not along y";
                ++slabs;
            }
        }
    };
    for (const SuperElementMesh& m : doc.m_seMeshes)
        if (m.id > 0) check(m.superElementId, m.shells, true);
    check(doc.m_slabMesh.superElementId, doc.m_slabMesh.shells, false);
    EXPECT_GT(walls, 0);
    EXPECT_GT(slabs, 0);
}

// Installs a locale whose decimal separator is a comma for the scope (compiled into a private folder
// when the system has none); empty when none can be had.
class CommaLocale {
public:
    CommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        old_ = old ? old : "C";
        if (!Try()) {
            dir_ = std::filesystem::temp_directory_path() / ("w-locale-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir_);
            const std::string cmd =
                "localedef -i de_DE -f UTF-8 '" + (dir_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
            if (std::system(cmd.c_str()) == 0) {
                ::setenv("LOCPATH", dir_.c_str(), 1);
                Try();
            }
        }
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, old_.c_str());
        ::unsetenv("LOCPATH");
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool Active() const { return active_; }

private:
    bool Try()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name)) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "%.1f", 0.5);
                if (std::string(buf) == "0,5") return active_ = true;
            }
        return false;
    }
    std::string old_;
    std::filesystem::path dir_;
    bool active_ = false;
};

TEST(SolverInput, BytesDoNotDependOnTheLocale)
{
    CPradelDoc doc;
    WorkedModel(doc);
    doc.m_model.nodes[5].x += 0.25f; // a coordinate with a fraction
    const std::string inC = Encode(doc);
    ASSERT_NE(inC.find("600.250000"), std::string::npos);
    ASSERT_NE(inC.find("0.482481"), std::string::npos);
    CommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma";
    EXPECT_EQ(Encode(doc), inC);
}

// The text between the line that holds `from` and the next line that holds `to`, both included.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t a = text.rfind('\n', text.find(from)) + 1;
    const size_t b = text.find('\n', text.find(to, a));
    return text.substr(a, b - a + 1);
}

TEST(SolverInput, RowsAsTheEdgeCasesShapeThem)
{
    // Control line: an eigenvalue run carries the modes, any other the solver switch.
    {
        CPradelDoc doc;
        fixture::MeshedBox(doc);
        EstViewState state;
        doc.m_nModes = 5;
        doc.m_nAnalysisType = 1;
        state.m_nAnalysisKind = 202;
        EXPECT_EQ(Between(Encode(doc, state), "CONTROL", "END OF CONTROL"),
                  "[ CONTROL DATA ] \n1        0          CM         TON\t5\n[ END OF CONTROL DATA ]\n");
        doc.m_nAnalysisType = 0;
        state.m_nAnalysisKind = 201;
        EXPECT_EQ(Between(Encode(doc, state), "CONTROL", "END OF CONTROL"),
                  "[ CONTROL DATA ] \n0        0          CM         TON\t1\n[ END OF CONTROL DATA ]\n");
    }
    // Free nodes and no loads: headers only; X translation restrained alone, in file order.
    {
        CPradelDoc doc;
        fixture::MeshedBox(doc);
        for (MeshNode& n : doc.m_model.nodes) n.code = SixValues<int>::Filled(-1);
        const std::string t = Encode(doc);
        EXPECT_EQ(Between(t, "[ RESTRAINT DATA ]", "END OF RESTRAINT"),
                  "[ RESTRAINT DATA ]\n//ID\tUX\tUY\tUZ\tRX\tRY\tRZ\n[ END OF RESTRAINT DATA ]\n");
        EXPECT_EQ(Between(t, "[ CONSTRAINT DATA ]", "END OF CONSTRAINT"),
                  "[ CONSTRAINT DATA ]\n//JNUM N1 N2....\tDIGIT-CODE\tMASTER-NODE\n[ END OF CONSTRAINT DATA ]\n");
        EXPECT_EQ(Between(t, "[ NODE LOAD ]", "END OF NODE LOAD"),
                  "[ NODE LOAD ]\n//ID\tLDCASE\tFX\tFY\tFZ\tMX\tMY\tMZ\n[ END OF NODE LOAD ]\n");
        doc.m_model.nodes[2].code[Dof::UX] = 1;
        doc.m_model.nodes[2].load[Dof::UY] = 2.5f;
        doc.m_model.nodes[2].load[Dof::RZ] = -1e-7f;
        const std::string u = Encode(doc);
        EXPECT_NE(u.find("//ID\tUX\tUY\tUZ\tRX\tRY\tRZ\n 3\t1\t-1\t-1\t-1\t-1\t-1\t\n[ END"), std::string::npos);
        EXPECT_NE(u.find("MZ\n 3\t1\t0\t2.5\t0\t0\t0\t-1e-07\t\n[ END"), std::string::npos);
    }
    // A wall placement with sub-structure 0 leaves a gap; slab rows number on after all wall rows.
    {
        CPradelDoc doc;
        fixture::MeshedBox(doc);
        doc.m_model.wallPlacements[0].subId = 0;
        EXPECT_EQ(Between(Encode(doc), "[ ASSIGN SUBSTRUCTURE ]", "END OF ASSIGN SUBSTRUCTURE"),
                  "[ ASSIGN SUBSTRUCTURE ]\n//ID\tJNUM\tN1\tN2\tN3\tN4...\tSUB_ID\tNCOPY\tDX\tDY\tDZ\n"
                  " 2\t8\t5 6 7 8 9 10 11 12   1\t\t0\t0.0\t0.0\t0.0\n"
                  " 3\t4\t5 6 7 8   2\t\t0\t0.0\t0.0\t0.0\n"
                  " 4\t4\t9 10 11 12   2\t\t0\t0.0\t0.0\t0.0\n"
                  "[ END OF ASSIGN SUBSTRUCTURE ]\n");
    }
    // Without a slab the definition sections end right after the last wall block; copies with a
    // number of their own are defined after the own meshes, copies that reuse a number are not.
    {
        CPradelDoc doc;
        fixture::MeshedBox(doc);
        doc.m_slabSubstructure = {};
        doc.m_slabMesh = {};
        doc.m_model.slabPlacements.clear();
        SuperElementMesh reuse = doc.m_seMeshes[0];
        reuse.id = -1;
        SuperElementMesh own = doc.m_seMeshes[1];
        own.id = -2;
        own.superElementId = 5;
        own.rigidBeams = {{1, 2}};
        doc.m_seMeshes.push_back(reuse);
        doc.m_seMeshes.push_back(own);
        RecordingTree tree;
        ScriptedMessages msgs;
        const std::string t = solverinput::EncodeSolverInput(doc, {}, &tree, msgs).text;
        EXPECT_NE(t.find("[ END OF VIRTUAL RIGID BEAM ]\n\n[ END OF DEFINE SUBSTRUCTURE ]\n\n"), std::string::npos);
        EXPECT_EQ(tree.substructures, std::vector<std::string>{"부분구조1 (1층 벽면)"});
        EXPECT_EQ(tree.superElements.size(), 5u);
        EXPECT_EQ(tree.superElements.back(), "슈퍼요소5 (벽면)");
        const grammar::File f = grammar::Parse(t);
        ASSERT_EQ(f.superElements.size(), 5u);
        EXPECT_EQ(f.superElements[4].number, 5);
        EXPECT_NE(
            t.find(
                "1   1   1   1   0.   2\t1  2   \n[ END OF VIRTUAL RIGID BEAM ]\n\n[ END OF DEFINE SUPER ELEMENT ]\n"),
            std::string::npos);
        const std::string closing = "\n\n[ END OF DEFINE SUPER ELEMENT ]\n";
        EXPECT_EQ(t.substr(t.size() - closing.size()), closing);
        EXPECT_NE(t.find("1   1   1   1   0   7\t1  2  3  4  5  6  7   \n"), std::string::npos);
    }
}

TEST(SolverInput, MissingAssemblyWritesNothing)
{
    struct Case {
        const char* name;
        void (*change)(CPradelDoc&);
        const char* message;
    };
    const Case cases[] = {
        {"no wall substructure", [](CPradelDoc& d) { d.m_wallSubstructures.clear(); },
         solverinput::kNoWallSubstructure},
        {"only copies",
         [](CPradelDoc& d) {
             for (auto& m : d.m_seMeshes) m.id = -1;
         },
         solverinput::kNoOwnMesh},
        {"no meshes", [](CPradelDoc& d) { d.m_seMeshes.clear(); }, solverinput::kNoOwnMesh},
    };
    for (const Case& c : cases) {
        CPradelDoc doc;
        fixture::MeshedBox(doc);
        c.change(doc);
        const auto dir = std::filesystem::temp_directory_path() / ("w-missing-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        RecordingTree tree;
        ScriptedMessages msgs;
        EXPECT_FALSE(solverinput::WriteSolverInput(doc, {}, &tree, dir, msgs)) << c.name;
        EXPECT_EQ(msgs.Texts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "Kelo_Input")) << c.name;
        EXPECT_EQ(tree.removals, 0) << c.name;
        std::filesystem::remove_all(dir);
    }
    // No tree: the message, and the file all the same.
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    ScriptedMessages msgs;
    const solverinput::EncodeResult r = solverinput::EncodeSolverInput(doc, {}, nullptr, msgs);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, Encode(doc));
    EXPECT_EQ(msgs.Texts(), std::vector<std::string>{solverinput::kNoTreeView});
}

class SolverInputFile : public kelotest::WorkDirTest {};

TEST_F(SolverInputFile, AFailedWriteLeavesTheOldFileAndSaysWhy)
{
    CPradelDoc doc;
    fixture::MeshedBox(doc);
    const std::string text = Encode(doc);
    // A folder under the name of the temporary of old is not the writer's: it stays, and the file is
    // written beside it.
    std::filesystem::create_directory(dir_ / "Kelo_Input.tmp");
    ScriptedMessages msgs;
    ASSERT_TRUE(solverinput::WriteSolverInput(doc, {}, nullptr, dir_, msgs));
    EXPECT_EQ(kelotest::ReadAll(dir_ / "Kelo_Input"), text);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Kelo_Input.tmp"));
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) entries += e.path().filename() != "Kelo_Input.tmp";
    EXPECT_EQ(entries, 1u) << "no temporary left";

    // Each failure names the file asked for and gives the system's reason; an old file keeps its bytes.
    solverinput::NullStructureTree tree;
    auto failure = [&](const std::filesystem::path& folder) {
        ScriptedMessages failed;
        EXPECT_FALSE(solverinput::WriteSolverInput(doc, {}, &tree, folder, failed));
        return failed.Texts().size() == 1 ? failed.Texts()[0] : ::testing::PrintToString(failed.Texts());
    };
    const auto expected = [](const std::filesystem::path& folder, const char* reason) {
        return std::string(solverinput::kCannotWriteInput) + "\n" + (folder / "Kelo_Input").string() + ": " + reason;
    };
    std::filesystem::create_directories(dir_ / "sub" / "Kelo_Input");
    EXPECT_EQ(failure(dir_ / "sub"), expected(dir_ / "sub", "Is a directory"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "sub" / "Kelo_Input"));
    EXPECT_EQ(failure(dir_ / "nowhere"), expected(dir_ / "nowhere", "No such file or directory"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));

    testdisk::SmallDisk disk;
    if (!disk.Mounted()) GTEST_SKIP() << "no small disk for the full-disk case: " << disk.Why();
    kelotest::WriteFile(disk.Dir() / "Kelo_Input", "old");
    disk.Fill();
    EXPECT_EQ(failure(disk.Dir()), expected(disk.Dir(), "No space left on device"));
    EXPECT_EQ(kelotest::ReadAll(disk.Dir() / "Kelo_Input"), "old");
    size_t left = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(disk.Dir())) ++left;
    EXPECT_EQ(left, 2u) << "the old file and the filler only";
}

} // namespace
