#include "FormFont.h"

namespace MessagesCZ {

QFont FormFont(bool bold)
{
    QFont font(kFormFontFamily);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

} // namespace MessagesCZ
