#pragma once
// A Vint surface binding over EGL with Mesa's surfaceless platform: an off-screen pbuffer of a fixed
// size and compatibility contexts on it, with no X server. For tests that render through COgl and
// read the pixels back.
#include "vint/GlSurface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <array>
#include <vector>

class EglSurface : public vint::IGlSurface {
public:
    // A surface of width by height pixels; IsValid says whether the display could be opened.
    EglSurface(int width, int height) : width_(width), height_(height)
    {
        display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ != EGL_NO_DISPLAY && eglInitialize(display_, nullptr, nullptr) != EGL_TRUE)
            display_ = EGL_NO_DISPLAY;
    }
    ~EglSurface() override
    {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    }
    EglSurface(const EglSurface&) = delete;
    EglSurface& operator=(const EglSurface&) = delete;

    bool IsValid() const { return display_ != EGL_NO_DISPLAY; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int DepthBits() const { return depthBits_; }
    int MakeCurrentCalls() const { return makeCurrentCalls_; }
    int SwapCalls() const { return swapCalls_; }
    bool Released() const { return released_; }

    vint::GlContextHandle CreateContext(const vint::GlPixelFormat& format) override
    {
        if (display_ == EGL_NO_DISPLAY || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) return nullptr;
        // Like a window system's pixel format choice: the asked depth if there is one, else the
        // deepest buffer below it.
        EGLConfig config = nullptr;
        for (int depth = format.depthBits; depth > 0 && config == nullptr; depth -= 8) {
            const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                         EGL_PBUFFER_BIT,
                                         EGL_RENDERABLE_TYPE,
                                         EGL_OPENGL_BIT,
                                         EGL_RED_SIZE,
                                         8,
                                         EGL_GREEN_SIZE,
                                         8,
                                         EGL_BLUE_SIZE,
                                         8,
                                         EGL_ALPHA_SIZE,
                                         format.alphaBits,
                                         EGL_DEPTH_SIZE,
                                         depth,
                                         EGL_STENCIL_SIZE,
                                         format.stencilBits,
                                         EGL_NONE};
            EGLint count = 0;
            if (eglChooseConfig(display_, attributes, &config, 1, &count) != EGL_TRUE || count < 1) config = nullptr;
            else depthBits_ = depth;
        }
        if (config == nullptr) return nullptr;
        if (surface_ == EGL_NO_SURFACE) {
            const EGLint size[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
            surface_ = eglCreatePbufferSurface(display_, config, size);
            if (surface_ == EGL_NO_SURFACE) return nullptr;
        }
        EGLContext context = eglCreateContext(display_, config, EGL_NO_CONTEXT, nullptr);
        return context == EGL_NO_CONTEXT ? nullptr : context;
    }

    bool MakeCurrent(vint::GlContextHandle context) override
    {
        ++makeCurrentCalls_;
        if (context == nullptr)
            return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
        return eglMakeCurrent(display_, surface_, surface_, static_cast<EGLContext>(context)) == EGL_TRUE;
    }

    void SwapBuffers() override
    {
        ++swapCalls_;
        eglSwapBuffers(display_, surface_);
    }

    void DeleteContext(vint::GlContextHandle context) override
    {
        eglDestroyContext(display_, static_cast<EGLContext>(context));
    }

    void ReleaseSurface() override { released_ = true; }

    // With a context current: the colour buffer, rows bottom-up, three bytes a pixel.
    std::vector<unsigned char> ReadRgb() const
    {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width_) * height_ * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // With a context current: the depth buffer, rows bottom-up.
    std::vector<float> ReadDepth() const
    {
        std::vector<float> depth(static_cast<std::size_t>(width_) * height_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return depth;
    }

private:
    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    int depthBits_ = 0;
    int makeCurrentCalls_ = 0;
    int swapCalls_ = 0;
    bool released_ = false;
};
