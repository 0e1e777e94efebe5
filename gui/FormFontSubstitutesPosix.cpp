#include "FormFont.h"

#include <QStringList>

namespace MessagesCZ {

// DejaVu Sans Condensed stands in for both fonts: it keeps the 13-pixel lines the message box is
// measured in and is about as wide as Tahoma; plain DejaVu Sans, wider by a tenth, is the last
// resort. Both scale, so every ratio shows the same font.
void InstallFormFontSubstitutes()
{
    const QStringList standIns = {QStringLiteral("DejaVu Sans Condensed"),
                                  QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(kFormFontFamily, standIns);
    QFont::insertSubstitutions(kScalableFormFontFamily, standIns);
}

} // namespace MessagesCZ
