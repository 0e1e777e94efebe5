#pragma once

#include <QFont>

namespace MessagesCZ {

// The font the windows are designed in: "MS Sans Serif", 8 points at 96 dpi, 11 pixels high,
// 13 pixels a line. It is a bitmap font made only in the sizes of 96 dpi.
inline const QString kFormFontFamily = QStringLiteral("MS Sans Serif");
// The same design as an outline font, which scales to any size.
inline const QString kScalableFormFontFamily = QStringLiteral("Microsoft Sans Serif");
inline constexpr int kFormFontPixelSize = 11;

// The font both windows show at a device pixel ratio, 11 logical pixels high at every ratio: the
// bitmap font at 1 where it has that size, else its scalable sibling. At another ratio the bitmap
// font would be drawn from one of its larger sizes, wider than the layout, or stretched pixel by
// pixel; the outline font is drawn at the screen's own size, and Qt places its glyphs by the same
// widths in which the text was measured.
QFont FormFont(qreal devicePixelRatio);

// Where the fonts above are missing, others stand in; the platform decides which. Call once at
// start, before any window is built.
void InstallFormFontSubstitutes();

} // namespace MessagesCZ
