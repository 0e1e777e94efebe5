#include "FieldRules.h"

#include "PrivateProfile.h"

#include <algorithm>
#include <charconv>

namespace Settings {

std::size_t MaxIniValueLength()
{
    return PrivateProfile::kMaxValueLength;
}

base::Result<void, TFieldRefusal> CheckFields(const TFieldTexts& fields,
                                              std::span<const TField> unencodable)
{
    const auto cannotEncode = [&](TField field) {
        return std::find(unencodable.begin(), unencodable.end(), field) != unencodable.end();
    };
    if (!cannotEncode(TField::Database) &&
        fields.database.find_first_not_of(' ') == std::string::npos)
        return TFieldRefusal{TFieldRefusal::Reason::BlankName, TField::Database};
    for (const TFieldSpec& field : kFields) {
        if (!field.text)
            continue;
        const std::string& text = fields.*field.text;
        // The password goes into its own file, whole; the others are INI values.
        const bool iniValue = field.kind == TFieldKind::Text;
        if (cannotEncode(field.field) || (iniValue && !PrivateProfile::IsWritableValue(text)))
            return TFieldRefusal{TFieldRefusal::Reason::Unstorable, field.field};
        // The companion would read back only the first part of a longer value.
        if (iniValue && text.size() > MaxIniValueLength())
            return TFieldRefusal{TFieldRefusal::Reason::TooLong, field.field};
    }
    return {};
}

base::Result<std::int32_t, TFieldRefusal> LimitOfText(const TFieldSpec& field,
                                                      std::string_view given, bool limitsEnabled)
{
    using Reason = TFieldRefusal::Reason;
    if (!limitsEnabled)
        return TFieldRefusal{Reason::LimitsOff, field.field};
    std::uint64_t value = 0;
    const char* end = given.data() + given.size();
    const auto [stop, error] = std::from_chars(given.data(), end, value);
    if (given.empty() || stop != end ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return TFieldRefusal{Reason::NotANumber, field.field, std::string(given)};
    if (error == std::errc::result_out_of_range ||
        value < static_cast<std::uint64_t>(field.range.minimum) ||
        value > static_cast<std::uint64_t>(field.range.maximum))
        return TFieldRefusal{Reason::OutOfRange, field.field, std::string(given)};
    return static_cast<std::int32_t>(value);
}

} // namespace Settings
