#include "FormFont.h"

#include <QStringList>

namespace MessagesCZ {

void InstallFormFontSubstitutes()
{
    QFont::insertSubstitutions(
        kFormFontFamily, {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
}

} // namespace MessagesCZ
