#include "FormFont.h"

#include <QStringList>

void InstallFormFontSubstitutes()
{
    QFont::insertSubstitutions(
        kFormFontFamily, {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
}
