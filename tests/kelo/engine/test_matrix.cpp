#include "kelo/core/Matrix.h"
#include "kelo/parallel/Progress.h"
#include "platform/Error.h"
#include "tests/kelo/Deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

CMatrix Make(int r, int c, std::initializer_list<double> v)
{
    CMatrix m(r, c);
    auto it = v.begin();
    for (int i = 1; i <= r; ++i)
        for (int j = 1; j <= c; ++j) m.At(i, j) = *it++;
    return m;
}

TEST(Matrix, CholeskyOfWorkedExample)
{
    CMatrix a = Make(2, 2, {4, 2, 2, 3});
    ASSERT_EQ(a.Cholesky(), 1);
    EXPECT_DOUBLE_EQ(a.At(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(a.At(1, 2), 1.0);
    EXPECT_DOUBLE_EQ(a.At(2, 1), 0.0);
    EXPECT_NEAR(a.At(2, 2), 1.4142135624, 1e-10);
}

TEST(Matrix, CholeskyFailsAtSecondPivot)
{
    CMatrix a = Make(2, 2, {1, 2, 2, 1});
    EXPECT_EQ(a.Cholesky(), -1);
    EXPECT_EQ(LastCholeskyFailedPivot(), 2);
}

TEST(Matrix, InverseOfUpperTriangle)
{
    CMatrix u = Make(2, 2, {2, 1, 0, 1.4142135624});
    InvertUpperTriangular(u);
    EXPECT_NEAR(u.At(1, 1), 0.5, 1e-10);
    EXPECT_NEAR(u.At(1, 2), -0.3535533906, 1e-10);
    EXPECT_DOUBLE_EQ(u.At(2, 1), 0.0);
    EXPECT_NEAR(u.At(2, 2), 0.7071067812, 1e-10);
}

TEST(Matrix, ShapeMismatchIsReported)
{
    CMatrix a(2, 3), b(3, 2), empty;
    try {
        (void)(a + b);
        FAIL() << "no error";
    } catch (const platform::FatalError& e) {
        EXPECT_NE(std::string(e.what()).find("2 x 3 and 3 x 2"), std::string::npos) << e.what();
    }
    EXPECT_THROW((void)(a - b), platform::FatalError);
    EXPECT_THROW((void)a.TransMul(b), platform::FatalError);
    EXPECT_THROW((void)a.MulTrans(b), platform::FatalError);
    EXPECT_THROW((void)(a * a), platform::FatalError);
    EXPECT_THROW((void)(empty + empty), platform::FatalError);
}

TEST(Matrix, PrintFormat)
{
    CMatrix a = Make(2, 2, {1, -2.5, 3, 4});
    char buf[256] = {};
    std::FILE* f = fmemopen(buf, sizeof buf, "w");
    a.Print(f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf), "        1.0000000000        -2.5000000000 \n"
                                "        3.0000000000         4.0000000000 \n");
}

// A matrix large enough to be formatted in chunks by helper threads (a stiffness dump) gives the text
// printf gives, row after row in order; a stream that fills up ends the printing with its error set.
TEST(Matrix, LargePrintIsPrintfsTextInOrder)
{
    const struct {
        int rows, cols;
    } shapes[] = {{300007, 1}, {100003, 3}, {2, 140000}};
    for (const auto& shape : shapes) {
        CMatrix m(shape.rows, shape.cols);
        double* v = m.Data();
        for (long t = 0; t < m.Size(); ++t)
            v[t] = t % 7 == 0 ? 0.0
                              : (t % 2 ? -1.0 : 1.0) *
                                    std::ldexp(static_cast<double>(t % 1013) + 0.37, static_cast<int>(t % 90) - 40);
        std::string expected;
        char buf[400];
        for (int i = 1; i <= m.Rows(); ++i) {
            for (int j = 1; j <= m.Cols(); ++j)
                expected.append(buf, static_cast<size_t>(std::snprintf(buf, sizeof buf, "%20.10f ", m.At(i, j))));
            expected += '\n';
        }
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        m.Print(f);
        ASSERT_FALSE(std::ferror(f));
        std::string text(static_cast<size_t>(std::ftell(f)), '\0');
        std::rewind(f);
        ASSERT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
        std::fclose(f);
        EXPECT_TRUE(text == expected) << shape.rows << " x " << shape.cols << ": " << text.size() << " bytes against "
                                      << expected.size();

        std::vector<char> small(1 << 20);
        f = fmemopen(small.data(), small.size(), "w");
        ASSERT_NE(f, nullptr);
        std::setvbuf(f, nullptr, _IONBF, 0);
        m.Print(f);
        EXPECT_TRUE(std::ferror(f));
        std::fclose(f);
    }
}

// The text formatted ahead while the rows become final, a few at a time on another thread, is Print's
// text; rows that will never be final end it without a hang.
TEST(Matrix, TextFormattedAheadIsPrintsTextAsTheRowsBecomeFinal)
{
    auto textOf = [](auto&& write) {
        std::FILE* f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        if (!f) return std::string();
        write(f);
        std::string text(static_cast<size_t>(std::ftell(f)), '\0');
        std::rewind(f);
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
        return text;
    };
    for (const int cols : {1, 3}) {
        SCOPED_TRACE(cols);
        const CMatrix whole = [&] {
            // One column: more chunks than are formatted ahead of the writing.
            CMatrix w(cols == 1 ? 1000003 : 400009 / cols, cols);
            for (long t = 0; t < w.Size(); ++t)
                w.Data()[t] =
                    t % 5 == 0 ? 0.0 : std::ldexp(static_cast<double>(t % 997) - 400.3, static_cast<int>(t % 40) - 20);
            return w;
        }();
        const std::string expected = textOf([&](std::FILE* f) { whole.Print(f); });
        // The rows are filled in steps of 1,000, each counted final once filled: a row read before
        // would print as "nan".
        CMatrix m(whole.Rows(), cols);
        std::fill(m.Data(), m.Data() + m.Size(), std::nan(""));
        const kelotest::Deadline deadline(std::chrono::seconds(10),
                                          "the text formatted ahead as the rows become final");
        kelo::SharedProgress final;
        std::atomic<long> asked{0};
        PrintAhead ahead(m, [&](long rows) {
            long seen = asked.load();
            while (rows > seen && !asked.compare_exchange_weak(seen, rows)) {}
            return final.Await(static_cast<int>(rows));
        });
        std::thread rows([&] {
            for (int r = 0; r < m.Rows(); r += 1000) {
                const int end = std::min(m.Rows(), r + 1000);
                std::copy(whole.Data() + static_cast<long>(r) * cols, whole.Data() + static_cast<long>(end) * cols,
                          m.Data() + static_cast<long>(r) * cols);
                final.Raise(end);
            }
        });
        bool written = false;
        EXPECT_EQ(textOf([&](std::FILE* f) { written = ahead.WriteTo(f); }), expected);
        rows.join();
        EXPECT_TRUE(written);
        EXPECT_EQ(asked.load(), m.Rows());
    }
    // The rows stop short of the end: the text stops short too, and nothing waits for ever.
    const kelotest::Deadline deadline(std::chrono::seconds(5), "the helpers formatting rows never final to stop");
    CMatrix m(300000, 1);
    kelo::SharedProgress final;
    final.Raise(100000);
    PrintAhead ahead(m, [&](long rows) { return final.Await(static_cast<int>(rows)); });
    std::thread stop([&] { final.Stop(); });
    bool written = true;
    const std::string text = textOf([&](std::FILE* f) { written = ahead.WriteTo(f); });
    stop.join();
    EXPECT_FALSE(written);
    EXPECT_LE(text.size(), 22u * 100000u);
    // And left unwritten while its helpers wait: they come back once stopped.
    kelo::SharedProgress never;
    {
        PrintAhead unwritten(m, [&](long rows) { return never.Await(static_cast<int>(rows)); });
        never.Stop();
    }
}

// Any number of threads wait for the count they need; a stop ends the waits that were not reached,
// and a count once reached stays reached.
TEST(Matrix, SharedProgressWakesEveryWaiterAtItsCount)
{
    const kelotest::Deadline deadline(std::chrono::seconds(5), "four waiters of SharedProgress to come home");
    kelo::SharedProgress p;
    std::vector<int> got(4, -1);
    std::vector<std::thread> waiters;
    for (int w = 0; w < 4; ++w)
        waiters.emplace_back([&, w] { got[static_cast<size_t>(w)] = p.Await(10 * (w + 1)) ? 1 : 0; });
    for (int c = 1; c <= 30; ++c) p.Raise(c);
    p.Stop();
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(got, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_TRUE(p.Await(30));
    EXPECT_FALSE(p.Await(31));
}

// The band store expanded to the full symmetric matrix, from its image on disk and from memory.
TEST(Matrix, BandedImageRoundTrip)
{
    // n = 3, nb = 2: row 3 has one real value and one padding value.
    CMatrix band = Make(3, 2, {4, 1, 5, 2, 6, 99});
    const std::string path = "band_image.bin";
    band.WriteBinary(path);
    CMatrix fromFile(3, 3), fromMemory(3, 3);
    fromFile.ReadBanded(path, 2);
    fromMemory.SetBanded(band.Data(), 2);
    const double expect[3][3] = {{4, 1, 0}, {1, 5, 2}, {0, 2, 6}};
    for (const CMatrix* full : {&fromFile, &fromMemory})
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) EXPECT_EQ(full->At(i, j), expect[i - 1][j - 1]) << i << "," << j;
    // A short image is a failure, not a stiffness read half.
    std::filesystem::resize_file(path, 5 * sizeof(double));
    EXPECT_THROW(fromFile.ReadBanded(path, 2), platform::FatalError);
    EXPECT_THROW(band.ReadBinary(path), platform::FatalError);
    std::filesystem::remove(path);
    EXPECT_THROW(fromFile.ReadBanded(path, 2), platform::FatalError);
}

// The image of a skyline store held with its columns reversed is the image of the store itself, with
// the terms after the last column as they are.
TEST(Matrix, ReversedColumnsAreWrittenInTheStoreOrder)
{
    // Columns of heights 1, 2, 3 end at 1, 3, 6; one spare term after them.
    const CMatrix store = Make(7, 1, {1, 2, 3, 4, 5, 6, 7});
    const CMatrix reversed = Make(7, 1, {1, 3, 2, 6, 5, 4, 7});
    const CMatrix maxa = Make(3, 1, {1, 3, 6});
    const std::string a = "store.bin", b = "reversed.bin";
    store.WriteBinary(a);
    reversed.WriteBinaryColumnsReversed(b, maxa);
    CMatrix back(7, 1);
    back.ReadBinary(b);
    for (int t = 1; t <= 7; ++t) EXPECT_EQ(back.At(t, 1), store.At(t, 1)) << t;
    EXPECT_EQ(std::filesystem::file_size(a), std::filesystem::file_size(b));
    std::filesystem::create_directory("folder.bin");
    EXPECT_THROW(reversed.WriteBinaryColumnsReversed("folder.bin", maxa), platform::FatalError);
    for (const char* p : {"store.bin", "reversed.bin", "folder.bin"}) std::filesystem::remove(p);
}

} // namespace

// Stores large enough for the huge-page hint: a resized store is zero even where a freed store of the
// same size was written just before, and a copy holds every value.
TEST(Matrix, LargeStoresStartAtZeroAndCopyInFull)
{
    const int rows = 3 << 17, cols = 2; // 6 MB
    CMatrix m(rows, cols);
    for (long k = 0; k < m.Size(); ++k) m.Data()[k] = 1.0 + static_cast<double>(k);
    const CMatrix copy(m);
    for (long k = 0; k < copy.Size(); k += 4099) ASSERT_EQ(copy.Data()[k], 1.0 + static_cast<double>(k)) << k;
    EXPECT_EQ(copy.Data()[copy.Size() - 1], static_cast<double>(copy.Size()));
    for (int round = 0; round < 2; ++round) {
        m.Resize(rows, cols);
        long nonzero = 0;
        for (long k = 0; k < m.Size(); ++k) nonzero += m.Data()[k] != 0.0;
        EXPECT_EQ(nonzero, 0) << "round " << round;
        std::fill(m.Data(), m.Data() + m.Size(), 7.0);
    }
}
