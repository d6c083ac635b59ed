#include "vesu/QtGlSurface.h"

vint::GlContextHandle QtGlSurface::CreateContext(const vint::GlPixelFormat&)
{
    // The widget's context is made by Qt with the program's default format (platform/qt/GlViewBase.h).
    return view_->context();
}

bool QtGlSurface::MakeCurrent(vint::GlContextHandle context)
{
    if (context == nullptr) {
        if (!hostCurrent_) view_->doneCurrent();
        return true;
    }
    if (context != view_->context()) return false;
    view_->makeCurrent();
    return true;
}
