#pragma once

#include <QString>

// What a screen reader says for a text the windows show.
namespace SpokenText {

// The text as drawn with Qt::TextShowMnemonic: each "&" that marks an access key is left out,
// and "&&" is one ampersand.
QString WithoutMnemonics(const QString& text);

// The name of a control given by its caption or its label's text ("&Host:", " Databáze: "):
// without the access key's mark, the blanks around it and a closing colon.
QString Caption(const QString& caption);

} // namespace SpokenText
