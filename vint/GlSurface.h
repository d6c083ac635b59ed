#pragma once
// The window-system side of a Vint window: what a device context and its rendering context do for
// the window context (COgl). Vint itself knows no window system; a program hands COgl a binding
// over its own toolkit (a GL widget of the GUI toolkit, or an off-screen EGL surface in tests).
//
// A binding owns nothing of Vint's. Contexts it creates stay alive until DeleteContext.
#include "vint/VintExport.h"

namespace vint {

// A rendering context made by a binding; opaque to Vint. Null means "no context".
using GlContextHandle = void*;

// What every Vint window asks of its pixel format. A binding takes the closest format it has,
// as a window system's pixel format choice does (many give 24 depth bits for 32 asked).
struct GlPixelFormat {
    bool doubleBuffer = true;
    int colorBits = 24; // RGBA colour, alpha not counted
    int depthBits = 32;
    int stencilBits = 0;
    int alphaBits = 0;
};

// The format of every Vint window: RGBA, double buffered, 24 colour and 32 depth bits, no stencil,
// accumulation, alpha or auxiliary buffers.
inline constexpr GlPixelFormat kWindowPixelFormat{};

class VINT_API IGlSurface {
public:
    virtual ~IGlSurface();

    // Chooses the pixel format and creates a rendering context for this surface; null when none
    // can be had.
    virtual GlContextHandle CreateContext(const GlPixelFormat& format) = 0;
    // Makes context current on this surface, or releases the current context when context is null.
    // False when the window system refused.
    virtual bool MakeCurrent(GlContextHandle context) = 0;
    // Shows the finished frame (a binding that composites by itself does nothing).
    virtual void SwapBuffers() = 0;
    virtual void DeleteContext(GlContextHandle context) = 0;
    // The window gives the surface back; it is not used again.
    virtual void ReleaseSurface() = 0;
};

} // namespace vint
