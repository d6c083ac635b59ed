// The buffered writer of the result files gives the bytes printf gives in the "C" locale, whatever
// the process locale, across its block boundary.
#include "kelo/core/TextWriter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Written(void (*write)(TextWriter&))
{
    std::FILE* f = std::tmpfile();
    {
        TextWriter out(f);
        write(out);
    }
    std::string s(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    const size_t got = std::fread(s.data(), 1, s.size(), f);
    s.resize(got);
    std::fclose(f);
    return s;
}

const double kValues[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          1e-11,
                          -4.99999999995e-11,
                          5e-11,
                          123456789.0123456789,
                          -9.87654321e15,
                          1e300,
                          -1.7976931348623157e308,
                          2.5e-320,
                          0.125,
                          1.0 / 3.0,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};

} // namespace

TEST(TextWriter, NumbersMatchPrintfInTheCLocale)
{
    // A locale with a decimal comma, where one is installed, must not change the bytes.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const std::string got = Written([](TextWriter& out) {
        for (double v : kValues) out.Fixed(v, 20, 10).Char(' ').Fixed(v, 15, 7).Scientific(v, 20, 10).Char('\n');
        for (long i : {0L, 7L, -12L, 123456L}) out.Char(' ').Int(i).Text("|").Int(i, 15).Char('\n');
    });
    std::setlocale(LC_NUMERIC, "C");
    std::string want;
    char b[800];
    for (double v : kValues) {
        std::snprintf(b, sizeof b, "%20.10f %15.7f%20.10e\n", v, v, v);
        want += b;
    }
    for (long i : {0L, 7L, -12L, 123456L}) {
        std::snprintf(b, sizeof b, " %ld|%15ld\n", i, i);
        want += b;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(got, want);
}

TEST(TextWriter, LongOutputCrossesTheBlockWhole)
{
    // 3 MB of matrix rows, to a file and appended to a string: every byte arrives, in order.
    auto rows = [](TextWriter& out) {
        for (int i = 0; i < 150000; ++i) out.Fixed(i * 0.001 - 7.0, 20, 10).Char(' ').Char('\n');
        out.Text(std::string(3000, 'x')); // longer than one call's room: goes out whole
    };
    std::string want;
    char b[64];
    for (int i = 0; i < 150000; ++i) {
        std::snprintf(b, sizeof b, "%20.10f \n", i * 0.001 - 7.0);
        want += b;
    }
    want += std::string(3000, 'x');
    const std::string toFile = Written(rows);
    std::string toString = "head ";
    {
        TextWriter out(toString);
        rows(out);
    }
    EXPECT_EQ(toFile.size(), want.size());
    EXPECT_TRUE(toFile == want);
    EXPECT_EQ(toString.size(), want.size() + 5);
    EXPECT_TRUE(toString == "head " + want);
}

// Fixed notation is formed from the exact binary value: every magnitude from subnormals to past
// 2^64, exact ties at the last decimal (odd multiples of a power of two, rounded half to even as
// printf rounds them), neighbours of decimal values, and the precisions the result files use.
TEST(TextWriter, FixedMatchesPrintfAcrossMagnitudesAndTies)
{
    std::vector<double> values;
    std::uint64_t state = 0x9e3779b97f4a7c15ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = next();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v); // any exponent, subnormals, infinities and NaNs included
        const double unit = static_cast<double>(next() >> 11) / 9007199254740992.0 - 0.5;
        values.push_back(std::ldexp(unit, static_cast<int>(next() % 100) - 60));
        const double decimal = static_cast<double>(static_cast<std::int64_t>(next() % 2000000001) - 1000000000) / 1e10;
        values.push_back(decimal);
        values.push_back(std::nextafter(decimal, 1.0));
        values.push_back(std::nextafter(decimal, -1.0));
    }
    for (int k = -300; k <= 300; ++k)
        for (int s = 0; s <= 40; ++s) values.push_back(std::ldexp(2.0 * k + 1.0, -s));
    for (double v :
         {1.8446744073709552e19, 1.8446744073709552e9, -1.8446744073709550e9, 9.9999999999e8, 4.9e-324, 0.0, -0.0})
        values.push_back(v);

    for (int precision : {0, 4, 9, 10, 17}) {
        SCOPED_TRACE(precision);
        std::string got, want;
        {
            std::FILE* f = std::tmpfile();
            {
                TextWriter out(f);
                for (double v : values) out.Fixed(v, 20, precision).Char('\n');
            }
            got.resize(static_cast<size_t>(std::ftell(f)));
            std::rewind(f);
            got.resize(std::fread(got.data(), 1, got.size(), f));
            std::fclose(f);
        }
        char b[400];
        for (double v : values) {
            std::snprintf(b, sizeof b, "%20.*f\n", precision, v);
            want += b;
        }
        ASSERT_EQ(got.size(), want.size());
        size_t line = 0, at = 0;
        for (size_t i = 0; i < got.size() && got[i] == want[i]; ++i)
            if (got[i] == '\n') ++line, at = i + 1;
        EXPECT_TRUE(got == want) << "first difference in line " << line << ": " << want.substr(at, 60);
    }
}

// Zeros (most terms of a stiffness profile) take a short way: every precision, in fields narrower and
// wider than the number.
TEST(TextWriter, ZerosMatchPrintfAtEveryPrecisionAndWidth)
{
    std::string got = Written([](TextWriter& out) {
        for (int precision = 0; precision <= 17; ++precision)
            for (int width : {0, 1, 3, 20, 40})
                for (double v : {0.0, -0.0}) out.Fixed(v, width, precision).Char('|');
    });
    std::string want;
    char b[100];
    for (int precision = 0; precision <= 17; ++precision)
        for (int width : {0, 1, 3, 20, 40})
            for (double v : {0.0, -0.0}) {
                std::snprintf(b, sizeof b, "%*.*f|", width, precision, v);
                want += b;
            }
    EXPECT_EQ(got, want);
}

// Scientific notation as the stress files print it, against printf: ties at the last digit, values
// that round up into the next power of ten, the ends of the range, signed zeros, and fields narrower
// than the number.
TEST(TextWriter, ScientificMatchesPrintfAtTiesExtremesAndWidths)
{
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e-300,
                                  -1e-300,
                                  4.9e-324,
                                  2.2250738585072014e-308,
                                  1e300,
                                  -1e300,
                                  1.7976931348623157e308,
                                  9.99995,
                                  -9.99995,
                                  9.9999e-3,
                                  9.99996e-3,
                                  1.00005,
                                  1.00015,
                                  2.5e-5,
                                  0.00012345,
                                  123456789.0,
                                  -0.5,
                                  1.5e100,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // Exact binary ties at the fifth significant digit: k + 1/2 units of 2^-s.
    for (int k = 1; k <= 400; k += 3)
        for (int s = 10; s <= 20; ++s) values.push_back(std::ldexp(2.0 * k + 1.0, -s));
    std::uint64_t state = 0x2545f4914f6cdd1dULL;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v;
        std::memcpy(&v, &state, sizeof v);
        values.push_back(v);
    }
    for (int precision : {0, 4, 9}) {
        for (int width : {0, 5, 12, 30}) {
            SCOPED_TRACE(std::to_string(precision) + " " + std::to_string(width));
            std::string got;
            {
                TextWriter out(got);
                for (double v : values) out.Char(' ').Scientific(v, width, precision).Char('\n');
            }
            std::string want;
            char b[64];
            for (double v : values) {
                std::snprintf(b, sizeof b, " %*.*e\n", width, precision, v);
                want += b;
            }
            EXPECT_TRUE(got == want) << got.substr(0, 200);
        }
    }
}
