#pragma once
// Text built with numbers formatted as printf would in the "C" locale, whatever the process locale
// is, for the modeller's writers of solver-style files. No Qt.
#include <charconv>
#include <string>

namespace solverinput {

class Text {
public:
    Text& operator<<(const char* s)
    {
        s_ += s;
        return *this;
    }
    Text& operator<<(const std::string& s)
    {
        s_ += s;
        return *this;
    }
    Text& operator<<(int v) // %d
    {
        Int(v, 0);
        return *this;
    }
    // %<width>d
    void Int(int v, int width)
    {
        char buf[16];
        char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        Pad(width - static_cast<int>(end - buf));
        s_.append(buf, end);
    }
    void Fixed(double v) { Float(v, std::chars_format::fixed, 6, 0); }     // %f
    void General(double v) { Float(v, std::chars_format::general, 6, 0); } // %g
    // %<width>.<precision>e
    void Scientific(double v, int width, int precision) { Float(v, std::chars_format::scientific, precision, width); }
    std::string Take() { return std::move(s_); }

private:
    void Pad(int n)
    {
        if (n > 0) s_.append(static_cast<size_t>(n), ' ');
    }
    void Float(double v, std::chars_format f, int precision, int width)
    {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, f, precision);
        if (r.ec != std::errc()) {
            Pad(width - 1);
            s_ += "0";
            return;
        }
        Pad(width - static_cast<int>(r.ptr - buf));
        s_.append(buf, r.ptr);
    }
    std::string s_;
};

// " id\tx\ty\tz\t0\t0\t0\t0\n": a node row of a "NODE COORDINATES" section, the position taken
// relative to an origin.
inline void NodeRow(Text& t, int id, float x, float y, float z, float ox, float oy, float oz)
{
    t << " " << id << "\t";
    t.Fixed(x - ox);
    t << "\t";
    t.Fixed(y - oy);
    t << "\t";
    t.Fixed(z - oz);
    t << "\t0\t0\t0\t0\n";
}

} // namespace solverinput
