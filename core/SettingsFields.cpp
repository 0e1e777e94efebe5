#include "SettingsFields.h"

#include "IniFile.h"

#include <algorithm>

std::int32_t TLimitRange::Clamped(std::int32_t value) const
{
    return std::clamp(value, minimum, maximum);
}

namespace Settings {

// FieldSpec finds a field by its place in the table.
static_assert([] {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (kFields[i].field != static_cast<TField>(i))
            return false;
    return true;
}());

const TFieldSpec& FieldSpec(TField field)
{
    return kFields[static_cast<std::size_t>(field)];
}

std::string StoredText(const TFieldSpec& field, const TFieldTexts& values)
{
    return field.text ? values.*field.text : IniFile::IntegerText(values.*field.number);
}

std::string ShownText(const TFieldSpec& field, const TFieldTexts& values)
{
    return field.text ? values.*field.text
                      : IniFile::IntegerText(field.range.Clamped(values.*field.number));
}

} // namespace Settings
