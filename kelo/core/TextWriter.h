#pragma once
// Buffered text output of the result and marker files: numbers formatted as printf formats them in
// the "C" locale (std::to_chars, whatever the process locale), written to the FILE (or appended to a
// string) in large blocks.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class TextWriter {
public:
    explicit TextWriter(std::FILE* f) : f_(f), block_(kBlock), buf_(new char[kBlock + kRoom]), end_(buf_.get()) {}
    // Appends to `text` in smaller blocks, which stay in the cache.
    explicit TextWriter(std::string& text)
        : f_(nullptr), text_(&text), block_(kStringBlock), buf_(new char[kStringBlock + kRoom]), end_(buf_.get())
    {
    }
    ~TextWriter() { Flush(); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    TextWriter& Text(std::string_view s)
    {
        if (s.size() <= kRoom) {
            std::memcpy(end_, s.data(), s.size());
            end_ += s.size();
            return Spill();
        }
        Flush();
        if (f_) std::fwrite(s.data(), 1, s.size(), f_);
        if (text_) text_->append(s);
        return *this;
    }
    TextWriter& Char(char c)
    {
        *end_++ = c;
        return Spill();
    }
    // %<width>d
    TextWriter& Int(long v, int width = 0)
    {
        char b[32]; // at most 20 characters; all 32 bytes are copied at once
        const int n = static_cast<int>(std::to_chars(b, b + sizeof b, v).ptr - b);
        Pad(width - n);
        std::memcpy(end_, b, sizeof b);
        end_ += n;
        return Spill();
    }
    // %<width>.<precision>f
    TextWriter& Fixed(double v, int width, int precision)
    {
        return Float(v, std::chars_format::fixed, width, precision);
    }
    // %<width>.<precision>e
    TextWriter& Scientific(double v, int width, int precision)
    {
        return Float(v, std::chars_format::scientific, width, precision);
    }
    void Flush()
    {
        const char* begin = buf_.get();
        if (end_ != begin && f_) std::fwrite(begin, 1, static_cast<size_t>(end_ - begin), f_);
        if (end_ != begin && text_) text_->append(begin, static_cast<size_t>(end_ - begin));
        end_ = buf_.get();
    }

private:
    // The buffer is written out once it holds kBlock bytes; one call adds at most kRoom bytes, so
    // there is always room for it.
    static constexpr size_t kBlock = 1 << 20;
    static constexpr size_t kStringBlock = 1 << 16;
    static constexpr size_t kRoom = 1024;
    TextWriter& Spill()
    {
        if (static_cast<size_t>(end_ - buf_.get()) >= block_) Flush();
        return *this;
    }
    // Spaces up to a field width, 32 at a time: copies of a fixed size are a few moves, where a
    // variable-sized memset of a few bytes costs a string instruction's start-up. Bytes past the
    // end are overwritten later; the room after end_ always holds them.
    void Pad(int n)
    {
        static constexpr char kSpaces[33] = "                                ";
        while (n > 0) {
            std::memcpy(end_, kSpaces, 32);
            const int piece = std::min(n, 32);
            end_ += piece;
            n -= piece;
            Spill();
        }
    }
    // Appends [b, e) from a buffer of at least 32 bytes (the numbers' buffer).
    TextWriter& Put(const char* b, const char* e)
    {
        const size_t n = static_cast<size_t>(e - b);
        if (n <= 32) std::memcpy(end_, b, 32);
        else std::memcpy(end_, b, n);
        end_ += n;
        return Spill();
    }
    // Writes v with `precision` decimals as printf's "%.<precision>f" does (the exact binary value
    // rounded half to even); returns the end, or nullptr where it does not apply (not finite,
    // precision above 17, or a magnitude of 2^64 / 10^precision or more), left to std::to_chars.
    static char* FixedDigits(char* out, double v, int precision)
    {
        static constexpr std::uint64_t kPow10[18] = {1ULL,
                                                     10ULL,
                                                     100ULL,
                                                     1000ULL,
                                                     10000ULL,
                                                     100000ULL,
                                                     1000000ULL,
                                                     10000000ULL,
                                                     100000000ULL,
                                                     1000000000ULL,
                                                     10000000000ULL,
                                                     100000000000ULL,
                                                     1000000000000ULL,
                                                     10000000000000ULL,
                                                     100000000000000ULL,
                                                     1000000000000000ULL,
                                                     10000000000000000ULL,
                                                     100000000000000000ULL};
        if (precision < 0 || precision > 17) return nullptr;
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        const bool negative = (bits >> 63) != 0;
        const int biased = static_cast<int>((bits >> 52) & 0x7ff);
        std::uint64_t m = bits & 0xfffffffffffffULL;
        if (biased == 0x7ff) return nullptr;
        int e;
        if (biased == 0) {
            e = -1074;
        } else {
            m |= 1ULL << 52;
            e = biased - 1075;
        }
        const std::uint64_t p = kPow10[precision];
        // n = v 10^precision rounded half to even, exactly.
        std::uint64_t n;
        if (e >= 0) {
            if (e > 10 || m > (~0ULL >> e) / p) return nullptr;
            n = (m << e) * p;
        } else {
            const unsigned __int128 x = static_cast<unsigned __int128>(m) * p;
            const int s = -e;
            if (s >= 120) {
                n = 0; // x < 2^110, far below half a unit
            } else {
                const unsigned __int128 q = x >> s;
                const unsigned __int128 rem = x - (q << s);
                const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
                if (q >> 64) return nullptr;
                n = static_cast<std::uint64_t>(q);
                if (rem > half || (rem == half && (n & 1))) {
                    if (n == ~0ULL) return nullptr;
                    ++n;
                }
            }
        }
        std::uint64_t whole = 0, frac = 0;
        if (n != 0) { // zeros (most terms of a stiffness) skip the divisions
            whole = n / p;
            frac = n - whole * p;
        }
        if (negative) *out++ = '-';
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole);
        while (count) *out++ = digits[--count];
        if (precision == 0) return out;
        *out++ = '.';
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        if (frac == 0) { // `out` has room for the 17 digits of the largest precision
            static constexpr char kZeros[18] = "00000000000000000";
            std::memcpy(out, kZeros, 17);
            return out + precision;
        }
        int i = precision;
        for (; i >= 2; i -= 2) {
            const std::uint64_t pair = frac % 100;
            frac /= 100;
            std::memcpy(out + i - 2, kPairs + 2 * pair, 2);
        }
        if (i == 1) out[0] = static_cast<char>('0' + frac);
        return out + precision;
    }

    TextWriter& Float(double v, std::chars_format format, int width, int precision)
    {
        char b[400]; // the longest fixed double: 309 digits, sign, point and precision
        if (format == std::chars_format::fixed) {
            // +0 (most terms of a stiffness profile): "0." and its zeros, with no digits to work out.
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            if (bits == 0 && precision >= 0 && precision <= 17) {
                static constexpr char kZero[32] = "0.00000000000000000";
                const int length = precision == 0 ? 1 : precision + 2;
                Pad(width - length);
                std::memcpy(end_, kZero, 32);
                end_ += length;
                return Spill();
            }
            if (char* e = FixedDigits(b, v, precision)) {
                Pad(width - static_cast<int>(e - b));
                return Put(b, e);
            }
        }
        const auto r = std::to_chars(b, b + sizeof b, v, format, precision);
        if (r.ec != std::errc()) { // not reached for the precisions used here; printf as the fallback
            const int len =
                std::snprintf(b, sizeof b, format == std::chars_format::fixed ? "%*.*f" : "%*.*e", width, precision, v);
            return Put(b, b + (len > 0 ? std::min(len, static_cast<int>(sizeof b) - 1) : 0));
        }
        Pad(width - static_cast<int>(r.ptr - b));
        return Put(b, r.ptr);
    }
    std::FILE* f_;
    std::string* text_ = nullptr;
    size_t block_;
    std::unique_ptr<char[]> buf_;
    char* end_;
};
