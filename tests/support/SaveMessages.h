#pragma once

#include "CodePage1250.h"
#include "ModalDriver.h"

#include <QList>
#include <QPair>
#include <QString>
#include <string>

// What the settings form's save says, as the window tests expect to see it.
namespace SaveMessages {

inline const QString kConfirmation =
    QStringLiteral("Provedené změny jsou nevratné !!!\r\rJejich nesprávné zadání může způsobit "
                   "nefunkčnost celého programu !\r\rChcet přesto pokračovat ?");
inline const QString kBlankName = QStringLiteral("Nebyl zadán název databáze...");
inline const QString kSuccess = QStringLiteral("Provedené změny byly úspěšně zapsány...");

// A text of the core (code page 1250), a path above all, as a box shows it.
inline QString FromCore(const std::string& text)
{
    return QString::fromStdU16String(CodePage1250::ToUnicode(text));
}

inline QString WriteFailure(const std::string& path)
{
    return QStringLiteral("Provedené změny se nepodařilo zapsat...\r\rChyba při zápisu do "
                          "souboru \"") +
           FromCore(path) + QStringLiteral("\"...");
}

// Each box's title and text, in the order they appeared.
using Seen = QList<QPair<QString, QString>>;

// A box that got no answer of its own is reported, so a failing comparison says why.
inline Seen SeenBoxes(const ModalDriver& driver)
{
    Seen seen;
    for (const ModalDriver::Box& box : driver.Boxes()) {
        if (!box.error.isEmpty())
            qWarning("unexpected box \"%s\": %s", qPrintable(box.text), qPrintable(box.error));
        seen.append({box.title, box.text});
    }
    return seen;
}

} // namespace SaveMessages
