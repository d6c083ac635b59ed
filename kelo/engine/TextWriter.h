#pragma once
// Buffered text output of the result and marker files: numbers formatted as printf formats them in
// the "C" locale (std::to_chars, whatever the process locale), written to the FILE in large blocks.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

class TextWriter {
public:
    explicit TextWriter(std::FILE* f) : f_(f), buf_(new char[kBlock + kRoom]), end_(buf_.get()) {}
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
        char b[24];
        char* end = std::to_chars(b, b + sizeof b, v).ptr;
        Pad(width - static_cast<int>(end - b));
        return Put(b, end);
    }
    // %<width>.<precision>f
    TextWriter& Fixed(double v, int width, int precision) { return Float(v, std::chars_format::fixed, width, precision); }
    // %<width>.<precision>e
    TextWriter& Scientific(double v, int width, int precision)
    {
        return Float(v, std::chars_format::scientific, width, precision);
    }
    void Flush()
    {
        const char* begin = buf_.get();
        if (end_ != begin && f_) std::fwrite(begin, 1, static_cast<size_t>(end_ - begin), f_);
        end_ = buf_.get();
    }

private:
    // The buffer is written out once it holds kBlock bytes; one call adds at most kRoom bytes, so
    // there is always room for it.
    static constexpr size_t kBlock = 1 << 20;
    static constexpr size_t kRoom = 1024;
    TextWriter& Spill()
    {
        if (static_cast<size_t>(end_ - buf_.get()) >= kBlock) Flush();
        return *this;
    }
    // Spaces up to a field width, in pieces that keep the room for what follows.
    void Pad(int n)
    {
        while (n > 0) {
            const int piece = std::min(n, 256);
            std::memset(end_, ' ', static_cast<size_t>(piece));
            end_ += piece;
            n -= piece;
            Spill();
        }
    }
    TextWriter& Put(const char* b, const char* e)
    {
        std::memcpy(end_, b, static_cast<size_t>(e - b));
        end_ += e - b;
        return Spill();
    }
    TextWriter& Float(double v, std::chars_format format, int width, int precision)
    {
        char b[400]; // the longest fixed double: 309 digits, sign, point and precision
        const auto r = std::to_chars(b, b + sizeof b, v, format, precision);
        if (r.ec != std::errc()) { // not reached for the precisions used here; printf as the fallback
            const int len = std::snprintf(b, sizeof b, format == std::chars_format::fixed ? "%*.*f" : "%*.*e", width,
                                          precision, v);
            return Put(b, b + (len > 0 ? std::min(len, static_cast<int>(sizeof b) - 1) : 0));
        }
        Pad(width - static_cast<int>(r.ptr - b));
        return Put(b, r.ptr);
    }
    std::FILE* f_;
    std::unique_ptr<char[]> buf_;
    char* end_;
};
