// Natural modes end to end: a whole run on an input file, a cantilever column with two lumped masses
// against its flexibility closed form, on the full-store path with condensed rotations and on the
// skyline path with massless rotations, and ".eig" and the participation file read back as the modeller reads them.
#include "analysis_access.h"
#include "eigen_fixture.h"

using namespace eigentest;

namespace {

// Column along global Y: nodes at 0, L, 2L; E I, masses m at the two upper nodes in X.
constexpr double E = 2.0e4, I = 300.0, L = 100.0, m = 0.5;

std::string Input(int modes, int rotationCode, bool massesEverywhere = false)
{
    const std::string rz = std::to_string(rotationCode);
    std::string in = "[ CONTROL DATA ]\n1 0 CM TON " + std::to_string(modes) +
                     "\n[ END ]\n"
                     "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END ]\n"
                     "[ SECTION ]\n1 COL 1 100 0 0 500 300 300\n[ END ]\n"
                     "[ NODE COORDINATES ]\n1 0 0 0 0 0 0 0\n2 0 100 0 0 0 0 0\n3 0 200 0 0 0 0 0\n[ END ]\n"
                     "[ MEMBER DATA ]\n1 1 1 2 2 1 1 0\n2 2 2 3 3 1 1 0\n[ END ]\n"
                     "[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n"
                     "2 -1 1 1 1 1 " +
                     rz + "\n3 -1 1 1 1 1 " + rz + "\n[ END ]\n";
    in += "[ MASS DATA ]\n2 0.5 0 0 0 0 " + std::string(massesEverywhere ? "0.01" : "0") + "\n3 0.5 0 0 0 0 " +
          (massesEverywhere ? "0.01" : "0") + "\n[ END ]\n";
    return in;
}

// Frequencies (rad/s) of two masses m on a cantilever at x = L and 2L: the eigenvalues mu of m F,
// F the flexibility matrix, give omega^2 = 1 / mu.
void ClosedForm(double& w1, double& w2, double* share1 = nullptr)
{
    const double f11 = L * L * L / (3 * E * I), f22 = 8 * L * L * L / (3 * E * I), f12 = 5 * L * L * L / (6 * E * I);
    const double tr = m * (f11 + f22), det = m * m * (f11 * f22 - f12 * f12);
    const double mu1 = tr / 2 + std::sqrt(tr * tr / 4 - det), mu2 = tr / 2 - std::sqrt(tr * tr / 4 - det);
    w1 = 1 / std::sqrt(mu1);
    w2 = 1 / std::sqrt(mu2);
    if (share1) {
        // First mode shape from (m F - mu1) v = 0; its effective mass over the total mass 2m.
        const double v1 = m * f12, v2 = mu1 - m * f11;
        *share1 = std::pow(m * (v1 + v2), 2) / (m * (v1 * v1 + v2 * v2)) / (2 * m) * 100;
    }
}

class EigenRun : public kelotest::WorkDirTest {
protected:
    // Runs the input; false (and the message in `failure`) when the run stopped.
    bool RunInput(const std::string& text)
    {
        std::ofstream("Kelo_Input", std::ios::binary) << text;
        try {
            CAnalysis a("Kelo_Input", messages);
            a.Run();
        } catch (const platform::FatalError& e) {
            failure = e.what();
            return false;
        }
        return true;
    }
    // Angular frequencies of the ".eig" rows: second word; the period is the fourth.
    std::vector<double> Angular(std::vector<double>* periods = nullptr)
    {
        std::vector<double> w;
        const std::vector<std::string> lines = Lines("Kelo_Input.eig");
        for (size_t i = 2; i < lines.size(); ++i) {
            const std::vector<std::string> words = Words(lines[i]);
            if (words.size() != 4) break;
            w.push_back(std::stod(words[1]));
            if (periods) periods->push_back(std::stod(words[3]));
        }
        return w;
    }

    platform::ScriptedMessages messages;
    std::string failure;
};

} // namespace

TEST_F(EigenRun, CantileverWithLumpedMassesOnEveryPath)
{
    double w1, w2, share1;
    ClosedForm(w1, w2, &share1);
    struct Case {
        const char* path;
        int modes, rotationCode;
        const char* participation;
    };
    const Case cases[] = {
        {"full store, rotations condensed", 0, 0, "mass_part_band"},
        {"skyline, massless rotations", 2, -1, "mass_part_sky"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunInput(Input(c.modes, c.rotationCode))) << c.path << ": " << failure;
        std::vector<double> periods;
        const std::vector<double> w = Angular(&periods);
        ASSERT_EQ(w.size(), 2u) << c.path;
        EXPECT_NEAR(w[0], w1, 1e-4 + 1e-6 * w1) << c.path;
        EXPECT_NEAR(w[1], w2, 1e-4 + 1e-6 * w2) << c.path;
        EXPECT_NEAR(periods[0], 2 * kPi / w1, 1e-4) << c.path;
        const std::vector<std::string> part = Lines(c.participation);
        ASSERT_EQ(part.size(), 3u) << c.path;
        double x1 = 0, x2 = 0, y = 1, z = 1;
        ASSERT_EQ(std::sscanf(part[1].c_str(), "%lf %lf %lf", &x1, &y, &z), 3);
        ASSERT_EQ(std::sscanf(part[2].c_str(), "%lf %lf %lf", &x2, &y, &z), 3);
        EXPECT_NEAR(x1 + x2, 100.0, 2e-6) << c.path;
        EXPECT_NEAR(x1, share1, 2e-6) << c.path;
        EXPECT_EQ(y, 0.0) << c.path;
        EXPECT_EQ(z, 0.0) << c.path;
    }
}

