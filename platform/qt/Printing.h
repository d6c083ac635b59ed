#pragma once
// Printing, the framework's way: File Print, Print Preview and Print Setup print the active view's
// picture, scaled to the page. The three printer dialogs go through one seam, so that tests print to
// a file without any dialog: Qt's dialogs by default, a scripted implementation for tests.
#include <functional>
#include <string>

class QImage;
class QPrinter;
class QWidget;

namespace platform {

class IPrintDialogs {
public:
    virtual ~IPrintDialogs() = default;
    // Page setup; true when the user accepted the settings.
    virtual bool PageSetup(QPrinter& printer, QWidget* parent) = 0;
    // The print dialog; true when the user chose to print.
    virtual bool Print(QPrinter& printer, QWidget* parent) = 0;
    // Shows the preview, which calls paint for each rendering of the pages.
    virtual void Preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) = 0;
};

// Accepts every dialog and prints to a PDF file; counts what was asked.
class ScriptedPrintDialogs final : public IPrintDialogs {
public:
    explicit ScriptedPrintDialogs(std::string pdfPath) : pdfPath_(std::move(pdfPath)) {}
    bool PageSetup(QPrinter& printer, QWidget* parent) override;
    bool Print(QPrinter& printer, QWidget* parent) override;
    void Preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) override;

    bool accept = true;
    int pageSetups = 0, prints = 0, previews = 0;

private:
    std::string pdfPath_;
};

IPrintDialogs& PrintDialogs();
// Installs the dialogs used from now on; null restores Qt's.
void SetPrintDialogs(IPrintDialogs* dialogs);

// Draws the image on one page of the printer, centred and as large as the page allows with its
// aspect ratio kept. False when nothing could be printed (no image, or the printer cannot start).
bool PrintImage(QPrinter& printer, const QImage& image);

// What the framework prints of a view: a GL view's framebuffer, otherwise the widget's own picture.
QImage ViewPicture(QWidget* view);

} // namespace platform
