// Readers of the 4-node element sections: records, shifted copies sharing nodes found by coordinates,
// free-format opening records, and input errors naming the file, the line and the element.
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

// Nodes 1 to 4 form a 100 x 300 rectangle in the X-Z plane. Node 5 lies where node 3 lands after a
// shift of 300 along Z, so a copy has one existing node to find and one to create.
const std::string kHead = "[ CONTROL DATA ]\n1 0 CM TON 0\n[ END OF CONTROL DATA ]\n"
                          "[ MATERIAL ]\n1 CONC 2.5 0.0 20000 0.2 0.0\n[ END OF MATERIAL ]\n"
                          "[ NODE COORDINATES ]\n"
                          "1 0 0 0 0 0 0 0\n2 100 0 0 0 0 0 0\n3 100 0 300 0 0 0 0\n4 0 0 300 0 0 0 0\n"
                          "5 100 0 600 0 0 0 0\n"
                          "[ END OF NODE DATA ]\n";

// Each test hands a model text to Read and then looks at the analysis in a. After a rejected input
// a is null, so tests assert on the result of Read before they use it.
class ShellReaders : public ::testing::Test {
protected:
    void TearDown() override { Leave(); }
    // Ends the analysis and removes its folder.
    void Leave()
    {
        // The order matters: the analysis ends while its folder still exists, and the working
        // directory is moved out before the folder is deleted. The error code overloads keep a
        // failed clean-up from throwing.
        a.reset();
        std::error_code ec;
        if (!old.empty()) std::filesystem::current_path(old, ec);
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        // An empty dir makes a repeated call skip the removal; old is kept, since later reads
        // return to the same place.
        dir.clear();
    }
    // Reads kHead + body; returns the error message, empty when the input was accepted.
    std::string Read(const std::string& body)
    {
        Leave(); // the folder of an earlier read in the same test
        // The process id separates test programs running at the same time, and the counter
        // separates the reads within one of them.
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("kelo-shell-readers-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "model.txt").string();
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete before the analysis opens it.
        std::ofstream(path, std::ios::binary) << kHead << body;
        // The working directory too: one analysis per working directory at a time.
        if (old.empty()) old = std::filesystem::current_path();
        a.reset();
        std::filesystem::current_path(dir);
        try {
            // The constructor reads the whole input. If it throws, a keeps the null from the reset
            // above.
            a = std::make_unique<CAnalysis>(path, messages);
        } catch (const platform::FatalError& e) {
            return e.what();
        }
        return {};
    }
    void ExpectNodes(const std::array<int, 4>& expected, int n1, int n2, int n3, int n4)
    {
        EXPECT_EQ(n1, expected[0]);
        EXPECT_EQ(n2, expected[1]);
        EXPECT_EQ(n3, expected[2]);
        EXPECT_EQ(n4, expected[3]);
    }
    std::array<double, 3> At(int id) const
    {
        // Relies on ids running from 1 without gaps, so that node id sits at index id - 1; an id
        // past the end throws instead of reading beyond the list.
        const CNode& n = a->nodes.at(static_cast<size_t>(id - 1));
        return {n.x, n.y, n.z};
    }

    // Declared before a and so destroyed after it; the analysis is built with this object.
    platform::ScriptedMessages messages;
    std::filesystem::path dir, old;
    std::unique_ptr<CAnalysis> a;
};

} // namespace

