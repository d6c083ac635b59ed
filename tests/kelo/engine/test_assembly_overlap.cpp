// The stiffness assembled on a thread of its own while the element matrices are formed, and factorised
// on another as its leading columns become final: the factor must be the very factor of the finished
// matrix (a column read before its last term went in would change it), failures must come home, and
// a stopped factorisation must end without the columns it waits for. The load cases carried through
// the forward substitution by the factorisation must solve exactly as a solve of their own does, and
// so must right-hand sides solved several or many at a time.
#include "analysis_access.h"
#include "analysis_fixture.h"
#include "kelo/core/PanelKernels.h"
#include "kelo/core/ProfileSolver.h"
#include "kelo/engine/AssemblyOverlap.h"
#include "kelo/parallel/Progress.h"
#include "kelo/parallel/Threads.h"
#include "tests/kelo/Deadline.h"
#include "tests/kelo/FrameBuilding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Access = CAnalysisTestAccess;

// A symmetric positive definite skyline matrix with ragged column heights (0-based diagonal places).
struct Skyline {
    int n = 0;
    std::vector<long> diag;
    std::vector<double> terms;
    long Place(int i, int j) const { return diag[static_cast<size_t>(j)] - (j - i); }
    int Top(int j) const
    {
        return j - static_cast<int>(diag[static_cast<size_t>(j)] - (j > 0 ? diag[static_cast<size_t>(j) - 1] : -1)) + 1;
    }
};

Skyline RaggedMatrix(int n, unsigned seed, int height = 90)
{
    std::mt19937 rng(seed);
    Skyline s;
    s.n = n;
    long end = -1;
    std::vector<int> top(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        top[static_cast<size_t>(j)] = std::max(0, j - static_cast<int>(rng() % static_cast<unsigned>(height)));
        s.diag.push_back(end += j - top[static_cast<size_t>(j)] + 1);
    }
    s.terms.assign(static_cast<size_t>(end + 1), 0.0);
    std::uniform_real_distribution<double> off(-1.0, 1.0);
    std::vector<double> rowSum(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = top[static_cast<size_t>(j)]; i < j; ++i) {
            const double v = off(rng);
            s.terms[static_cast<size_t>(s.Place(i, j))] = v;
            rowSum[static_cast<size_t>(i)] += std::fabs(v);
            rowSum[static_cast<size_t>(j)] += std::fabs(v);
        }
    for (int j = 0; j < n; ++j)
        s.terms[static_cast<size_t>(s.diag[static_cast<size_t>(j)])] = rowSum[static_cast<size_t>(j)] + 1.0;
    return s;
}

// The solution of the factor for a fixed right-hand side, and every pivot: equal bit for bit or not.
std::vector<double> Fingerprint(const profile::SkylineFactor& f, int n)
{
    std::vector<double> out(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = std::sin(0.37 * i) + 1.0;
    f.Solve(b.data(), out.data());
    for (int i = 0; i < n; ++i) out.push_back(f.PivotOf(i));
    return out;
}

bool SameBits(const std::vector<double>& x, const std::vector<double>& y)
{
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(double) * x.size()) == 0;
}

