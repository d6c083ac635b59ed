#pragma once
// Runs TORVAN_Kelo_etr --batch on an input written into a private temporary folder and reads its
// ".dsp" and ".frc" tables back the way the modeller reads them (header lines skipped, rows parsed).
#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace results {

using kelotest::Lines;

struct Row {
    int id = 0;
    double v[6] = {};
};

// Member end forces of one case: the row of the first end (NA) and of the second (NB).
struct MemberForces {
    int member = 0;
    Row a, b;
};

struct Case {
    std::vector<Row> disp;             // ".dsp" rows in file order
    std::vector<MemberForces> members; // ".frc" member rows
    const Row& Node(int id) const { return disp.at(static_cast<size_t>(id - 1)); }
    const MemberForces& Member(int id) const { return members.at(static_cast<size_t>(id - 1)); }
};

inline bool Starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

inline bool ParseRow(const std::string& line, Row& r)
{
    return std::sscanf(line.c_str(), "%d%lf%lf%lf%lf%lf%lf", &r.id, &r.v[0], &r.v[1], &r.v[2], &r.v[3], &r.v[4],
                       &r.v[5]) == 7;
}

class Run {
public:
    // Writes `input` as "Kelo_Input" in a new folder and runs the solver there.
    explicit Run(const std::string& input)
    {
        static std::atomic<int> serial{0};
        dir = std::filesystem::temp_directory_path() /
              ("kelo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "Kelo_Input", std::ios::binary) << input;
        const std::string cmd =
            "cd '" + dir.string() + "' && '" SUITE_BIN_DIR "/TORVAN_Kelo_etr' --batch Kelo_Input > out.txt 2>&1";
        status = std::system(cmd.c_str());
        std::ifstream out(dir / "out.txt");
        std::stringstream ss;
        ss << out.rdbuf();
        output = ss.str();
        if (status == 0) Parse();
    }
    ~Run()
    {
        std::error_code ec;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path dir;
    int status = -1;
    std::string output;
    std::vector<Case> cases;

private:
    void Parse()
    {
        const std::vector<std::string> dsp = Lines(dir / "Kelo_Input.dsp");
        for (size_t i = 0; i < dsp.size(); ++i) {
            if (!Starts(dsp[i], "  하중조건 : ")) continue;
            Case c;
            size_t j = i + 4; // case line, empty line, column header, dash line
            Row r;
            while (j < dsp.size() && !Starts(dsp[j], "  ====") && ParseRow(dsp[j], r)) {
                c.disp.push_back(r);
                ++j;
            }
            cases.push_back(c);
            i = j;
        }
        const std::vector<std::string> frc = Lines(dir / "Kelo_Input.frc");
        size_t k = 0;
        for (size_t i = 0; i < frc.size(); ++i) {
            if (!Starts(frc[i], "  하중조건 : ")) continue;
            // Member block: case line, empty, header, dash; then pairs of rows and an empty line. The
            // shell block that follows starts with the case line again.
            if (k >= cases.size()) break;
            size_t j = i + 4;
            while (j + 1 < frc.size() && !Starts(frc[j], "  하중조건 : ")) {
                MemberForces m;
                if (std::sscanf(frc[j].c_str(), "%d%d%lf%lf%lf%lf%lf%lf", &m.member, &m.a.id, &m.a.v[0], &m.a.v[1],
                                &m.a.v[2], &m.a.v[3], &m.a.v[4], &m.a.v[5]) != 8 ||
                    !ParseRow(frc[j + 1], m.b))
                    break;
                cases[k].members.push_back(m);
                j += 3;
            }
            ++k;
            // skip the shell block of this case
            i = j;
            while (i + 1 < frc.size() && !Starts(frc[i + 1], "  하중조건 : ")) ++i;
        }
    }
};

} // namespace results
