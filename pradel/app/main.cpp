// Pradel, the structural modeller.
#include "pradel/analysis/WriteInputCommand.h"
#include "pradel/app/PradelApp.h"
#include "platform/Error.h"
#include "platform/qt/GlViewBase.h"
#include "platform/qt/QtLauncher.h"
#include "platform/qt/QtMessages.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The headless entry: no application object, no window; messages go to standard error.
    if (argc > 1 && std::strcmp(argv[1], analysis::kWriteInputOption) == 0) {
        platform::HeadlessMessages messages;
        try {
            return analysis::WriteInputMain(std::vector<std::string>(argv + 1, argv + argc), messages);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Pradel: %s\n", e.what());
            return 1;
        }
    }
    // The OpenGL views need compatibility contexts that share display lists: set before the
    // application object exists.
    platform::SetDefaultGlFormat();
    QApplication qapp(argc, argv);
    // Qt takes the user's locale for the C library; files are read and written in the "C" one.
    std::setlocale(LC_NUMERIC, "C");
    platform::QtMessages messages;
    platform::SetMessages(&messages);
    platform::QtLauncher launcher;
    platform::SetLauncher(&launcher);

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
    platform::SetLauncher(nullptr);
    platform::SetMessages(nullptr);
    return rc;
}
