#include "FormFont.h"

namespace MessagesCZ {

// Windows has "MS Sans Serif" and "Microsoft Sans Serif" itself. Where the scalable one is
// missing, as under Wine, Tahoma stands in: the same design, a little wider, with the Czech
// letters.
void InstallFormFontSubstitutes()
{
    QFont::insertSubstitution(kScalableFormFontFamily, QStringLiteral("Tahoma"));
}

} // namespace MessagesCZ
