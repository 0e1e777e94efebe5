#include "CliValues.h"

#include "CodePage1250.h"

namespace CliValues {

base::Result<TCliFields, TFieldRefusal> Merge(const TSettings& settings, const TCliValues& values,
                                              const std::optional<std::string>& password)
{
    TCliFields merged{settings.Values, {}};
    TFieldTexts& fields = merged.fields;
    const bool limitsEnabled = settings.Location.LimitsEnabled;
    for (const TFieldSpec& field : Settings::kFields) {
        const auto value = values.find(field.field);
        const std::optional<std::string>& given =
            field.kind == TFieldKind::Secret
                ? password
                : (value == values.end() ? std::nullopt : std::optional(value->second));
        if (field.kind != TFieldKind::Limit) {
            if (!given)
                continue;
            // A text the code page cannot hold is left to the field rules.
            if (std::optional<std::string> inCodePage = CodePage1250::FromUtf8(*given))
                fields.*field.text = std::move(*inCodePage);
            else
                merged.unencodable.push_back(field.field);
        } else if (given) {
            base::Result<std::int32_t, TFieldRefusal> limit = Settings::LimitOfText(
                field, CodePage1250::FromUtf8OrReplaced(*given), limitsEnabled);
            if (!limit)
                return limit.error();
            fields.*field.number = *limit;
        } else if (limitsEnabled) {
            // As the dialog shows it, and so saves it.
            fields.*field.number = field.range.Clamped(fields.*field.number);
        }
    }
    return merged;
}

} // namespace CliValues
