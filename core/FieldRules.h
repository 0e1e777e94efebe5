#pragma once

#include "Result.h"
#include "SettingsFields.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Why the values of the fields cannot be saved.
struct TFieldRefusal
{
    enum class Reason {
        BlankName,  // the database name is empty or spaces only
        Unstorable, // characters the code page cannot hold, or a line break or NUL in an INI value
        TooLong,    // longer than the profile functions read back
        NotANumber, // a limit given as anything but decimal digits
        OutOfRange, // a limit given outside its range, which the dialog would bring into it
        LimitsOff,  // a limit given while the program INI file switches the limits off (Bin)
    };
    Reason reason;
    TField field;
    // NotANumber and OutOfRange: the text given, in code page 1250.
    std::string given = {};
};

namespace Settings {

// The longest INI value the companion reads back whole through the profile functions.
std::size_t MaxIniValueLength();

// The rules every front end checks the fields by before a save. unencodable: the fields whose
// text the front end could not turn into code page 1250. The database name comes first: a name of
// spaces only is blank, one of characters the code page cannot hold is not.
base::Result<void, TFieldRefusal> CheckFields(const TFieldTexts& fields,
                                              std::span<const TField> unencodable = {});

// A limit given as text (code page 1250), for a front end that may not guess what was meant, as
// the dialog's spin edits do: decimal digits alone, within the field's range (the dialog would
// store another number than the one asked for), and only while the limits are on (a save would
// not write it).
base::Result<std::int32_t, TFieldRefusal> LimitOfText(const TFieldSpec& field,
                                                      std::string_view given, bool limitsEnabled);

} // namespace Settings