TEST_F(ShellReaders, ShellsBaseWallsAndCopiesOnNodesFoundByCoordinates)
{
    ASSERT_EQ(Read("[ SHELL DATA ]\n//ID N1 N2 N3 N4 MAT THK NCOPY DX DY DZ\n"
                   "1 1 2 3 4 1 15 2 0 0 300\n[ END OF SHELL DATA ]\n"
                   "[ BASE SHEAR WALL ]\n7 1 2 3 4 1 20 0 0 0 0\n[ END ]\n"
                   "[ SHELL DATA ]\n8 1 2 3 4 1 15 0 0 0 0\n[ END ]\n"),
              "");
    // The first record gives the shell and its two copies, and the base wall and the second shell
    // section add one each.
    ASSERT_EQ(a->shells.size(), 5u);
    // Copy 1 uses nodes 4, 3, the existing node 5 at (100, 0, 600) and a new node 6 at (0, 0, 600);
    // copy 2 reuses 6 and 5 and appends 7 and 8.
    const std::array<int, 4> expected[3] = {{1, 2, 3, 4}, {4, 3, 5, 6}, {6, 5, 7, 8}};
    for (int s = 0; s < 3; ++s) {
        const CShell& sh = a->shells[static_cast<size_t>(s)];
        // Copies count on from the id of their record: 1, 2, 3.
        EXPECT_EQ(sh.id, 1 + s);
        EXPECT_EQ(sh.baseFlag, 0);
        EXPECT_EQ(sh.dynType, 1);
        EXPECT_EQ(sh.thickness, 15.0);
        int n1, n2, n3, n4;
        sh.GetNodes(n1, n2, n3, n4);
        ExpectNodes(expected[s], n1, n2, n3, n4);
    }
    // Five nodes from the input plus 6, 7 and 8. Creating a node for each shifted corner instead
    // would give 13.
    ASSERT_EQ(a->nodes.size(), 8u);
    EXPECT_EQ(At(6), (std::array<double, 3>{0, 0, 600}));
    EXPECT_EQ(At(7), (std::array<double, 3>{100, 0, 900}));
    EXPECT_EQ(At(8), (std::array<double, 3>{0, 0, 900}));
    EXPECT_EQ(a->shells[3].id, 7);
    EXPECT_EQ(a->shells[3].baseFlag, 1);
    // The base flag belongs to the section: a shell section after the base walls yields 0 again.
    EXPECT_EQ(a->shells[4].id, 8);
    EXPECT_EQ(a->shells[4].baseFlag, 0);
}

TEST_F(ShellReaders, Q4Elements)
{
    ASSERT_EQ(Read("[ Q4ELE DATA ]\n3 1 2 3 4 1 12.5 1 0 0 300\n[ END ]\n"), "");
    // One record with one copy, which takes the next id, 4, and the thickness of the record.
    ASSERT_EQ(a->q4Elements.size(), 2u);
    EXPECT_EQ(a->q4Elements[1].id, 4);
    EXPECT_EQ(a->q4Elements[1].thickness, 12.5);
    int n1, n2, n3, n4;
    a->q4Elements[1].GetNodes(n1, n2, n3, n4);
    ExpectNodes({4, 3, 5, 6}, n1, n2, n3, n4);
}

TEST_F(ShellReaders, ShellsWithOpeningsAsFreeFormatRecords)
{
    ASSERT_EQ(Read("[ CUT OFF SHELL-DATA ]\n"
                   "1 1 2 3 4 1 15 1 0 0 300 2 10 20 30 40\n"
                   "  50 20\n 30 40 trailing words are dropped\n"
                   "2 1 2 3 4 1 15 0 0 0 0 0 also dropped\n"
                   "3 1 2 3 4 1 15 0 0 0 0 1 10 20 30 40\n"
                   "[ END ]\n"
                   "[ BASE CUTOFF SHEAR WALL ]\n9 1 2 3 4 1 15 0 0 0 0 0\n[ END ]\n"),
              "");
    ASSERT_EQ(a->cutOffShells.size(), 5u);
    // The copy of record 1 gets id 2, and the next record brings an id 2 of its own; both are
    // kept, in input order.
    const int ids[5] = {1, 2, 2, 3, 9};
    const size_t openings[5] = {2, 2, 0, 1, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a->cutOffShells[i].id, ids[i]) << i;
        EXPECT_EQ(a->cutOffShells[i].xOffsets.size(), openings[i]) << i;
        EXPECT_EQ(a->cutOffShells[i].baseFlag, i == 4 ? 1 : 0) << i;
    }
    // The copy (id 2, on the shifted corners) keeps both openings.
    const CCutOffShell& copy = a->cutOffShells[1];
    // Each opening is read as x offset, x length, y offset, y length. The eight values of record 1
    // are spread over three lines: 10 20 30 40, then 50 20 and 30 40.
    EXPECT_EQ(copy.xOffsets, (std::vector<double>{10, 50}));
    EXPECT_EQ(copy.xLengths, (std::vector<double>{20, 20}));
    EXPECT_EQ(copy.yOffsets, (std::vector<double>{30, 30}));
    EXPECT_EQ(copy.yLengths, (std::vector<double>{40, 40}));
    int n1, n2, n3, n4;
    copy.GetNodes(n1, n2, n3, n4);
    ExpectNodes({4, 3, 5, 6}, n1, n2, n3, n4);
}

