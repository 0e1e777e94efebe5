#pragma once

#include "MessagesCZ.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

// Where everything of the message box goes, worked out from the size its text needs, the buttons
// and the screen, so that the rules can be checked without a window. Pixels at 96 dpi; the margins
// are fixed pixels and are not scaled.
namespace MessageLayout {

inline constexpr int kButtonCount = 9;
// The buttons in screen and tab order.
inline constexpr std::array<MessageButtons, kButtonCount> kButtonBits = {
    MessageButtons::Yes,    MessageButtons::No,    MessageButtons::OK,
    MessageButtons::Cancel, MessageButtons::Abort, MessageButtons::Retry,
    MessageButtons::Ignore, MessageButtons::All,   MessageButtons::Help};

inline constexpr QPoint kPicturePos{8, 8};
inline constexpr QPoint kTextPos{56, 16};
inline constexpr QSize kButtonSize{85, 25};

// The width within which the text breaks between words on a screen this wide.
int TextWidthLimit(int screenWidth);

struct Geometry
{
    QSize clientSize;
    QRect textRect;
    std::array<bool, kButtonCount> shown{};
    // All buttons take the bottom row; the shown ones are spread evenly over it, the hidden ones
    // keep their design lefts.
    std::array<QPoint, kButtonCount> buttonPos{};
};

Geometry LayOut(QSize textSize, MessageButtons buttons);

// The outer top-left corner of a window of outerSize (title bar and borders included) centred on
// the screen, a negative coordinate raised to 0.
QPoint CentredPos(QSize outerSize, QSize screenSize);

} // namespace MessageLayout
