/*
 * Puts the printer dialogs behind one replaceable pointer and draws a widget's picture on one
 * printed page. PrintDialogs hands out the object that SetPrintDialogs stored, or a Qt-backed one
 * while the pointer is null. ViewPicture yields an image, and PrintImage scales it onto a printer
 * which either kind of dialog object may have configured.
 */
#include "platform/qt/Printing.h"

#include <QImage>
#include <QOpenGLWidget>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace platform {

namespace {
class QtPrintDialogs final : public IPrintDialogs {
public:
    bool PageSetup(QPrinter& printer, QWidget* parent) override
    {
        QPageSetupDialog dlg(&printer, parent);
        return dlg.exec() == QDialog::Accepted;
    }
    bool Print(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dlg(&printer, parent);
        return dlg.exec() == QDialog::Accepted;
    }
    void Preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint) override
    {
        QPrintPreviewDialog dlg(&printer, parent);
        // paint is captured by reference; this holds because exec() blocks and dlg, with its
        // connection, is gone before this function returns.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&paint](QPrinter* p) { paint(p); });
        dlg.exec();
    }
};

IPrintDialogs*& Installed()
{
    static IPrintDialogs* installed = nullptr;
    return installed;
}
} // namespace

bool ScriptedPrintDialogs::PageSetup(QPrinter&, QWidget*)
{
    ++pageSetups;
    return accept;
}

bool ScriptedPrintDialogs::Print(QPrinter& printer, QWidget*)
{
    ++prints;
    // The printer is redirected to the PDF before the answer is given, so it stays redirected even
    // when accept is false.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath_));
    return accept;
}

void ScriptedPrintDialogs::Preview(QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& paint)
{
    ++previews;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath_));
    paint(&printer);
}

IPrintDialogs& PrintDialogs()
{
    static QtPrintDialogs qt;
    return Installed() ? *Installed() : qt;
}

// Only the pointer is kept, so the object must outlive its installation.
void SetPrintDialogs(IPrintDialogs* dialogs) { Installed() = dialogs; }

bool PrintImage(QPrinter& printer, const QImage& image)
{
    if (image.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    QSize size = image.size();
    // A page of 1000 by 1400 and an image of 800 by 400 give 1000 by 500, placed (1400 - 500) / 2
    // = 450 below the top.
    size.scale(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                       size.width(), size.height());
    painter.drawImage(target, image);
    return painter.end();
}

QImage ViewPicture(QWidget* view)
{
    if (!view) return {};
    if (auto* gl = qobject_cast<QOpenGLWidget*>(view)) return gl->grabFramebuffer();
    return view->grab().toImage();
}

} // namespace platform
