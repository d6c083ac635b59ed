#pragma once
// An analysis object on an empty input in a fresh working directory (where "thist.txt" and the data
// files of the time functions live), for tests that fill the model, the modes and the dynamic records
// by hand and run the dynamic stages alone.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "tests/kelo/WorkDir.h"

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class DynamicsStage : public kelotest::WorkDirTest {
protected:
    void SetUp() override
    {
        kelotest::WorkDirTest::SetUp();
        kelotest::WriteFile("model.txt", "");
        a = std::make_unique<CAnalysis>("model.txt", messages);
        a->analysisType = 1;
    }
    void TearDown() override
    {
        a.reset();
        kelotest::WorkDirTest::TearDown();
    }

    // One node per retained equation, loaded in the given column (0 UX .. 5 RZ); node j carries
    // equation j, every other code restrained.
    void OneEquationPerNode(int nf, int column = 0)
    {
        a->dofTable.assign(static_cast<size_t>(nf), DofRow{});
        for (int j = 0; j < nf; ++j) a->dofTable[static_cast<size_t>(j)][static_cast<size_t>(column)] = -(j + 1);
        a->nNode = nf;
        a->nf = nf;
    }

    void AddTimeFunction(const std::string& file, double dt)
    {
        a->tfuncs.emplace_back();
        a->tfuncs.back().Set("f" + std::to_string(a->tfuncs.size()), file, dt);
        a->nTfunc = static_cast<int>(a->tfuncs.size());
    }

    static CMatrix Column(const std::vector<double>& v)
    {
        CMatrix m(static_cast<int>(v.size()), 1);
        for (size_t i = 0; i < v.size(); ++i) m.At(static_cast<int>(i + 1), 1) = v[i];
        return m;
    }

    platform::ScriptedMessages messages;
    std::unique_ptr<CAnalysis> a;
};

namespace dyntest {

// Three storeys of mass m on fixed-fixed columns of height h (storey stiffness k = 12 E I / h^3),
// standing along global X with the storeys moving in Y: only UY of nodes 2 to 4 is free, so the
// retained equations 1 to 3 are the storeys from the bottom. Modes in closed form:
// w_n = 2 sqrt(k/m) sin((2n-1) pi / 14), phi_n(j) = sin(j (2n-1) pi / 7), sum of phi^2 = 7/4.
struct ShearBuilding {
    double m = 0.5, e = 2.0e4, i = 300.0, h = 100.0;
    double K() const { return 12.0 * e * i / (h * h * h); }
    double Omega(int n) const { return 2.0 * std::sqrt(K() / m) * std::sin((2 * n - 1) * 3.141592653589793 / 14.0); }
    // Mass-normalised shape of mode n at storey j.
    double Shape(int n, int j) const
    {
        return std::sin(j * (2 * n - 1) * 3.141592653589793 / 7.0) / std::sqrt(m * 7.0 / 4.0);
    }
    // Participation of mode n in a uniform motion of the storeys: phi^T M r.
    double Gamma(int n) const { return m * (Shape(n, 1) + Shape(n, 2) + Shape(n, 3)); }

    // Solver input: CONTROL DATA fields 1, 2 and 5 as given, the model, then `extra` sections.
    std::string Input(int thistFlag, int modes, const std::string& extra) const
    {
        char num[256];
        std::string in = "[ CONTROL DATA ]\n1 " + std::to_string(thistFlag) + " CM TON " + std::to_string(modes) +
                         "\n[ END ]\n[ MATERIAL ]\n";
        std::snprintf(num, sizeof num, "1 STEEL 0.0 0.0 %.17g 0.25 0.0\n", e);
        in += num;
        in += "[ END ]\n[ SECTION ]\n";
        std::snprintf(num, sizeof num, "1 COL 1 100 0 0 %.17g %.17g %.17g\n", 2 * i, i, i);
        in += num;
        in += "[ END ]\n[ NODE COORDINATES ]\n";
        for (int j = 0; j <= 3; ++j) {
            std::snprintf(num, sizeof num, "%d %.17g 0 0 0 0 0 0\n", j + 1, j * h);
            in += num;
        }
        in += "[ END ]\n[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n2 2 2 3 3 1 1 0\n3 3 3 4 4 1 1 0\n[ END ]\n"
              "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n2 1 -1 1 1 1 1\n3 1 -1 1 1 1 1\n4 1 -1 1 1 1 1\n[ END ]\n"
              "[ MASS DATA ]\n";
        for (int j = 2; j <= 4; ++j) {
            std::snprintf(num, sizeof num, "%d 0 %.17g 0 0 0 0\n", j, m);
            in += num;
        }
        in += "[ END ]\n" + extra;
        return in;
    }
};

} // namespace dyntest

namespace dyntest {

// Response of u'' + 2 xi w u' + w^2 u = 1 (a unit step at t = 0) from rest.
inline double StepResponse(double w, double xi, double t)
{
    if (t <= 0.0) return 0.0;
    const double wd = w * std::sqrt(1.0 - xi * xi);
    return (1.0 - std::exp(-xi * w * t) * (std::cos(wd * t) + xi / std::sqrt(1.0 - xi * xi) * std::sin(wd * t))) /
           (w * w);
}

// The numbers of each line of a text table.
inline std::vector<std::vector<double>> Rows(const std::string& text)
{
    std::vector<std::vector<double>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::vector<double> row;
        double x;
        while (ss >> x) row.push_back(x);
        rows.push_back(row);
    }
    return rows;
}

// Whole runs of the solver on "Kelo_Input" in a fresh working directory.
class SolverRun : public kelotest::WorkDirTest {
protected:
    // Runs the input; false (and the message in `failure`) when the run stopped.
    bool RunInput(const std::string& text)
    {
        kelotest::WriteFile("Kelo_Input", text);
        try {
            CAnalysis a("Kelo_Input", messages);
            return a.Run();
        } catch (const platform::FatalError& e) {
            failure = e.what();
            return false;
        }
    }
    platform::ScriptedMessages messages;
    std::string failure;
};

} // namespace dyntest
