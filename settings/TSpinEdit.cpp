#include "TSpinEdit.h"

#include "PrivateProfile.h"

#include <QLineEdit>
#include <QLocale>
#include <algorithm>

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

void TSpinEdit::fixup(QString& input) const
{
    input = textFromValue(ValueOfText(input));
}

int TSpinEdit::ValueOfText(const QString& text) const
{
    const std::optional<std::int32_t> number = PrivateProfile::ParseInteger(text.toStdString());
    return std::clamp(number.value_or(minimum()), minimum(), maximum());
}
