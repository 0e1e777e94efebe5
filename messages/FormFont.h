#pragma once

#include <QFont>

namespace MessagesCZ {

inline const QString kFormFontFamily = QStringLiteral("MS Sans Serif");

// The font both windows are laid out in: "MS Sans Serif", 11 pixels high, 13 pixels a line.
QFont FormFont(bool bold = false);

// Windows has that font, and uses it as it is. Elsewhere DejaVu Sans Condensed stands in: it
// keeps the 13-pixel lines the message box is measured in and is narrow enough for the settings
// form's fixed layout; plain DejaVu Sans, wider by a tenth, is the last resort. Call once at start.
void InstallFormFontSubstitutes();

} // namespace MessagesCZ
