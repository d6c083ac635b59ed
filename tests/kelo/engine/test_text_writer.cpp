// The buffered writer of the result files gives the bytes printf gives in the "C" locale, whatever
// the process locale, across its block boundary.
#include "kelo/engine/TextWriter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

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

const double kValues[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-11, -4.99999999995e-11, 5e-11, 123456789.0123456789,
                          -9.87654321e15, 1e300, -1.7976931348623157e308, 2.5e-320, 0.125, 1.0 / 3.0,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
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
    // 3 MB of matrix rows: every byte arrives, in order.
    const std::string got = Written([](TextWriter& out) {
        for (int i = 0; i < 150000; ++i) out.Fixed(i * 0.001 - 7.0, 20, 10).Char(' ').Char('\n');
    });
    std::string want;
    char b[64];
    for (int i = 0; i < 150000; ++i) {
        std::snprintf(b, sizeof b, "%20.10f \n", i * 0.001 - 7.0);
        want += b;
    }
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}
