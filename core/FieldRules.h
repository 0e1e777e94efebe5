#pragma once

#include "Result.h"
#include "SettingsFiles.h"

#include <cstddef>
#include <span>

// The four text fields of the settings, in the order the dialog shows them.
enum class TField { Host, User, Password, Database };

// Why the values of the fields cannot be saved.
struct TFieldRefusal
{
    enum class Reason {
        BlankName,  // the database name is empty or spaces only
        Unstorable, // characters the code page cannot hold, or a line break or NUL in an INI value
        TooLong,    // longer than the profile functions read back
    };
    Reason reason;
    TField field;
};

namespace Settings {

// The longest INI value the companion reads back whole through the profile functions.
std::size_t MaxIniValueLength();

// The rules every front end checks the fields by before a save. unencodable: the fields whose
// text the front end could not turn into code page 1250. The database name comes first: a name of
// spaces only is blank, one of characters the code page cannot hold is not.
base::Result<void, TFieldRefusal> CheckFields(const TFieldTexts& fields,
                                              std::span<const TField> unencodable = {});

} // namespace Settings
