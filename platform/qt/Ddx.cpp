/*
 * Converts between text and numbers and moves values between dialog fields and variables. A
 * dialog's DoDataExchange serves both directions, with the DataExchange object carrying the
 * direction and the first failure. UpdateData makes a new object for each pass, so an earlier
 * failure does not block the next try.
 */
#include "platform/qt/Ddx.h"

#include "platform/Messages.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace ddx {

namespace {
// The text without leading and trailing blanks (space, tab, CR, LF).
std::string Trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// from_chars takes no leading plus, hence its removal. It also stops quietly at the first
// character it cannot use, so the end pointer must be checked: " +42 " gives 42, while "12a" stops
// at the "a" and is refused. The caller's value changes only on success.
template <class T>
bool ParseWhole(const std::string& text, T& value)
{
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '+') return false;
    T v{};
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}
} // namespace

bool ParseInt(const std::string& text, int& value) { return ParseWhole(text, value); }

bool ParseUnsigned(const std::string& text, unsigned& value)
{
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '-') return false;
    return ParseWhole(t, value);
}

bool ParseDouble(const std::string& text, double& value)
{
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '+') return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (ec != std::errc() || ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseFloat(const std::string& text, float& value)
{
    double d = 0;
    // The range is tested while the number is still a double, because converting one beyond
    // float's range is undefined: 1e39 is refused, as FLT_MAX is about 3.4e38.
    if (!ParseDouble(text, d) || d > FLT_MAX || d < -FLT_MAX) return false;
    value = static_cast<float>(d);
    return true;
}

std::string FormatInt(int value) { return std::to_string(value); }
std::string FormatUnsigned(unsigned value) { return std::to_string(value); }

namespace {
// Few enough digits hide the binary rounding: 0.1f widened to double is 0.10000000149, yet six
// digits print "0.1". The buffer easily holds sign, 15 digits, point and exponent.
std::string FormatG(double value, int precision)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}
} // namespace

std::string FormatFloat(float value) { return FormatG(value, 6); }
std::string FormatDouble(double value) { return FormatG(value, 15); }

} // namespace ddx

void DataExchange::Fail(QWidget* field, const char* message)
{
    Messages().Show(message, Buttons::Ok);
    // From here on Failed() is true, so the remaining exchanges of this pass do nothing and one
    // pass shows at most one message.
    failed_ = field;
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

// Parses into a local, so a refused text leaves the variable as it was. Fields listed before the
// bad one are already stored: with the second of three bad, the first variable is new and the
// other two keep their old values.
template <class T, class Parse, class Format>
void DataExchange::Number(QLineEdit* field, T& value, Parse parse, Format format, const char* message)
{
    if (Failed() || !field) return;
    if (!saving_) {
        field->setText(QString::fromStdString(format(value)));
        return;
    }
    T v{};
    if (!parse(field->text().toStdString(), v)) {
        Fail(field, message);
        return;
    }
    value = v;
}

void DataExchange::Text(QLineEdit* field, int& value)
{
    Number(field, value, ddx::ParseInt, ddx::FormatInt, ddx::kIntMessage);
}

void DataExchange::Text(QLineEdit* field, unsigned& value)
{
    Number(field, value, ddx::ParseUnsigned, ddx::FormatUnsigned, ddx::kUnsignedMessage);
}

void DataExchange::Text(QLineEdit* field, float& value)
{
    Number(field, value, ddx::ParseFloat, ddx::FormatFloat, ddx::kNumberMessage);
}

void DataExchange::Text(QLineEdit* field, double& value)
{
    Number(field, value, ddx::ParseDouble, ddx::FormatDouble, ddx::kNumberMessage);
}

void DataExchange::Text(QLineEdit* field, std::string& value)
{
    if (Failed() || !field) return;
    if (saving_) value = field->text().toStdString();
    else field->setText(QString::fromStdString(value));
}

void DataExchange::Check(QCheckBox* box, bool& value)
{
    if (Failed() || !box) return;
    if (saving_) value = box->isChecked();
    else box->setChecked(value);
}

bool DataDialog::UpdateData(bool saveAndValidate)
{
    DataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void DataDialog::accept()
{
    if (UpdateData(true)) QDialog::accept();
}

void DataDialog::showEvent(QShowEvent* event)
{
    // A dialog hidden and shown again gets another show event; the flag keeps that from
    // overwriting what the user typed.
    if (!initialised_) {
        initialised_ = true;
        UpdateData(false);
    }
    QDialog::showEvent(event);
}

} // namespace platform
