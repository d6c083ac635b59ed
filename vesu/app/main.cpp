// Vesu, the stress post-processor.
#include "platform/Error.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/QtMessages.h"
#include "vesu/app/VesuApp.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // The OpenGL view needs a compatibility context: set before the application object exists.
    platform::SetDefaultGlFormat();
    QApplication qapp(argc, argv);
    // Qt takes the user's locale for the C library; files are read and written in the "C" one.
    std::setlocale(LC_NUMERIC, "C");
    platform::QtMessages messages;
    platform::SetMessages(&messages);
    int rc = 0;
    try {
        CVesuApp app;
        QStringList args = QApplication::arguments();
        if (!args.isEmpty()) args.removeFirst();
        if (!app.InitInstance(args)) rc = 1;
        else rc = QApplication::exec();
        app.ExitInstance();
    } catch (const platform::FatalError& e) {
        messages.Show(e.what(), platform::Buttons::Ok, "Vesu");
        rc = e.ExitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Vesu: %s\n", e.what());
        rc = 1;
    }
    platform::SetMessages(nullptr);
    return rc;
}
