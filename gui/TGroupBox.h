#pragma once

#include <QGroupBox>

// A group box drawn as Windows draws one: an etched frame with the caption standing on its top
// line. It paints itself, so no style pixmap has to be loaded for it at start.
class TGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
