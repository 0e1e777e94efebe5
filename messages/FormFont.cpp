#include "messages/FormFont.h"

#include <QStringList>

namespace {

const QString kFormFamily = QStringLiteral("MS Sans Serif");

} // namespace

QFont FormFont(bool bold)
{
    QFont font(kFormFamily);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

void InstallFormFontSubstitutes()
{
    QFont::insertSubstitutions(
        kFormFamily, {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
}
