#pragma once

#include <QSpinBox>

// A numeric spin edit whose value is the integer written in its text, or its minimum when the
// text holds none, brought into its range: digits too many for any integer mean its maximum.
// Qt's own spin box would keep the last valid value for a text it cannot read; the settings must
// store what the user sees instead.
class TSpinEdit : public QSpinBox
{
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    // The value the text shows as it stands, before any fix-up on leaving the field: unlike
    // value(), which keeps the last valid value for a text it cannot read.
    int ShownValue() const;
    void SetBackgroundColor(const QColor& color);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    int ValueOfText(const QString& text) const;
};
