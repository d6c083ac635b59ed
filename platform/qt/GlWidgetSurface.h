#pragma once
// Vint's surface binding over a GL view (platform::GlViewBase), for programs that draw with Vint's
// window context (COgl) in a Qt window.
//
// The view's context is Qt's: it exists once the view has been shown (call
// GL_SetWndPixelFormat from InitGl), its format is the one SetDefaultGlFormat asked for (24 depth
// bits for Vint's 32, as a window system's choice gives), and Qt deletes it. Qt composites the
// view's framebuffer after painting, so SwapBuffers does nothing. Header only, so that the
// platform library itself does not link Vint.
#include "platform/qt/GlViewBase.h"
#include "vint/GlSurface.h"

#include <QOpenGLContext>

namespace platform {

class GlWidgetSurface final : public vint::IGlSurface {
public:
    explicit GlWidgetSurface(GlViewBase* view) : view_(view) {}

    vint::GlContextHandle CreateContext(const vint::GlPixelFormat&) override { return view_->context(); }

    // Makes the view's current context current (after a move to another top-level window Qt has
    // given the view a new one; InitGl runs again then).
    bool MakeCurrent(vint::GlContextHandle context) override
    {
        if (context == nullptr) {
            view_->doneCurrent();
            return true;
        }
        if (view_->context() == nullptr)
            return false;
        view_->makeCurrent();
        return QOpenGLContext::currentContext() == view_->context();
    }

    void SwapBuffers() override {}
    void DeleteContext(vint::GlContextHandle) override {}
    void ReleaseSurface() override {}

private:
    GlViewBase* view_; // not owned; outlives the binding
};

} // namespace platform
