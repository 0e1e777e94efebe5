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

namespace CliValues {

// settings: as the start read them; password: the new password in UTF-8, if one is given.
// A limit is taken as Settings::LimitOfText takes it: decimal digits in its range, and only while
// the program INI file switches the limits on.
base::Result<TCliFields, TFieldRefusal> Merge(const TSettings& settings, const TCliValues& values,
                                              const std::optional<std::string>& password);

} // namespace CliValues
