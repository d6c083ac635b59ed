/*
 * Shows a blocking message box and translates its Qt button codes to and from the platform's own
 * button sets and answers.
 */
#include "platform/qt/QtMessages.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

Answer QtMessages::Show(const std::string& text, Buttons buttons, const std::string& caption)
{
    // When no window is active either, the box has no parent.
    QMessageBox box(parent_ ? parent_ : QApplication::activeWindow());
    box.setWindowTitle(caption.empty() ? QApplication::applicationName() : QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Cancel and any unlisted result end here. An Ok box can answer only Ok; the other sets fall
    // back to Cancel, even YesNo, which has no such button.
    default: return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

} // namespace platform
