/*
 * Turns QOpenGLWidget's callbacks into hooks that receive sizes in device pixels, and keeps one
 * flag, glReady_, for whether GL state exists. The flag goes up after InitGl and down after
 * ReleaseGl, whether the release comes from ShutdownGl or from the context announcing its end.
 * GlCurrent reads the same flag before it binds a context.
 */
#include "platform/qt/GlViewBase.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cmath>

namespace platform {

void SetDefaultGlFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void PrepareWindowForGlViews(QWidget* window)
{
    auto* marker = new QOpenGLWidget(window);
    marker->setObjectName(QStringLiteral("glReadiness"));
    marker->setFixedSize(0, 0);
    marker->hide();
}

GlViewBase::GlViewBase(QWidget* parent) : QOpenGLWidget(parent) {}

GlViewBase::~GlViewBase() { ShutdownGl(); }

// Rounds to the nearest pixel, halves away from zero: 101 at a ratio of 1.5 is 151.5 and gives
// 152.
int GlViewBase::ToDevice(int logical) const { return static_cast<int>(std::lround(logical * devicePixelRatioF())); }
int GlViewBase::DeviceWidth() const { return ToDevice(width()); }
int GlViewBase::DeviceHeight() const { return ToDevice(height()); }

void GlViewBase::ShutdownGl()
{
    if (!glReady_) return;
    if (context()) {
        makeCurrent();
        ReleaseGl();
        doneCurrent();
    }
    glReady_ = false;
    QObject::disconnect(contextConnection_);
}

void GlViewBase::OnContextAboutToBeDestroyed()
{
    if (!glReady_) return;
    makeCurrent();
    ReleaseGl();
    doneCurrent();
    glReady_ = false;
}

void GlViewBase::initializeGL()
{
    // A new context after reparenting: the old one announced its end through the connection.
    QObject::disconnect(contextConnection_);
    // The connection must be direct: the slot needs the old context still alive while it frees its
    // lists.
    contextConnection_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this,
                                 &GlViewBase::OnContextAboutToBeDestroyed, Qt::DirectConnection);
    InitGl();
    glReady_ = true;
}

// Qt passes logical sizes here, so they are ignored and the size is taken again in device pixels.
void GlViewBase::resizeGL(int, int) { ResizeGl(DeviceWidth(), DeviceHeight()); }

void GlViewBase::paintGL()
{
    PaintGl();
    emit FrameDrawn();
}

GlCurrent::GlCurrent(GlViewBase* view) : view_(view)
{
    if (view_ && view_->IsGlReady() && view_->context()) {
        view_->makeCurrent();
        current_ = true;
    }
}

GlCurrent::~GlCurrent()
{
    // current_ is set only for a non-null view, so view_ needs no second test.
    if (current_) view_->doneCurrent();
}

} // namespace platform
