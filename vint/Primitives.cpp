/*
 * Constructors and setters of the colour and point types, plus the normalising of a vector.
 */
#include "vint/Primitives.h"

#include <cmath>

CGlRGB::CGlRGB(float red, float green, float blue) : r(red), g(green), b(blue) {}

CGlRGB::CGlRGB(int red, int green, int blue) { Set(red, green, blue); }

CGlRGB::~CGlRGB() = default;

void CGlRGB::Set(float red, float green, float blue)
{
    r = red;
    g = green;
    b = blue;
}

// Integer literals pick this overload: Set(1, 1, 1) stores 1/255 per channel, not white.
void CGlRGB::Set(int red, int green, int blue)
{
    r = static_cast<float>(red) / 255.0f;
    g = static_cast<float>(green) / 255.0f;
    b = static_cast<float>(blue) / 255.0f;
}

CHomo3DP::CHomo3DP(double px, double py, double pz) : x(px), y(py), z(pz) {}

CHomo3DP::~CHomo3DP() = default;

void CHomo3DP::Initialize()
{
    x = y = z = 0.0;
    w = 1.0;
}

void CHomo3DP::Set(double px, double py, double pz)
{
    x = px;
    y = py;
    z = pz;
}

void CHomo3DP::ReduceToUnit()
{
    double length = std::sqrt(x * x + y * y + z * z);
    // A divisor of 1 keeps a zero vector from becoming NaN; (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8).
    if (length == 0.0) length = 1.0;
    x /= length;
    y /= length;
    z /= length;
}
