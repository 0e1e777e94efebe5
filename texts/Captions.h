#pragma once

#include "Message.h"
#include "SettingsFields.h"

// The words on the windows, in Czech (UTF-8): the dialog's captions, the fields' labels, and the
// message box's titles and buttons. "&" marks an access key.
namespace Captions {

inline constexpr const char* kFormTitle = "Nastavení databáze";
inline constexpr const char* kDatabaseGroup = " Databáze: ";
// Under the label of the first limit: what it counts.
inline constexpr const char* kBeforeUuEncoding = "(před uu-kódováním)";
inline constexpr const char* kOk = "&OK";
inline constexpr const char* kCancel = "&Storno";

// The message box's buttons.
inline constexpr const char* kYes = "&Ano";
inline constexpr const char* kNo = "&Ne";
inline constexpr const char* kAbort = "Př&erušit";
inline constexpr const char* kRetry = "O&pakovat";
inline constexpr const char* kIgnore = "&Ignorovat";
inline constexpr const char* kAll = "&Všechny";
inline constexpr const char* kHelp = "&Nápověda";

// The field's label in the dialog.
const char* FieldLabel(TField field);

// The message box's title for a kind of message, which also starts dbsetup-cli's line of it;
// empty for Plain.
const char* Title(MessageKind kind);

} // namespace Captions