TEST_F(EigenRun, TheRunsParticipationEqualsAFreshCountOverTheMass)
{
    // Within a run the participation takes the eigen stage's terms of the lumped mass; counted again
    // afterwards over every term of M it must give the same numbers, bit for bit.
    std::ofstream("Kelo_Input", std::ios::binary) << Input(2, -1, true);
    CAnalysis a("Kelo_Input", messages);
    ASSERT_TRUE(a.Run());
    ASSERT_FALSE(CAnalysisTestAccess::SubspaceMassCoupled(a));
    const CMatrix* shares[] = {&a.partFactorX, &a.partFactorY, &a.partFactorZ,
                               &a.partRatioX,  &a.partRatioY,  &a.partRatioZ};
    std::vector<CMatrix> before;
    for (const CMatrix* m : shares) before.push_back(*m);
    a.SkylineMassParticipation();
    for (size_t k = 0; k < before.size(); ++k) {
        ASSERT_EQ(shares[k]->Size(), 2);
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(shares[k]->At(i, 1), before[k].At(i, 1)) << k << ", mode " << i;
    }
    EXPECT_NE(a.partRatioX.At(1, 1), 0.0);
}

TEST_F(EigenRun, SkylineModeShapeRowsAreTheRetainedEquations)
{
    // UX and RZ free at nodes 2 and 3: four retained equations, in node order UX, RZ.
    ASSERT_TRUE(RunInput(Input(1, -1))) << failure;
    const std::vector<std::string> lines = Lines("Kelo_Input.eig");
    size_t at = 0;
    while (at < lines.size() && lines[at].find("Mode Shape Matrix") == std::string::npos) ++at;
    ASSERT_LT(at + 6, lines.size());
    EXPECT_EQ(lines[at + 2], std::string(12, ' ') + "              1");
    std::vector<double> shape;
    for (int i = 1; i <= 4; ++i) {
        const std::string& row = lines[at + 2 + static_cast<size_t>(i)];
        EXPECT_EQ(row.rfind(" " + std::to_string(i) + "자유도 ", 0), 0u) << row;
        shape.push_back(std::stod(Words(row)[1]));
    }
    EXPECT_EQ(lines[at + 7], "END");
    // First mode: the top (equation 3, UX of node 3) moves most, +1 or -1; both floors move the same way.
    EXPECT_EQ(std::fabs(shape[2]), 1.0);
    EXPECT_GT(shape[0] * shape[2], 0.0);
}

TEST_F(EigenRun, MasslessRotationOnTheBandPathStopsTheRunNamingIt)
{
    EXPECT_FALSE(RunInput(Input(0, -1)));
    EXPECT_NE(failure.find("equation 2 (node 2, RZ)"), std::string::npos) << failure;
    EXPECT_TRUE(Angular().empty());
    // With rotational masses the band path runs and agrees with the skyline path.
    ASSERT_TRUE(RunInput(Input(0, -1, true))) << failure;
    const std::vector<double> band = Angular();
    ASSERT_TRUE(RunInput(Input(4, -1, true))) << failure;
    const std::vector<double> sky = Angular();
    ASSERT_EQ(band.size(), 4u);
    ASSERT_EQ(sky.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(band[i], sky[i], 1e-4 + 1e-7 * band[i]) << i;
}

TEST_F(EigenRun, UnitMassesOnAllSixDofsGiveTheBandPathsModesOnTheSkylinePath)
{
    // A cantilever of five members along Y, unit mass on all six DOFs of every free node (30
    // equations): the projected problem of many modes once broke down here. 8 and 20 modes (the latter
    // with fewer equations than twice the modes) against all modes of the band path.
    auto input = [](int modes) {
        std::string in = "[ CONTROL DATA ]\n1 0 CM TON " + std::to_string(modes) +
                         "\n[ END ]\n"
                         "[ MATERIAL ]\n1 STEEL 0.0 0.0 20000 0.25 0.0\n[ END ]\n"
                         "[ SECTION ]\n1 COL 1 100 0 0 500 300 300\n[ END ]\n[ NODE COORDINATES ]\n";
        for (int k = 1; k <= 6; ++k) in += std::to_string(k) + " 0 " + std::to_string(100 * (k - 1)) + " 0 0 0 0 0\n";
        in += "[ END ]\n[ MEMBER DATA ]\n";
        for (int k = 1; k <= 5; ++k) {
            const std::string s = std::to_string(k), t = std::to_string(k + 1);
            in += s + " " + s + " " + s + " " + t + " " + t + " 1 1 0\n";
        }
        in += "[ END ]\n[ RESTRAINT DATA ]\n1 1 1 1 1 1 1\n";
        for (int k = 2; k <= 6; ++k) in += std::to_string(k) + " -1 -1 -1 -1 -1 -1\n";
        in += "[ END ]\n[ MASS DATA ]\n";
        for (int k = 2; k <= 6; ++k) in += std::to_string(k) + " 1 1 1 1 1 1\n";
        return in + "[ END ]\n";
    };
    ASSERT_TRUE(RunInput(input(0))) << failure;
    const std::vector<double> band = Angular();
    ASSERT_EQ(band.size(), 30u);
    for (int modes : {8, 20}) {
        ASSERT_TRUE(RunInput(input(modes))) << modes << ": " << failure;
        const std::vector<double> sky = Angular();
        ASSERT_EQ(sky.size(), static_cast<size_t>(modes));
        for (size_t i = 0; i < sky.size(); ++i)
            EXPECT_NEAR(sky[i], band[i], 1e-4 + 1e-7 * band[i]) << modes << " " << i;
    }
    EXPECT_FALSE(messages.Contains("did not converge"));
}
