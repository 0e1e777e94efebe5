/*
 * Works out the geometry of the message box as plain integer arithmetic, with no state.
 * TextWidthLimit comes first, giving the width to break the text at; the measured text size then
 * goes into LayOut, and the outer size of the resulting window into CentredPos.
 */
#include "MessageLayout.h"

#include <algorithm>

namespace MessageLayout {

namespace {
constexpr int kRightMargin = 50;
constexpr int kMinClientWidth = 155;
constexpr int kMinButtonGap = 4;
constexpr int kButtonRowSpace = 40; // above and below the button row together
constexpr int kBottomMargin = 10;
constexpr int kDesignButtonStep = 88;
constexpr int kDesignFirstButtonLeft = 1;
} // namespace

// On a screen 1920 wide the text may take 1920 - 8 - 56 - 50 = 1806.
int TextWidthLimit(int screenWidth)
{
    return screenWidth - kPicturePos.x() - kTextPos.x() - kRightMargin;
}

Geometry LayOut(QSize textSize, MessageButtons buttons)
{
    Geometry g;
    g.textRect = QRect(kTextPos, textSize);

    const int w = kButtonSize.width();
    const int h = kButtonSize.height();
    int clientWidth = std::max(kTextPos.x() + textSize.width() + kPicturePos.x(), kMinClientWidth);

    int n = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        g.shown[i] = Holds(buttons, kButtonBits[i]);
        n += g.shown[i] ? 1 : 0;
    }
    // Guarantees a gap of at least kMinButtonGap below: two buttons need 2 * 89 + 4 = 182, which
    // leaves (182 - 170) / 3 = 4.
    clientWidth = std::max(clientWidth, n * (w + kMinButtonGap) + kMinButtonGap);
    const int clientHeight = kTextPos.y() + textSize.height() + h + kButtonRowSpace;
    g.clientSize = QSize(clientWidth, clientHeight);

    // What the division leaves over stays at the right.
    const int gap = (clientWidth - n * w) / (n + 1);
    const int top = clientHeight - h - kBottomMargin;
    // k counts shown buttons from 1, so hidden ones leave no hole.
    for (int i = 0, k = 1; i < kButtonCount; ++i) {
        const int left =
            g.shown[i] ? (k - 1) * w + k * gap : kDesignFirstButtonLeft + i * kDesignButtonStep;
        k += g.shown[i] ? 1 : 0;
        g.buttonPos[i] = QPoint(left, top);
    }
    return g;
}

QPoint CentredPos(QSize outerSize, QSize screenSize)
{
    return QPoint(std::max((screenSize.width() - outerSize.width()) / 2, 0),
                  std::max((screenSize.height() - outerSize.height()) / 2, 0));
}

} // namespace MessageLayout
