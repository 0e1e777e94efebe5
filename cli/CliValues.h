#pragma once

#include "CliCommand.h"
#include "FieldRules.h"
#include "Result.h"
#include "SettingsFiles.h"

#include <optional>
#include <string>
#include <vector>

// The values a set saves: what the files hold, as the dialog shows them, with those given in
// their place.
struct TCliFields
{
    TFieldTexts fields;
    // The fields whose given text the code page cannot hold, for CheckFields.
    std::vector<TField> unencodable;
};

// A value given that the settings cannot take, and why, in Czech (UTF-8).
struct TCliValueRefusal
{
    std::string message;
};

namespace CliValues {

// settings: as the start read them; password: the new password in UTF-8, if one is given.
// A limit is refused when it is no decimal number, lies outside 65536..16777216 (the dialog
// would store another number than the one asked for), or is given while the program INI file
// switches the limits off (Bin), where a save would not write it.
base::Result<TCliFields, TCliValueRefusal> Merge(const TSettings& settings,
                                                 const TCliValues& values,
                                                 const std::optional<std::string>& password);

} // namespace CliValues