// Copies the matrix into `store` column by column (the store starts as NaN), counting columns final
// in uneven steps with pauses, as an assembly would.
void HandOn(const Skyline& s, std::vector<double>& store, kelo::Progress& ready, unsigned seed, int from = 0)
{
    std::mt19937 rng(seed);
    int j = from;
    while (j < s.n) {
        const int next = std::min(s.n, j + 1 + static_cast<int>(rng() % 40));
        for (; j < next; ++j) {
            const long from = s.Place(s.Top(j), j), to = s.diag[static_cast<size_t>(j)];
            std::copy(s.terms.begin() + from, s.terms.begin() + to + 1, store.begin() + from);
        }
        ready.Raise(j);
        if (rng() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST(FollowingFactor, ColumnsHandedOnAsTheyAreFinishedGiveTheFactorOfTheWholeMatrix)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        const Skyline s = RaggedMatrix(700, seed);
        profile::SkylineFactor whole;
        ASSERT_EQ(whole.Factorise(s.terms.data(), s.diag.data(), s.n), 0);

        std::vector<double> store(s.terms.size(), std::numeric_limits<double>::quiet_NaN());
        kelo::Progress ready;
        const kelotest::Deadline deadline(std::chrono::seconds(5), "the factorisation following the handed-on columns");
        std::thread assembler([&] { HandOn(s, store, ready, seed); });
        profile::SkylineFactor following;
        const int result = following.Factorise(store.data(), s.diag.data(), s.n, {}, &ready);
        assembler.join();
        ASSERT_EQ(result, 0) << "seed " << seed;
        EXPECT_TRUE(SameBits(Fingerprint(following, s.n), Fingerprint(whole, s.n))) << "seed " << seed;
    }
}

// nv smooth right-hand sides of n equations, vector after vector.
std::vector<double> RightHandSides(int n, int nv)
{
    std::vector<double> b(static_cast<size_t>(n) * nv);
    for (int v = 0; v < nv; ++v)
        for (int i = 0; i < n; ++i) b[static_cast<size_t>(v) * n + i] = std::cos(0.11 * (i + 1) * (v + 1)) * (v + 1);
    return b;
}

TEST(CarriedForward, CasesCarriedByTheFactorisationSolveAsASolveOfTheirOwn)
{
    const Skyline s = RaggedMatrix(700, 5);
    const int nv = 3;
    const std::vector<double> b = RightHandSides(s.n, nv);
    profile::SkylineFactor plain;
    ASSERT_EQ(plain.Factorise(s.terms.data(), s.diag.data(), s.n), 0);
    std::vector<double> want = b;
    plain.SolveSeveral(want.data(), nv);

    // Handed over before the factorisation, in a profile-reducing order and as numbered.
    for (const bool ordered : {true, false}) {
        profile::ForwardCases cases;
        cases.Give(b, nv);
        profile::SkylineFactor f;
        f.CarryForward(&cases);
        std::vector<int> order;
        // The equations backwards: any order will do.
        if (ordered)
            for (int c = 0; c < s.n; ++c) order.push_back(s.n - 1 - c);
        ASSERT_EQ(f.Factorise(s.terms.data(), s.diag.data(), s.n, order), 0);
        ASSERT_EQ(f.Ordered(), ordered);
        std::vector<double> own = b;
        f.SolveSeveral(own.data(), nv);
        std::vector<double> x = b;
        ASSERT_TRUE(f.SolveCarried(x.data(), nv)) << "ordered " << ordered;
        EXPECT_TRUE(SameBits(x, own)) << "ordered " << ordered;
        if (!ordered) {
            EXPECT_TRUE(SameBits(x, want));
        }
        // Other right-hand sides, or another count of them, are not the ones carried.
        std::vector<double> other = b;
        other[5] += 1.0;
        const std::vector<double> before = other;
        EXPECT_FALSE(f.SolveCarried(other.data(), nv));
        EXPECT_EQ(other, before);
        EXPECT_FALSE(f.SolveCarried(x.data(), nv - 1));
    }

    // Handed over while a following factorisation runs: it catches up on the columns already final.
    for (const int handOverAt : {0, 150, 400, 700}) {
        profile::ForwardCases cases;
        profile::SkylineFactor f;
        f.CarryForward(&cases);
        std::vector<double> store(s.terms.size(), std::numeric_limits<double>::quiet_NaN());
        kelo::Progress ready;
        std::thread assembler([&] {
            Skyline first = s;
            first.n = handOverAt;
            if (handOverAt > 0) HandOn(first, store, ready, 9);
            cases.Give(b, nv);
            HandOn(s, store, ready, 10, handOverAt);
        });
        const int result = f.Factorise(store.data(), s.diag.data(), s.n, {}, &ready);
        assembler.join();
        ASSERT_EQ(result, 0);
        std::vector<double> x = b;
        // Handed over after the last column, it came too late to be carried.
        if (f.SolveCarried(x.data(), nv)) EXPECT_TRUE(SameBits(x, want)) << "handed over at " << handOverAt;
        else EXPECT_EQ(handOverAt, 700);
    }
}

TEST(CarriedForward, RightHandSidesSolvedTogetherAsAlone)
{
    // Columns shorter and longer than the ones the dense kernels take.
    const Skyline s = RaggedMatrix(2000, 11, 300);
    const int nv = 5;
    const std::vector<double> b = RightHandSides(s.n, nv);
    for (const bool ordered : {false, true}) {
        std::vector<int> order;
        if (ordered)
            for (int c = 0; c < s.n; ++c) order.push_back(s.n - 1 - c);
        profile::ForwardCases cases;
        cases.Give(b, nv);
        profile::SkylineFactor f;
        f.CarryForward(&cases);
        ASSERT_EQ(f.Factorise(s.terms.data(), s.diag.data(), s.n, order), 0);
        ASSERT_EQ(f.Ordered(), ordered);
        std::vector<double> alone(b.size());
        for (int v = 0; v < nv; ++v)
            f.Solve(b.data() + static_cast<size_t>(v) * s.n, alone.data() + static_cast<size_t>(v) * s.n);
        std::vector<double> several = b;
        f.SolveSeveral(several.data(), nv);
        EXPECT_TRUE(SameBits(several, alone)) << "ordered " << ordered;
        std::vector<double> carried = b;
        ASSERT_TRUE(f.SolveCarried(carried.data(), nv));
        EXPECT_TRUE(SameBits(carried, alone)) << "ordered " << ordered;
        // And it is the solution: K x = b row by row, from the terms as stored.
        std::vector<double> r(b.begin(), b.begin() + s.n);
        for (int j = 0; j < s.n; ++j)
            for (int i = s.Top(j); i <= j; ++i) {
                const double k = s.terms[static_cast<size_t>(s.Place(i, j))];
                r[static_cast<size_t>(i)] -= k * alone[static_cast<size_t>(j)];
                if (i != j) r[static_cast<size_t>(j)] -= k * alone[static_cast<size_t>(i)];
            }
        double worst = 0.0;
        for (const double v : r) worst = std::max(worst, std::fabs(v));
        EXPECT_LT(worst, 1e-9) << "ordered " << ordered;
    }
}

TEST(CarriedForward, ManyRightHandSidesSolvedTogetherAsAFewAtATime)
{
    // Many right-hand sides through the factor's panels at once against a few at a time: twenty-one
    // of them (not whole vectors of 8) against three runs of seven, as numbered and in an order of the
    // factor's own.
    const Skyline s = RaggedMatrix(3000, 13, 200);
    const int nv = 21, few = 7;
    const std::vector<double> b = RightHandSides(s.n, nv);
    // Row-major n x count copies of the right-hand sides first..first+count-1.
    auto rows = [&](int first, int count) {
        std::vector<double> y(static_cast<size_t>(s.n) * count);
        for (int i = 0; i < s.n; ++i)
            for (int v = 0; v < count; ++v)
                y[static_cast<size_t>(i) * count + v] = b[static_cast<size_t>(first + v) * s.n + i];
        return y;
    };
    for (const bool ordered : {false, true}) {
        std::vector<int> order;
        if (ordered)
            for (int c = 0; c < s.n; ++c) order.push_back((c * 7) % s.n);
        profile::SkylineFactor f;
        ASSERT_EQ(f.Factorise(s.terms.data(), s.diag.data(), s.n, order), 0);
        ASSERT_EQ(f.Ordered(), ordered);
        std::vector<double> together = rows(0, nv);
        f.SolveMany(together.data(), nv);
        // The panels made for the first solve serve the next one alike.
        std::vector<double> again = rows(0, nv);
        f.SolveMany(again.data(), nv);
        EXPECT_EQ(std::memcmp(again.data(), together.data(), sizeof(double) * again.size()), 0)
            << "ordered " << ordered;
        for (int first = 0; first < nv; first += few) {
            std::vector<double> apart = rows(first, few);
            f.SolveMany(apart.data(), few);
            // Bit for bit with the kernels of our own (each entry one sum in a fixed order); the
            // library's product may sum in another order.
            int otherBits = 0;
            double differ = 0.0;
            for (int i = 0; i < s.n; ++i)
                for (int v = 0; v < few; ++v) {
                    const double x = together[static_cast<size_t>(i) * nv + first + v];
                    const double y = apart[static_cast<size_t>(i) * few + v];
                    differ = std::max(differ, std::fabs(x - y));
                    if (std::memcmp(&x, &y, sizeof x) != 0) ++otherBits;
                }
            if (profile::PanelKernelsAvailable()) {
                EXPECT_EQ(otherBits, 0) << "ordered " << ordered << " first " << first;
            }
            EXPECT_LT(differ, 1e-12) << "ordered " << ordered << " first " << first;
        }
        // And every one is the solution: K x = b row by row, from the terms as stored.
        double worst = 0.0;
        for (int v = 0; v < nv; ++v) {
            std::vector<double> r(b.begin() + static_cast<long>(v) * s.n, b.begin() + static_cast<long>(v + 1) * s.n);
            auto x = [&](int i) { return together[static_cast<size_t>(i) * nv + v]; };
            for (int j = 0; j < s.n; ++j)
                for (int i = s.Top(j); i <= j; ++i) {
                    const double k = s.terms[static_cast<size_t>(s.Place(i, j))];
                    r[static_cast<size_t>(i)] -= k * x(j);
                    if (i != j) r[static_cast<size_t>(j)] -= k * x(i);
                }
            for (const double e : r) worst = std::max(worst, std::fabs(e));
        }
        EXPECT_LT(worst, 1e-9) << "ordered " << ordered;
    }
}

TEST(FollowingFactor, AFailingPivotIsNamedAsInTheWholeMatrix)
{
    Skyline s = RaggedMatrix(500, 7);
    // Column 321 gets a negative diagonal term: the factorisation fails there.
    s.terms[static_cast<size_t>(s.diag[321])] = -1.0;
    profile::SkylineFactor whole;
    const int expected = whole.Factorise(s.terms.data(), s.diag.data(), s.n);
    ASSERT_GT(expected, 0);

    std::vector<double> store(s.terms.size(), std::numeric_limits<double>::quiet_NaN());
    kelo::Progress ready;
    const kelotest::Deadline deadline(std::chrono::seconds(5), "the factorisation following the handed-on columns");
    std::thread assembler([&] { HandOn(s, store, ready, 7); });
    profile::SkylineFactor following;
    const int result = following.Factorise(store.data(), s.diag.data(), s.n, {}, &ready);
    assembler.join();
    EXPECT_EQ(result, expected);
}

TEST(FollowingFactor, StoppedWhileWaitingItEndsWithoutTheRestOfTheColumns)
{
    const Skyline s = RaggedMatrix(400, 11);
    std::vector<double> store = s.terms;
    kelo::Progress ready;
    ready.Raise(120);
    int result = 0;
    profile::SkylineFactor f;
    const kelotest::Deadline deadline(std::chrono::seconds(5), "the waiting factorisation to end once stopped");
    std::thread factor([&] { result = f.Factorise(store.data(), s.diag.data(), s.n, {}, &ready); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ready.Stop();
    factor.join();
    EXPECT_EQ(result, -1);
    // Stopped with every column final: it ends too, at its next block.
    kelo::Progress all;
    all.Raise(s.n);
    all.Stop();
    EXPECT_EQ(f.Factorise(store.data(), s.diag.data(), s.n, {}, &all), -1);
}

TEST(FollowingFactor, StoppedPartWayItLeavesNothingBehindForTheNextFactorisation)
{
    // Zeros inside the profile, which a factorisation in another order does not write: they must be
    // zero in the store it takes over from the stopped one. The larger matrix is factorised by two
    // threads, the second one working ahead of the first.
    for (const int n : {600, 2000}) {
        Skyline s = RaggedMatrix(n, 12, n < 1000 ? 90 : 300);
        for (int j = 0; j < s.n; ++j)
            for (int i = s.Top(j); i < j; i += 3) s.terms[static_cast<size_t>(s.Place(i, j))] = 0.0;
        std::vector<int> order(static_cast<size_t>(s.n));
        for (int c = 0; c < s.n; ++c) order[static_cast<size_t>(c)] = c;
        profile::SkylineFactor fresh;
        ASSERT_EQ(fresh.Factorise(s.terms.data(), s.diag.data(), s.n, order), 0);
        ASSERT_TRUE(fresh.Ordered());
        for (const int finalColumns : {0, 1, 130, n / 2, n - 1}) {
            SCOPED_TRACE(std::to_string(n) + " equations, " + std::to_string(finalColumns) + " final");
            kelo::Progress ready;
            ready.Raise(finalColumns);
            profile::SkylineFactor f;
            int result = 0;
            const kelotest::Deadline deadline(std::chrono::seconds(5), "the factorisation stopped part way to end");
            std::thread factor([&] { result = f.Factorise(s.terms.data(), s.diag.data(), s.n, {}, &ready); });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ready.Stop();
            factor.join();
            ASSERT_EQ(result, -1);
            ASSERT_EQ(f.Factorise(s.terms.data(), s.diag.data(), s.n, order), 0);
            EXPECT_TRUE(SameBits(Fingerprint(f, s.n), Fingerprint(fresh, s.n)));
        }
    }
}

// ---------------------------------------------------------------- the run's own threads

// A frame without rigid floors (its equations keep their order) or with them (the masters' tall
// columns are reordered). With `reversed`, the members come in the input from the top storey down, so
// that no column is final before the last member is in.
std::string Frame(int storeys, bool rigid, bool reversed, int bays = 3)
{
    kelotest::FrameBuilding b;
    b.storeys = storeys;
    b.bays = bays;
    b.rigidFloors = rigid;
    b.control = "0\t0\tCM\tTON\t1";
    std::string text = kelotest::FrameBuildingInput(b);
    if (!reversed) return text;
    const std::string head = "[ MEMBER DATA ]\n", tail = "[ END OF MEMBER DATA ]";
    const size_t from = text.find(head) + head.size(), to = text.find(tail);
    std::vector<std::string> lines;
    std::istringstream in(text.substr(from, to - from));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line + "\n");
    // Ids stay in sequence: each line keeps all but its id.
    std::string members;
    int id = 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        members += std::to_string(++id) + it->substr(it->find('\t'));
    return text.substr(0, from) + members + text.substr(to);
}

class OverlappedAssembly : public EmptyAnalysis {
protected:
    std::unique_ptr<CAnalysis> Read(const std::string& input)
    {
        std::ofstream("building.txt") << input;
        return std::make_unique<CAnalysis>("building.txt", messages);
    }
};

TEST_F(OverlappedAssembly, StiffnessAndFactorEqualThoseOfTheStepsOneAfterAnother)
{
    // `large`: a store large enough to be made ahead and left unset, then cleared by the assembly
    // itself as its elements reach it (here it starts out all NaN).
    struct Case {
        bool rigid, reversed, large = false;
    };
    // The right-hand sides of the frame's three load cases, as the run forms them.
    auto loads = [](CAnalysis& a) {
        std::vector<double> cases;
        for (int c = 1; c <= 3; ++c) {
            a.CalStaticLoadVector(c);
            a.LoadMatCondense();
            a.AppendSkylineRightHandSide(cases);
        }
        return cases;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{false, false, true},
                         Case{false, true, true}, Case{true, false, true}}) {
        SCOPED_TRACE(std::string(c.rigid ? "rigid floors" : "free floors") + (c.reversed ? ", members reversed" : "") +
                     (c.large ? ", large store" : ""));
        const std::string input = c.large ? Frame(50, c.rigid, c.reversed, 4) : Frame(12, c.rigid, c.reversed);
        std::vector<double> stiffness, factor, solved;
        {
            auto s = Read(input);
            ASSERT_TRUE(s->SkylinePath());
            s->CalMemberPropMatrix();
            s->CalGlobalStiffMassMatrix();
            stiffness.assign(s->K.Data(), s->K.Data() + s->K.Size());
            // In the order the run finds from the element lists.
            kelo::parallel::Beside<CAnalysis::ElementOrder> listed(
                [&] { return s->OrderFromElements(); }, kelo::parallel::Beside<CAnalysis::ElementOrder>::kOnGet);
            Access::ElementOrder(*s) = &listed;
            ASSERT_EQ(s->SKY_FAC(s->nf, s->K, s->MAXA, 0), 1);
            Access::ElementOrder(*s) = nullptr;
            EXPECT_EQ(Access::SkylineFactor(*s).Ordered(), c.rigid);
            factor = Fingerprint(Access::SkylineFactor(*s), s->nf);
            solved = loads(*s);
            Access::SkylineFactor(*s).SolveSeveral(solved.data(), 3);
        }
        auto o = Read(input);
        // As the run does: the first load cases are handed to the factorisation once the stiffness is in.
        Access::SkylineFactor(*o).CarryForward(&Access::CarriedCases(*o));
        if (c.large) {
            o->PrepareStiffnessStore(false);
            ASSERT_TRUE(Access::StiffnessUnset(*o));
            std::fill(o->K.Data(), o->K.Data() + o->K.Size(), std::numeric_limits<double>::quiet_NaN());
        }
        kelo::AssemblyOverlap overlap(*o);
        EXPECT_EQ(Access::Overlap(*o), &overlap);
        // As the run does: the order is sought from the element lists beside the assembly.
        std::future<CAnalysis::ElementOrder> seek =
            std::async(std::launch::async, [&o, &overlap] { return o->OrderBeside(overlap); });
        o->CalMemberPropMatrix();
        overlap.FinishAssembly();
        o->PrepareCarriedCases();
        EXPECT_TRUE(SameBits(std::vector<double>(o->K.Data(), o->K.Data() + o->K.Size()), stiffness));
        const CAnalysis::ElementOrder found = seek.get();
        EXPECT_EQ(found.order.empty(), !c.rigid);
        kelo::parallel::Beside<CAnalysis::ElementOrder> given([&found] { return found; },
                                                              kelo::parallel::Beside<CAnalysis::ElementOrder>::kOnGet);
        Access::ElementOrder(*o) = &given;
        if (!c.rigid) {
            // The factor made alongside is the one SKY_FAC takes.
            ASSERT_EQ(overlap.TakeFactor(), 0);
            EXPECT_TRUE(SameBits(Fingerprint(Access::SkylineFactor(*o), o->nf), factor));
        } else if (c.large) {
            // The factor made alongside in the order found, as the assembly went on.
            ASSERT_EQ(overlap.TakeOrderedFactor(), 0);
            EXPECT_TRUE(Access::SkylineFactor(*o).Ordered());
            EXPECT_TRUE(SameBits(Fingerprint(Access::SkylineFactor(*o), o->nf), factor));
        }
        // SKY_FAC takes the factor made alongside, or factorises in the order found.
        ASSERT_EQ(o->SKY_FAC(o->nf, o->K, o->MAXA, 0), 1);
        Access::ElementOrder(*o) = nullptr;
        EXPECT_EQ(Access::Overlap(*o), nullptr);
        EXPECT_EQ(Access::SkylineFactor(*o).Ordered(), c.rigid);
        EXPECT_TRUE(SameBits(Fingerprint(Access::SkylineFactor(*o), o->nf), factor));
        // The cases were carried forward by whichever factorisation was kept.
        std::vector<double> carried = loads(*o);
        // The solve takes the carried right-hand sides as they are, and writes the markers of their forming.
        std::vector<double> taken;
        std::filesystem::remove("000006");
        ASSERT_TRUE(o->TakeCarriedRightHandSides(1, 3, taken));
        EXPECT_TRUE(SameBits(taken, carried));
        EXPECT_TRUE(std::filesystem::exists("000006"));
        EXPECT_FALSE(o->TakeCarriedRightHandSides(2, 2, taken)); // other cases are formed anew
        EXPECT_FALSE(o->TakeCarriedRightHandSides(1, 2, taken));
        ASSERT_TRUE(Access::SkylineFactor(*o).SolveCarried(carried.data(), 3));
        EXPECT_TRUE(SameBits(carried, solved));
    }
}

TEST_F(OverlappedAssembly, EachColumnOfTheOrderWaitsForEveryElementReachingIt)
{
    // Rigid floors: an order pays. A spring (added after every element) holds its node's columns, and
    // all those after them, until the end of the assembly.
    auto o = Read(Frame(6, true, false));
    const int springNode = o->members[o->members.size() / 2].n1;
    CSpring spring;
    spring.Set(springNode, 1.0, 0, 0, 0, 0, 0);
    o->springs.push_back(spring);
    const CAnalysis::ElementOrder found = o->OrderFromElements();
    const int n = o->nf;
    ASSERT_EQ(static_cast<int>(found.order.size()), n);
    ASSERT_EQ(static_cast<int>(found.needs.size()), n);
    std::vector<int> last(static_cast<size_t>(n), 0);
    for (size_t m = 0; m < o->members.size(); ++m)
        for (const int code : o->ElementDofs({o->members[m].n1, o->members[m].n2}))
            if (code < 0) last[static_cast<size_t>(-code - 1)] = static_cast<int>(m) + 1;
    for (const int code : o->ElementDofs({springNode}))
        if (code < 0) last[static_cast<size_t>(-code - 1)] = INT_MAX;
    int need = 0;
    bool held = false;
    for (int c = 0; c < n; ++c) {
        need = std::max(need, last[static_cast<size_t>(found.order[static_cast<size_t>(c)])]);
        held = held || need == INT_MAX;
        ASSERT_EQ(found.needs[static_cast<size_t>(c)], need) << "column " << c;
    }
    EXPECT_TRUE(held);
    EXPECT_LT(found.needs.front(), static_cast<int>(o->members.size()));
    EXPECT_EQ(found.couplings.runs.back(), n);
}

TEST_F(OverlappedAssembly, LeavingWithAnOrderGivenAndTheElementsNotFormedStopsBothThreads)
{
    auto o = Read(Frame(6, true, false));
    {
        kelo::AssemblyOverlap overlap(*o);
        // The order is handed over, and the run fails before its first element matrix.
        EXPECT_FALSE(o->OrderBeside(overlap).order.empty());
    }
    EXPECT_EQ(Access::Overlap(*o), nullptr);
    // And with the elements in: the factor in that order is taken whole.
    auto p = Read(Frame(6, true, false));
    kelo::AssemblyOverlap overlap(*p);
    EXPECT_FALSE(p->OrderBeside(overlap).order.empty());
    p->CalMemberPropMatrix();
    EXPECT_EQ(overlap.TakeOrderedFactor(), 0);
    EXPECT_EQ(Access::SkylineFactor(*p).Equations(), p->nf);
    EXPECT_TRUE(Access::SkylineFactor(*p).Ordered());
}

TEST_F(OverlappedAssembly, LowestEquationStillToComeBoundsEveryLaterElement)
{
    for (const bool reversed : {false, true}) {
        auto o = Read(Frame(4, false, reversed));
        const std::vector<int> low = o->LowestEquationsToCome();
        ASSERT_EQ(low.size(), o->members.size() + 1);
        EXPECT_EQ(low.back(), o->nf + 1);
        for (size_t k = 0; k < o->members.size(); ++k) {
            // Every equation of member k and of the members after it is at least low[k]; the lowest
            // of them is low[k] itself.
            int lowest = o->nf + 1;
            for (size_t m = k; m < o->members.size(); ++m)
                for (const int code : o->ElementDofs({o->members[m].n1, o->members[m].n2}))
                    if (code < 0) lowest = std::min(lowest, -code);
            ASSERT_EQ(low[k], lowest) << "member " << k + 1;
        }
        // Reversed, the ground storey's columns come last: nothing is final before the last member.
        if (reversed) {
            EXPECT_EQ(low[o->members.size() - 1], 1);
        }
    }
}

TEST_F(OverlappedAssembly, AFailingAssemblyComesHomeAndStopsTheFactor)
{
    auto o = Read(Frame(3, false, false));
    CSpring bad;
    bad.Set(o->nNode + 40, 1.0, 0, 0, 0, 0, 0);
    o->springs.push_back(bad);
    kelo::AssemblyOverlap overlap(*o);
    o->CalMemberPropMatrix();
    try {
        overlap.FinishAssembly();
        FAIL() << "the assembly did not fail";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("a spring names node " + std::to_string(o->nNode + 40)), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Access::Overlap(*o), nullptr);
}

TEST_F(OverlappedAssembly, LeavingBeforeTheElementsAreFormedStopsBothThreads)
{
    auto o = Read(Frame(3, false, false));
    {
        kelo::AssemblyOverlap overlap(*o);
        // The run fails before its first element matrix: the scope's end must not wait for ever.
    }
    EXPECT_EQ(Access::Overlap(*o), nullptr);
    EXPECT_EQ(Access::FormedElements(*o), nullptr);
}

} // namespace
