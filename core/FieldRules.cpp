#include "FieldRules.h"

#include "PrivateProfile.h"

#include <algorithm>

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
    const struct
    {
        TField field;
        const std::string& text;
        // The password goes into its own file, whole; the others are INI values.
        bool iniValue;
    } texts[] = {{TField::Host, fields.host, true},
                 {TField::User, fields.user, true},
                 {TField::Password, fields.password, false},
                 {TField::Database, fields.database, true}};
    for (const auto& text : texts) {
        if (cannotEncode(text.field) ||
            (text.iniValue && !PrivateProfile::IsWritableValue(text.text)))
            return TFieldRefusal{TFieldRefusal::Reason::Unstorable, text.field};
        // The companion would read back only the first part of a longer value.
        if (text.iniValue && text.text.size() > MaxIniValueLength())
            return TFieldRefusal{TFieldRefusal::Reason::TooLong, text.field};
    }
    return {};
}

} // namespace Settings
