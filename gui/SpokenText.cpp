/*
 * Strips access-key marks from text in one pass, and builds control names on that.
 */
#include "SpokenText.h"

namespace SpokenText {

QString WithoutMnemonics(const QString& text)
{
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A trailing "&" is dropped; stepping past it would read beyond the text.
            if (i + 1 == text.size())
                break;
            ++i; // the marked character, or the second of "&&"
        }
        spoken += text[i];
    }
    return spoken;
}

QString Caption(const QString& caption)
{
    QString name = WithoutMnemonics(caption).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    // Trims again for blanks before the colon: "Host :" gives "Host".
    return name.trimmed();
}

} // namespace SpokenText
