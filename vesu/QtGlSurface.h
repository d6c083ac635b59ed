#pragma once
// The binding of Vint's window context (COgl) to a Qt GL view (platform::GlViewBase): the one place
// where Vint meets a Qt widget. It lives above both, so that neither the platform nor Vint knows the
// other.
//
// The widget owns its context: Qt makes it when the view is first shown (call GL_SetWndPixelFormat
// from InitGl), with the format SetDefaultGlFormat asked for (24 depth bits for Vint's 32, as a window
// system's choice gives), and Qt deletes it. Creating hands that context out; deleting it and giving
// the surface back do nothing, and no buffers are swapped (Qt composites the widget's framebuffer
// after painting). While Qt itself holds the context current around initialisation, resizing and
// painting (bracket those callbacks with QtGlSurface::HostCurrent), a release is left to Qt.
#include "platform/qt/GlViewBase.h"
#include "vint/GlSurface.h"

class QtGlSurface final : public vint::IGlSurface {
public:
    explicit QtGlSurface(platform::GlViewBase* view) : view_(view) {}
    vint::GlContextHandle CreateContext(const vint::GlPixelFormat& format) override;
    bool MakeCurrent(vint::GlContextHandle context) override;
    void SwapBuffers() override {}
    void DeleteContext(vint::GlContextHandle) override {}
    void ReleaseSurface() override {}
    // Set while Qt holds the context current for one of its callbacks.
    void SetHostCurrent(bool current) { hostCurrent_ = current; }

    // Marks the surface as held current by Qt for the lifetime of the object: construct one at the
    // top of InitGl, ReleaseGl, ResizeGl and PaintGl.
    class HostCurrent {
    public:
        explicit HostCurrent(QtGlSurface& s) : s_(s) { s_.SetHostCurrent(true); }
        ~HostCurrent() { s_.SetHostCurrent(false); }
        HostCurrent(const HostCurrent&) = delete;
        HostCurrent& operator=(const HostCurrent&) = delete;

    private:
        QtGlSurface& s_;
    };

private:
    platform::GlViewBase* view_; // not owned; outlives the binding
    bool hostCurrent_ = false;
};
