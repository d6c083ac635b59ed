#pragma once
// Buffered text output of the result and marker files: numbers formatted as printf formats them in
// the "C" locale (std::to_chars, whatever the process locale), written to the FILE in large blocks.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

class TextWriter {
public:
    explicit TextWriter(std::FILE* f) : f_(f) { buf_.reserve(kBlock + 512); }
    ~TextWriter() { Flush(); }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    TextWriter& Text(std::string_view s)
    {
        buf_.append(s);
        return Spill();
    }
    TextWriter& Char(char c)
    {
        buf_.push_back(c);
        return Spill();
    }
    // %<width>d
    TextWriter& Int(long v, int width = 0)
    {
        char b[24];
        char* end = std::to_chars(b, b + sizeof b, v).ptr;
        Pad(width - static_cast<int>(end - b));
        buf_.append(b, end);
        return Spill();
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
        if (!buf_.empty() && f_) std::fwrite(buf_.data(), 1, buf_.size(), f_);
        buf_.clear();
    }

private:
    static constexpr size_t kBlock = 1 << 20;
    TextWriter& Spill()
    {
        if (buf_.size() >= kBlock) Flush();
        return *this;
    }
    void Pad(int n)
    {
        if (n > 0) buf_.append(static_cast<size_t>(n), ' ');
    }
    TextWriter& Float(double v, std::chars_format format, int width, int precision)
    {
        char b[400]; // the longest fixed double: 309 digits, sign, point and precision
        const auto r = std::to_chars(b, b + sizeof b, v, format, precision);
        if (r.ec != std::errc()) { // not reached for the precisions used here; printf as the fallback
            const int len = std::snprintf(b, sizeof b, format == std::chars_format::fixed ? "%*.*f" : "%*.*e", width,
                                          precision, v);
            buf_.append(b, static_cast<size_t>(len > 0 ? len : 0));
            return Spill();
        }
        Pad(width - static_cast<int>(r.ptr - b));
        buf_.append(b, r.ptr);
        return Spill();
    }
    std::FILE* f_;
    std::string buf_;
};
