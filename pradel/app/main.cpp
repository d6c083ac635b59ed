// Pradel, the structural modeller.
#include "pradel/app/PradelApp.h"
#include "platform/Error.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // The OpenGL views need compatibility contexts that share display lists: set before the
    // application object exists.
    platform::SetDefaultGlFormat();
    QApplication qapp(argc, argv);
    platform::QtMessages messages;
    platform::SetMessages(&messages);

    int rc = 0;
    try {
        CPradelApp app;
        QStringList args = QApplication::arguments();
        if (!args.isEmpty()) args.removeFirst();
        if (!app.InitInstance(args)) rc = 1;
        else rc = QApplication::exec();
        app.ExitInstance();
    } catch (const platform::FatalError& e) {
        messages.Show(e.what(), platform::Buttons::Ok, "Pradel");
        rc = e.ExitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Pradel: %s\n", e.what());
        rc = 1;
    }
    platform::SetMessages(nullptr);
    return rc;
}
