#pragma once
// Test helpers for the natural-mode stages: an analysis object on an empty input, run in a private
// working directory (where the scratch files land), with stores filled by hand.
#include "kelo/engine/Analysis.h"
#include "platform/Messages.h"

#include "tests/kelo/WorkDir.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern "C" void dsygv_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
                       double* b, const int* ldb, double* w, double* work, const int* lwork, int* info, std::size_t,
                       std::size_t);

namespace eigentest {

constexpr double kPi = 3.141592653589793;

using kelotest::Lines;
using kelotest::Words;

// ".eig" read the way the modeller reads it: a line holding "--" is passed over; after the line holding
// "angular" one line is dropped and each of `modes` lines gives its period as the fourth word; after
// the line holding "Mode Shape Matrix" two lines are dropped and every line up to "END" is one
// equation, word m being the value of mode m.
struct EigFile {
    std::vector<double> periods;
    std::vector<std::vector<double>> shapes; // one row per retained equation, one value per mode
    bool end = false;
};

inline EigFile ReadEigAsTheModeller(const std::vector<std::string>& lines, int modes)
{
    EigFile e;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("--") != std::string::npos) continue;
        if (lines[i].find("angular") != std::string::npos) {
            ++i;
            for (int m = 0; m < modes && i + 1 < lines.size(); ++m) {
                const std::vector<std::string> w = Words(lines[++i]);
                e.periods.push_back(w.size() >= 4 ? std::stod(w[3]) : 0.0);
            }
        } else if (lines[i].find("Mode Shape Matrix") != std::string::npos) {
            for (i += 3; i < lines.size(); ++i) {
                if (lines[i].find("END") != std::string::npos) {
                    e.end = true;
                    break;
                }
                const std::vector<std::string> w = Words(lines[i]);
                std::vector<double> row;
                for (size_t k = 1; k < w.size(); ++k) row.push_back(std::stod(w[k]));
                e.shapes.push_back(row);
            }
            break;
        }
    }
    return e;
}

// Closed form of a uniform shear building (chain fixed at the base, free at the top) of N equal storeys
// with storey stiffness k and floor mass m: omega_i = 2 sqrt(k/m) sin((2i-1) pi / (2(2N+1))), mode i
// shape sin((2i-1) j pi / (2N+1)) at floor j.
inline double ShearOmega(int N, int i, double k, double m)
{
    return 2.0 * std::sqrt(k / m) * std::sin((2 * i - 1) * kPi / (2.0 * (2 * N + 1)));
}
inline double ShearShape(int N, int i, int j) { return std::sin((2 * i - 1) * j * kPi / (2 * N + 1)); }

// Share (percent) of the total mass that mode i of the uniform shear building moves in its direction.
inline double ShearEffectiveMassPercent(int N, int i)
{
    double num = 0, den = 0;
    for (int j = 1; j <= N; ++j) {
        num += ShearShape(N, i, j);
        den += ShearShape(N, i, j) * ShearShape(N, i, j);
    }
    return num * num / den / N * 100.0;
}

class EigenTest : public kelotest::WorkDirTest {
protected:
    void SetUp() override
    {
        kelotest::WorkDirTest::SetUp();
        std::ofstream("model.txt").close();
        a = std::make_unique<CAnalysis>("model.txt", messages);
        a->analysisType = 1;
    }
    void TearDown() override
    {
        a.reset();
        kelotest::WorkDirTest::TearDown();
    }

    // The ".eig" file as it stands (flushed, the object stays alive; written under its pending name
    // until the run ends).
    std::vector<std::string> EigLines()
    {
        std::fflush(a->eigFile.get());
        return Lines(a->pendingResults.paths.at(3));
    }

    // N nodes, each with its UX as the retained equation of its position (the other DOFs restrained).
    void ChainCodes(int N)
    {
        a->dofTable.assign(static_cast<size_t>(N), DofRow{0, 0, 0, 0, 0, 0});
        for (int j = 0; j < N; ++j) a->dofTable[static_cast<size_t>(j)][0] = -(j + 1);
        a->nNode = N;
        a->nf = N;
    }

    // Dense K and M of a uniform shear building (floor 1 at the base).
    void DenseShearBuilding(int N, double k, double m)
    {
        ChainCodes(N);
        a->K.Resize(N, N);
        a->M.Resize(N, N);
        for (int j = 1; j <= N; ++j) {
            a->K.At(j, j) = j < N ? 2 * k : k;
            if (j < N) a->K.At(j, j + 1) = a->K.At(j + 1, j) = -k;
            a->M.At(j, j) = m;
        }
    }

    // The same building in the skyline store (column j holds rows j-1, j), lumped masses on the diagonal.
    void SkylineShearBuilding(int N, double k, double m, int modes)
    {
        ChainCodes(N);
        a->nMode = modes;
        a->MAXA.Resize(N, 1);
        for (int j = 1; j <= N; ++j) a->MAXA.At(j, 1) = 2 * j - 1;
        a->K.Resize(2 * N - 1, 1);
        a->M.Resize(2 * N - 1, 1);
        for (int j = 1; j <= N; ++j) {
            a->SKY_CAL_GSTIFF(j, j, j < N ? 2 * k : k);
            if (j < N) a->SKY_CAL_GSTIFF(j, j + 1, -k);
            a->SkyAddMass(j, j, m);
        }
        a->K.WriteBinary("000ttt"); // the run leaves the unfactorised stiffness here
    }

    platform::ScriptedMessages messages;
    std::unique_ptr<CAnalysis> a;
};

// The lowest `count` eigenvalues of (K, M) by LAPACK's dense generalized solver.
inline std::vector<double> DenseEigenvalues(const CMatrix& K, const CMatrix& M, int count)
{
    int n = K.Rows(), info = 0, itype = 1, lwork = -1;
    CMatrix a(K), b(M);
    std::vector<double> w(static_cast<size_t>(n));
    double size = 0;
    dsygv_(&itype, "N", "U", &n, a.Data(), &n, b.Data(), &n, w.data(), &size, &lwork, &info, 1, 1);
    lwork = static_cast<int>(size);
    std::vector<double> work(static_cast<size_t>(lwork));
    dsygv_(&itype, "N", "U", &n, a.Data(), &n, b.Data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    EXPECT_EQ(info, 0);
    w.resize(static_cast<size_t>(count));
    return w;
}

} // namespace eigentest
