#include "TSpinEdit.h"

#include "PrivateProfile.h"

#include <QLineEdit>
#include <QLocale>
#include <algorithm>

namespace {

// Only ASCII digits, at least one: a number as the files hold it, however large.
bool IsDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    // The files hold ASCII digits, and what is shown is what is written: no locale's own digits
    // or group separators, whatever the user's locale.
    setLocale(QLocale::c());
    // A value typed outside the range is brought into it when the focus leaves, not thrown away.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

int TSpinEdit::ShownValue() const
{
    return ValueOfText(lineEdit()->text());
}

void TSpinEdit::SetBackgroundColor(const QColor& color)
{
    QPalette colors = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colors.setColor(group, QPalette::Base, color);
    setPalette(colors);
}

QValidator::State TSpinEdit::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    // Qt refuses a digit that takes the number above the maximum, which cuts a typed 99999999 to
    // 9999999. Digits are taken instead: a number above the maximum becomes the maximum when the
    // field is left, as one below the minimum becomes the minimum.
    if (state == QValidator::Invalid && IsDigits(input))
        return QValidator::Intermediate;
    return state;
}

void TSpinEdit::fixup(QString& input) const
{
    input = textFromValue(ValueOfText(input));
}

int TSpinEdit::ValueOfText(const QString& text) const
{
    const std::optional<std::int32_t> number = PrivateProfile::ParseInteger(text.toStdString());
    // More digits than 32 bits hold are still a number above the maximum.
    const int unreadable = IsDigits(text) ? maximum() : minimum();
    return std::clamp(number.value_or(unreadable), minimum(), maximum());
}