TEST_F(ShellReaders, InputErrorsNameFileLineAndElement)
{
    struct Case {
        const char* name;
        std::string body;
        // Every fragment must occur in the one message, so a case can ask for place, element and
        // reason together.
        std::vector<std::string> fragments;
    };
    // kHead has 13 lines; the first element line is line 15.
    const std::vector<Case> cases = {
        {"no rectangle", "[ SHELL DATA ]\n5 1 2 5 4 1 15 0 0 0 0\n[ END ]\n", {"model.txt:15", "shell 5", "rectangle"}},
        {"zero side", "[ Q4ELE DATA ]\n6 1 1 3 4 1 15 0 0 0 0\n[ END ]\n", {":15", "Q4 element 6", "zero length"}},
        {"unknown node", "[ SHELL DATA ]\n1 1 2 3 44 1 15 0 0 0 0\n[ END ]\n", {":15", "node 44"}},
        {"unknown material", "[ BASE SHEAR WALL ]\n1 1 2 3 4 2 15 0 0 0 0\n[ END ]\n", {":15", "material 2"}},
        {"zero thickness", "[ SHELL DATA ]\n1 1 2 3 4 1 0 0 0 0 0\n[ END ]\n", {":15", "thickness"}},
        {"opening outside",
         "[ CUT OFF SHELL-DATA ]\n4 1 2 3 4 1 15 0 0 0 0 1 90 20 0 10\n[ END ]\n",
         {":15", "shell with openings 4", "opening 1 reaches outside"}},
        {"overlapping openings",
         "[ BASE CUTOFF SHEAR WALL ]\n4 1 2 3 4 1 15 0 0 0 0 2\n10 50 10 50\n40 20 40 20\n[ END ]\n",
         {"shell with openings 4", "opening 2 overlaps opening 1"}},
        {"too many openings", "[ CUT OFF SHELL-DATA ]\n4 1 2 3 4 1 15 0 0 0 0 1001\n[ END ]\n", {":15", "NOPEN"}},
        {"openings of all copies beyond the bound",
         "[ CUT OFF SHELL-DATA ]\n4 1 2 3 4 1 15 600000 0 0 300 2 0 1 0 1 1 1 1 1\n[ END ]\n",
         {":15", "openings"}},
        {"Poisson's ratio 1",
         "[ MATERIAL ]\n2 SOFT 0 0 100 1.0 0\n[ END ]\n[ SHELL DATA ]\n1 1 2 3 4 2 15 0 0 0 0\n[ END ]\n",
         {":18", "shell", "material 2: Poisson's ratio 1.000000 is not below 1"}},
        {"Poisson's ratio above 1",
         "[ MATERIAL ]\n2 SOFT 0 0 100 1.5 0\n[ END ]\n[ Q4ELE DATA ]\n1 1 2 3 4 2 15 0 0 0 0\n[ END ]\n",
         {":18", "material 2: Poisson's ratio 1.500000 is not below 1"}},
        {"missing opening value", "[ CUT OFF SHELL-DATA ]\n4 1 2 3 4 1 15 0 0 0 0 1 10 20 30\n[ END ]\n", {"YLEN"}},
    };
    for (const Case& c : cases) {
        const std::string message = Read(c.body);
        ASSERT_NE(message, "") << c.name;
        for (const std::string& f : c.fragments)
            EXPECT_NE(message.find(f), std::string::npos) << c.name << ": " << message;
        a.reset();
    }
}
