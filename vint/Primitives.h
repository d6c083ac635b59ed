#pragma once
// Vint's small value types: a floating-point colour, a homogeneous 3-D point, a window point and
// rectangle, and the packed colour of the window system. Plain values, no GL calls. The field orders
// are part of the interface with the post-processor, which holds and fills these by value.
#include "vint/VintExport.h"

#include <cstdint>

// A colour packed as red | green << 8 | blue << 16 (each channel 0..255), red in the low byte.
using VintColorRef = std::uint32_t;

// A point in window coordinates (client pixels).
struct VINT_API VintPoint {
    int x = 0, y = 0;
    bool operator==(const VintPoint&) const = default;
};

// A window rectangle (client pixels); right and bottom lie one past the last pixel.
struct VINT_API VintRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const VintRect&) const = default;
};

// A colour with channels from 0 to 1.
class VINT_API CGlRGB {
public:
    CGlRGB() = default; // black
    CGlRGB(float red, float green, float blue);
    CGlRGB(int red, int green, int blue); // each channel 0..255, stored divided by 255
    CGlRGB(const CGlRGB&) = default;
    CGlRGB& operator=(const CGlRGB&) = default;
    virtual ~CGlRGB();

    void Set(float red, float green, float blue);
    void Set(int red, int green, int blue); // each channel 0..255, stored divided by 255

    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// A homogeneous point or vector; w is 1 for an ordinary point.
class VINT_API CHomo3DP {
public:
    CHomo3DP() = default;                      // (0, 0, 0, 1)
    CHomo3DP(double px, double py, double pz); // w = 1
    CHomo3DP(const CHomo3DP&) = default;
    CHomo3DP& operator=(const CHomo3DP&) = default;
    virtual ~CHomo3DP();

    void Initialize();                         // back to (0, 0, 0, 1)
    void Set(double px, double py, double pz); // leaves w
    void ReduceToUnit();                       // x, y, z to unit length; a zero vector stays zero; leaves w

    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};
