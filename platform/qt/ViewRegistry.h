#pragma once
// Creation of windows by class name: the layout framework, splitters, tab windows and document
// templates create views from a class name, as the original framework created them from run-time
// classes. A program registers each view class once before its first window opens:
//     platform::RegisterViewClass<CEstView>("CEstView");
// T must be a QWidget with a constructor taking the parent widget. When T also derives from
// platform::View, the new view is attached to the context's document.
#include <functional>
#include <string>
#include <type_traits>

class QWidget;

namespace platform {

class Document;
class FrameWnd;

// What a view creation is told: the document the new view belongs to, the frame it lives in, and
// (for a frame's own CreateView) the class to create. Not owned by anyone who receives it.
struct CreateContext {
    Document* document = nullptr;
    FrameWnd* frame = nullptr;
    std::string newViewClass;
};

// The kind of a registered class, which the layout framework asks for in place of class derivation.
enum class ClassKind { None, View, TabWindow, Other };

class ViewRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    static void Register(const std::string& className, ClassKind kind, Factory factory);
    static bool IsRegistered(const std::string& className);
    // ClassKind::None for an unknown class.
    static ClassKind KindOf(const std::string& className);
    // Creates a window of the class with the given parent; null for an unknown class or when the
    // factory gives none. A new View is attached to context->document (when given) and told its
    // frame. OnInitialUpdate is not called here (the document template or the caller does that).
    static QWidget* Create(const std::string& className, QWidget* parent, const CreateContext* context);
};

class View;
class TabWindowClass; // marker base of tab window classes (framework/VisualFx.h)

template <class T>
void RegisterViewClass(const std::string& className)
{
    ClassKind kind = std::is_base_of_v<TabWindowClass, T> ? ClassKind::TabWindow
                     : std::is_base_of_v<View, T>         ? ClassKind::View
                                                          : ClassKind::Other;
    ViewRegistry::Register(className, kind, [](QWidget* parent) -> QWidget* { return new T(parent); });
}

// Marker base: a class deriving from it registers as a tab window (used by the layout framework).
class TabWindowClass {
public:
    virtual ~TabWindowClass() = default;
};

} // namespace platform
