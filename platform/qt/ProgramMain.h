#pragma once
// The body of a windowed program's main(): the GL format set before the application object exists,
// the "C" number locale after Qt has taken the user's, Qt message boxes, and the application object
// App (InitInstance, the event loop, ExitInstance) with a fatal error shown in a box and turned into
// the exit status. `name` captions that box and prefixes any other failure on standard error.
#include "platform/Error.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <exception>

namespace platform {

template <class App>
int RunProgram(int argc, char** argv, const char* name)
{
    SetDefaultGlFormat();
    QApplication qapp(argc, argv);
    // Qt takes the user's locale for the C library; files are read and written in the "C" one.
    std::setlocale(LC_NUMERIC, "C");
    QtMessages messages;
    SetMessages(&messages);
    int rc = 0;
    try {
        App app;
        QStringList args = QApplication::arguments();
        if (!args.isEmpty()) args.removeFirst();
        if (!app.InitInstance(args)) rc = 1;
        else rc = QApplication::exec();
        app.ExitInstance();
    } catch (const FatalError& e) {
        messages.Show(e.what(), Buttons::Ok, name);
        rc = e.ExitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        rc = 1;
    }
    SetMessages(nullptr);
    return rc;
}

} // namespace platform
