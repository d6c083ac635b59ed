// Mass participation on both paths: shares of a shear building against the closed form, directions
// without mass, restrained and eliminated degrees of freedom, and the file format.
#include "eigen_fixture.h"

using namespace eigentest;

namespace {

std::vector<std::array<double, 3>> ReadShares(const std::filesystem::path& file, size_t& lines)
{
    const std::vector<std::string> text = Lines(file);
    lines = text.size();
    std::vector<std::array<double, 3>> rows;
    if (text.empty() || text[0] != "=== Mass Participation Factor ===") return rows;
    for (size_t i = 1; i < text.size(); ++i) {
        std::array<double, 3> r{};
        if (std::sscanf(text[i].c_str(), "%lf %lf %lf", &r[0], &r[1], &r[2]) != 3) break;
        rows.push_back(r);
    }
    return rows;
}

} // namespace

using MassParticipation = EigenTest;

TEST_F(MassParticipation, BandPathSharesOfAShearBuildingFollowTheClosedForm)
{
    // All modes on the band path: the shares are the effective masses over the total mass, and a
    // direction without mass (Y, Z) shows 0.
    const int N = 3;
    DenseShearBuilding(N, 500.0, 4.0);
    a->BandEigen();
    a->BandMassParticipation();
    size_t lines = 0;
    const auto rows = ReadShares(dir_ / "mass_part_band", lines);
    ASSERT_EQ(lines, 1u + N);
    ASSERT_EQ(rows.size(), static_cast<size_t>(N));
    double sum = 0;
    for (int i = 1; i <= N; ++i) {
        EXPECT_NEAR(rows[static_cast<size_t>(i - 1)][0], ShearEffectiveMassPercent(N, i), 1e-5) << i;
        EXPECT_EQ(rows[static_cast<size_t>(i - 1)][1], 0.0);
        EXPECT_EQ(rows[static_cast<size_t>(i - 1)][2], 0.0);
        EXPECT_NEAR(a->partRatioX.At(i, 1), ShearEffectiveMassPercent(N, i), 1e-9);
        // Gamma^2 = effective mass: share x total mass.
        EXPECT_NEAR(std::pow(a->partFactorX.At(i, 1), 2), ShearEffectiveMassPercent(N, i) / 100 * N * 4.0, 1e-9);
        sum += a->partRatioX.At(i, 1);
    }
    EXPECT_NEAR(sum, 100.0, 1e-9);
    EXPECT_NEAR(ShearEffectiveMassPercent(3, 1), 91.41, 0.01); // the textbook share of the first mode
}

TEST_F(MassParticipation, SkylinePathSharesAreOfTheComputedModes)
{
    // The lowest p modes only: their shares add up to 100 among themselves.
    const int N = 20, p = 3;
    SkylineShearBuilding(N, 500.0, 4.0, p);
    a->SkylineEigen();
    a->SkylineMassParticipation();
    size_t lines = 0;
    const auto rows = ReadShares(dir_ / "mass_part_sky", lines);
    ASSERT_EQ(lines, 1u + p);
    double captured = 0;
    for (int i = 1; i <= p; ++i) captured += ShearEffectiveMassPercent(N, i);
    for (int i = 1; i <= p; ++i) {
        EXPECT_NEAR(rows[static_cast<size_t>(i - 1)][0], ShearEffectiveMassPercent(N, i) / captured * 100, 1e-5);
        EXPECT_EQ(rows[static_cast<size_t>(i - 1)][2], 0.0);
    }
}

TEST_F(MassParticipation, OnlyRetainedTranslationsOfTheirDirectionCount)
{
    // Two floors: floor 1 moves in X (equation 1), floor 2 in Y (equation 2); uncoupled. A restrained
    // (code 0) and an eliminated (-999999) X of a third node add nothing.
    a->dofTable = {DofRow{-1, 0, 0, 0, 0, 0}, DofRow{0, -2, 0, 0, 0, 0}, DofRow{kEliminatedDof, 0, 0, 0, 0, 0}};
    a->nNode = 3;
    a->nf = 2;
    a->K.Resize(2, 2);
    a->M.Resize(2, 2);
    a->K.At(1, 1) = 4, a->K.At(2, 2) = 9;
    a->M.At(1, 1) = 1, a->M.At(2, 2) = 1;
    a->BandEigen();
    a->BandMassParticipation();
    // mode 1 (lambda 4) is floor 1: 100 % X; mode 2 is floor 2: 100 % Y.
    EXPECT_NEAR(a->partRatioX.At(1, 1), 100.0, 1e-12);
    EXPECT_NEAR(a->partRatioY.At(2, 1), 100.0, 1e-12);
    EXPECT_EQ(a->partRatioX.At(2, 1), 0.0);
    EXPECT_EQ(a->partRatioY.At(1, 1), 0.0);
    EXPECT_EQ(a->partRatioZ.At(1, 1), 0.0);
    EXPECT_NEAR(std::fabs(a->partFactorX.At(1, 1)), 1.0, 1e-12);
}

TEST_F(MassParticipation, ParticipationBelowRoundingOfTheDirectionsMassShowsZero)
{
    // Z carries mass, but neither computed mode moves it (a coupled noise term of 1e-17): 0 percent,
    // not the quotient of rounding noise.
    a->dofTable = {DofRow{-1, 0, -3, 0, 0, 0}, DofRow{-2, 0, 0, 0, 0, 0}};
    a->nNode = 2;
    a->nf = 3;
    a->nMode = 2;
    a->MAXA.Resize(3, 1);
    a->MAXA.At(1, 1) = 1, a->MAXA.At(2, 1) = 3, a->MAXA.At(3, 1) = 6;
    a->K.Resize(6, 1);
    a->M.Resize(6, 1);
    a->SKY_CAL_GSTIFF(1, 1, 2), a->SKY_CAL_GSTIFF(2, 2, 3), a->SKY_CAL_GSTIFF(3, 3, 1e6);
    a->SkyAddMass(1, 1, 1), a->SkyAddMass(2, 2, 1), a->SkyAddMass(3, 3, 1);
    a->SkyAddMass(1, 3, 1e-17);
    a->K.WriteBinary("000ttt");
    a->SkylineEigen();
    a->SkylineMassParticipation();
    EXPECT_EQ(a->partRatioZ.At(1, 1), 0.0);
    EXPECT_EQ(a->partRatioZ.At(2, 1), 0.0);
    EXPECT_NEAR(a->partRatioX.At(1, 1) + a->partRatioX.At(2, 1), 100.0, 1e-9);
}
