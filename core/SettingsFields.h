#pragma once

#include <array>
#include <cstdint>
#include <string>

// The values of the settings, in code page 1250: as the files hold them, or as the user edited
// them for a save.
struct TFieldTexts
{
    std::string host;
    std::string user;
    std::string password;
    std::string database;
    std::int32_t maxSegment = 0;
    std::int32_t minZip = 0;
};

// The fields of the settings, in the order the dialog shows them.
enum class TField { Host, User, Password, Database, MaxSegment, MinZip };

// What a field holds, which decides where it is stored and how it is checked.
enum class TFieldKind {
    Text,   // a value of the database INI file, written as typed
    Secret, // the password: written whole into the password file, never shown
    Limit,  // a size in the database INI file, brought into its range; only while Bin is on
};

// The sizes a limit may take; a value outside is brought to the nearer end.
struct TLimitRange
{
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t Clamped(std::int32_t value) const;
};

// One field: everything the core and both front ends need to know of it but its label, which
// the texts give (texts/Captions.h).
struct TFieldSpec
{
    TField field;
    // Its key in the database INI file, by which dbsetup-cli sets it and a save reports it; the
    // password has no key: it goes by this name alone.
    const char* key;
    TFieldKind kind;
    // Where TFieldTexts holds it: text for Text and Secret, number for Limit.
    std::string TFieldTexts::*text = nullptr;
    std::int32_t TFieldTexts::*number = nullptr;
    TLimitRange range = {};
};

namespace Settings {

inline constexpr TLimitRange kLimitRange{65536, 16777216};

// Every field once, in the dialog's order.
inline constexpr std::array<TFieldSpec, 6> kFields = {{
    {TField::Host, "Host", TFieldKind::Text, &TFieldTexts::host},
    {TField::User, "User", TFieldKind::Text, &TFieldTexts::user},
    {TField::Password, "Password", TFieldKind::Secret, &TFieldTexts::password},
    {TField::Database, "Database", TFieldKind::Text, &TFieldTexts::database},
    {TField::MaxSegment, "MaxSegmentSQL", TFieldKind::Limit, nullptr, &TFieldTexts::maxSegment,
     kLimitRange},
    {TField::MinZip, "MinZip", TFieldKind::Limit, nullptr, &TFieldTexts::minZip, kLimitRange},
}};

const TFieldSpec& FieldSpec(TField field);

// A field's value as the file holds it: a text as it is, a limit as a decimal number.
std::string StoredText(const TFieldSpec& field, const TFieldTexts& values);
// A field's value as the dialog shows it, and so as a save writes it: a limit in its range.
std::string ShownText(const TFieldSpec& field, const TFieldTexts& values);

} // namespace Settings
