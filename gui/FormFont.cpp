#include "FormFont.h"

#include <QFontInfo>

namespace MessagesCZ {

namespace {

QFont FontOfFamily(const QString& family)
{
    QFont font(family);
    font.setPixelSize(kFormFontPixelSize);
    // Set, not left to inheritance: the controls in the bold group box are regular.
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

QFont FormFont(qreal devicePixelRatio)
{
    // A Windows set to a larger scaling installs the bitmap font's sizes for that scaling, which
    // lack the 11-pixel one: a window at 100 % on another monitor takes the scalable font then.
    QFont design = FontOfFamily(kFormFontFamily);
    if (qFuzzyCompare(devicePixelRatio, 1.0) && QFontInfo(design).pixelSize() == kFormFontPixelSize)
        return design;
    QFont scalable = FontOfFamily(kScalableFormFontFamily);
    // Smoothed, whatever the system's setting: without it the glyphs are drawn in plain pixels,
    // and Wine then drops the thin stems of Tahoma's letters.
    scalable.setStyleStrategy(QFont::PreferAntialias);
    return scalable;
}

} // namespace MessagesCZ
