#pragma once
// Legacy OpenGL views on QOpenGLWidget.
//
// The programs draw with OpenGL 1.1 in immediate mode, with display lists and selection-mode
// picking, so every context must be a compatibility context, and display lists made in one view
// must stay valid in another: call SetDefaultGlFormat() before the QApplication exists.
//
// A QOpenGLWidget renders into its own framebuffer object; Qt composites it after paintGL, so no
// view swaps buffers. Outside paintGL, bracket GL work with GlCurrent, which makes the view's context
// current (binding its framebuffer) and releases it again; the context exists only after the view is
// first shown, so the bracket may find none and the work must then be skipped.
#include <QOpenGLWidget>

namespace platform {

// Default surface format (compatibility profile 2.1, 24-bit depth, double buffered) and shared
// contexts; must run before the QApplication is constructed.
void SetDefaultGlFormat();

// Makes a top-level window composite OpenGL views from its first showing, by giving it a hidden GL
// child that never draws. A GL view that joins a window already shown without one makes Qt destroy
// and create the window's native window again, and the new one loses what the window manager gave
// the old one (a maximised window comes back at its normal size). Call before the window is shown.
void PrepareWindowForGlViews(QWidget* window);

class GlViewBase : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit GlViewBase(QWidget* parent = nullptr);
    ~GlViewBase() override;

    // True once the view's context exists and its GL state has been initialised.
    bool IsGlReady() const { return glReady_; }
    // Client size in device pixels (what glViewport, gluPickMatrix and glReadPixels want).
    int DeviceWidth() const;
    int DeviceHeight() const;
    // A widget coordinate in device pixels.
    int ToDevice(int logical) const;

signals:
    // The view has drawn a frame (after paintGL).
    void FrameDrawn();

protected:
    // Called with the context current: once per context (again if the widget is reparented to a
    // new top-level window, after ReleaseGl for the old one).
    virtual void InitGl() {}
    // Called with the context current before the context goes away; free display lists here.
    virtual void ReleaseGl() {}
    // Called with the context current and the client size in device pixels.
    virtual void ResizeGl(int deviceWidth, int deviceHeight)
    {
        (void)deviceWidth;
        (void)deviceHeight;
    }
    // Draws one frame; the context and the view's framebuffer are current.
    virtual void PaintGl() {}

    // Subclasses call this in their destructor (while their ReleaseGl can still run).
    void ShutdownGl();

private:
    void initializeGL() final;
    void resizeGL(int w, int h) final;
    void paintGL() final;
    void OnContextAboutToBeDestroyed();

    bool glReady_ = false;
    QMetaObject::Connection contextConnection_;
};

// Makes a view's context current for the lifetime of the object and releases it afterwards.
class GlCurrent {
public:
    explicit GlCurrent(GlViewBase* view);
    ~GlCurrent();
    GlCurrent(const GlCurrent&) = delete;
    GlCurrent& operator=(const GlCurrent&) = delete;
    // False when the view has no context yet (nothing may be drawn or read then).
    explicit operator bool() const { return current_; }

private:
    GlViewBase* view_;
    bool current_ = false;
};

} // namespace platform
