/*
 * Maps class names to a kind and a factory in one process-wide table, and creates widgets from it.
 * Register fills the table, and the other methods look names up in it. Create also prepares
 * widgets that are Views for focus and attaches them to a document.
 */
#include "platform/qt/ViewRegistry.h"

#include "platform/qt/Document.h"
#include "platform/qt/Frames.h"

#include <QWidget>

#include <map>

namespace platform {

namespace {
struct Entry {
    ClassKind kind = ClassKind::None;
    ViewRegistry::Factory factory;
};
std::map<std::string, Entry>& Table()
{
    // Built on first use, so registration during static initialisation in another source file also
    // finds it ready.
    static std::map<std::string, Entry> table;
    return table;
}
} // namespace

void ViewRegistry::Register(const std::string& className, ClassKind kind, Factory factory)
{
    // Registering a name again replaces its earlier entry.
    Table()[className] = Entry{kind, std::move(factory)};
}

bool ViewRegistry::IsRegistered(const std::string& className) { return Table().count(className) != 0; }

ClassKind ViewRegistry::KindOf(const std::string& className)
{
    auto it = Table().find(className);
    return it == Table().end() ? ClassKind::None : it->second.kind;
}

QWidget* ViewRegistry::Create(const std::string& className, QWidget* parent, const CreateContext* context)
{
    auto it = Table().find(className);
    if (it == Table().end() || !it->second.factory) return nullptr;
    QWidget* w = it->second.factory(parent);
    if (!w) return nullptr;
    if (View* v = View::FromWidget(w)) {
        // With NoFocus, QWidget's default, the view could not take keyboard focus; any other
        // policy set by its constructor is kept.
        if (w->focusPolicy() == Qt::NoFocus) w->setFocusPolicy(Qt::StrongFocus);
        if (context && context->document) context->document->AddView(v);
    }
    return w;
}

} // namespace platform
