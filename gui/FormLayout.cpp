#include "FormLayout.h"

#include <algorithm>

namespace FormLayout {

namespace {

constexpr QRect kDesignGroupBox{15, 16, 297, 129};
constexpr int kEditLeft = 85;
constexpr int kEditRightMargin = 12; // inside the group box
constexpr std::array<int, 4> kEditTops = {20, 44, 68, 92};
constexpr int kEditHeight = 21;
constexpr int kSpinEditLeft = 202;
constexpr int kSpinEditRight = 311; // the last pixel, as QRect::right() counts
constexpr std::array<int, 2> kSpinEditTops = {180, 220};
constexpr int kSpinEditHeight = 22;
constexpr int kPanelTop = 269;
constexpr int kPanelHeight = 41;
constexpr std::array<QRect, 2> kDesignButtons = {{{74, 8, 75, 25}, {178, 8, 75, 25}}};

} // namespace

Geometry LayOut(const TextWidths& widths)
{
    const int editShift =
        std::max(0, kFieldLabelPos[0].x() + widths.fieldLabels + kLabelGap - kEditLeft);
    const int spinEditLeft =
        std::max(kSpinEditLeft, kLimitLabelPos[0].x() + widths.limitLabels + kLabelGap);
    const int spinEditOverflow =
        std::max(0, spinEditLeft + widths.spinEditMinimum - 1 - kSpinEditRight);
    const int extra = std::max(editShift, spinEditOverflow);

    Geometry g;
    g.clientSize = kDesignClientSize + QSize(extra, 0);
    g.groupBox = kDesignGroupBox.adjusted(0, 0, extra, 0);
    const int editRight = g.groupBox.width() - kEditRightMargin - 1;
    for (std::size_t i = 0; i < g.edits.size(); ++i)
        g.edits[i] = QRect(QPoint(kEditLeft + editShift, kEditTops[i]),
                           QPoint(editRight, kEditTops[i] + kEditHeight - 1));
    for (std::size_t i = 0; i < g.spinEdits.size(); ++i)
        g.spinEdits[i] =
            QRect(QPoint(spinEditLeft, kSpinEditTops[i]),
                  QPoint(kSpinEditRight + extra, kSpinEditTops[i] + kSpinEditHeight - 1));
    g.panel = QRect(0, kPanelTop, g.clientSize.width(), kPanelHeight);
    // What an odd widening leaves over stays at the right, as in the message box.
    for (std::size_t i = 0; i < g.buttons.size(); ++i)
        g.buttons[i] = kDesignButtons[i].translated(extra / 2, 0);
    return g;
}

} // namespace FormLayout
