#include "CliValues.h"

#include "CodePage1250.h"
#include "SettingsLocation.h"

#include <charconv>

namespace CliValues {
namespace {

using Merged = base::Result<TCliFields, TCliValueRefusal>;

// Takes given, if there is one, into text; a text the code page cannot hold is noted.
void Take(TCliFields& merged, TField field, std::string& text,
          const std::optional<std::string>& given)
{
    if (!given)
        return;
    if (std::optional<std::string> inCodePage = CodePage1250::FromUtf8(*given))
        text = std::move(*inCodePage);
    else
        merged.unencodable.push_back(field);
}

// A limit as given: ASCII digits only, as the dialog's fields take them.
std::optional<TCliValueRefusal> TakeLimit(std::int32_t& limit, const char* key,
                                          const std::string& given)
{
    const std::string quoted = "\"" + given + "\"";
    const std::string quotedKey = "\"" + std::string(key) + "\"";
    std::uint64_t value = 0;
    const char* end = given.data() + given.size();
    const auto [stop, error] = std::from_chars(given.data(), end, value);
    if (given.empty() || stop != end ||
        (error != std::errc() && error != std::errc::result_out_of_range))
        return TCliValueRefusal{"Hodnota " + quoted + " klíče " + quotedKey +
                                " není celé číslo: zadejte jen číslice."};
    if (error == std::errc::result_out_of_range ||
        value < static_cast<std::uint64_t>(Settings::kLimitMinimum) ||
        value > static_cast<std::uint64_t>(Settings::kLimitMaximum))
        return TCliValueRefusal{"Hodnota " + quoted + " klíče " + quotedKey + " leží mimo rozsah " +
                                std::to_string(Settings::kLimitMinimum) + " až " +
                                std::to_string(Settings::kLimitMaximum) + "."};
    limit = static_cast<std::int32_t>(value);
    return std::nullopt;
}

} // namespace

base::Result<TCliFields, TCliValueRefusal> Merge(const TSettings& settings,
                                                 const TCliValues& values,
                                                 const std::optional<std::string>& password)
{
    TCliFields merged{settings.Values, {}};
    TFieldTexts& fields = merged.fields;
    Take(merged, TField::Host, fields.host, values.host);
    Take(merged, TField::User, fields.user, values.user);
    Take(merged, TField::Password, fields.password, password);
    Take(merged, TField::Database, fields.database, values.database);

    const struct
    {
        const char* key;
        std::int32_t& limit;
        const std::optional<std::string>& given;
    } limits[] = {{SettingsKeys::kMaxSegmentSQL, fields.maxSegment, values.maxSegment},
                  {SettingsKeys::kMinZip, fields.minZip, values.minZip}};
    const bool limitsEnabled = settings.Location.LimitsEnabled;
    for (const auto& limit : limits) {
        if (!limit.given) {
            // As the dialog shows it, and so saves it.
            if (limitsEnabled)
                limit.limit = Settings::InLimitRange(limit.limit);
            continue;
        }
        if (!limitsEnabled)
            return TCliValueRefusal{
                std::string("Klíč \"") + limit.key +
                "\" nelze nastavit: velikosti jsou v souboru \"" +
                CodePage1250::ToUtf8(settings.Location.ProgramIniPath) +
                "\" vypnuté (klíč \"Bin\"), a hodnota by se tedy nikam nezapsala. Zapnete je "
                "řádkem \"Bin=1\" v sekci \"Ini\" tohoto souboru."};
        if (std::optional<TCliValueRefusal> refused =
                TakeLimit(limit.limit, limit.key, *limit.given))
            return *refused;
    }
    return merged;
}

} // namespace CliValues
