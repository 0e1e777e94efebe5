#include "CliValues.h"

#include "CodePage1250.h"
#include "Cp1250.h"
#include "FormTexts.h"

#include <gtest/gtest.h>

namespace {

TSettings Held(bool limitsEnabled)
{
    TSettings settings;
    settings.Location.ProgramIniPath = "/opt/dbsetup/dbsetup.ini";
    settings.Location.LimitsEnabled = limitsEnabled;
    // A limit the file lacks, and one above the range: the dialog shows 65536 and 16777216.
    settings.Values = {"old-host", "old-user", "old-secret", "old", 0, 20000000};
    return settings;
}

// The refusal as dbsetup-cli's line says it after its kind.
std::string Refusal(bool limitsEnabled, const TCliValues& values)
{
    const TSettings held = Held(limitsEnabled);
    const auto merged = CliValues::Merge(held, values, std::nullopt);
    return merged ? std::string("(merged)")
                  : CodePage1250::ToUtf8(FormTexts::FieldRefused(merged.error(), held).text.Line());
}

// What is not given keeps what the files hold, the limits as the dialog shows them, so that a save
// writes what the dialog's OK would; what is given takes its place, in the code page.
TEST(CliValues, GivenValuesTakeThePlaceOfThoseHeld)
{
    const auto kept = CliValues::Merge(Held(true), {}, std::nullopt);
    ASSERT_TRUE(kept);
    const TFieldTexts expected{"old-host", "old-user", "old-secret", "old", 65536, 16777216};
    EXPECT_EQ(kept->fields.host, expected.host);
    EXPECT_EQ(kept->fields.user, expected.user);
    EXPECT_EQ(kept->fields.password, expected.password);
    EXPECT_EQ(kept->fields.database, expected.database);
    EXPECT_EQ(kept->fields.maxSegment, expected.maxSegment);
    EXPECT_EQ(kept->fields.minZip, expected.minZip);

    const TCliValues values = {{TField::Host, "db.firma.cz"},
                               {TField::User, ""},
                               {TField::Database, "účetní data"},
                               {TField::MaxSegment, "0065536"},
                               {TField::MinZip, "16777216"}};
    const auto merged = CliValues::Merge(Held(true), values, "nové heslo");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->fields.host, "db.firma.cz");
    EXPECT_EQ(merged->fields.user, "");
    EXPECT_EQ(merged->fields.password, "nové heslo"_cp1250);
    EXPECT_EQ(merged->fields.database, "účetní data"_cp1250);
    EXPECT_EQ(merged->fields.maxSegment, 65536);
    EXPECT_EQ(merged->fields.minZip, 16777216);
    EXPECT_TRUE(merged->unencodable.empty());

    // With the limits off they are neither shown nor written: the held ones pass through.
    const auto off = CliValues::Merge(Held(false), {}, std::nullopt);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->fields.maxSegment, 0);
}

TEST(CliValues, TextsTheCodePageCannotHoldAreLeftToTheFieldRules)
{
    const TCliValues values = {{TField::Host, "漢字"}, {TField::User, "\xff not UTF-8"}};
    const auto merged = CliValues::Merge(Held(true), values, "🔑");
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->unencodable,
              (std::vector<TField>{TField::Host, TField::User, TField::Password}));
}

// A limit the dialog would store as another number than the one asked for is refused, not
// brought into range: a script would take the save for what it asked.
TEST(CliValues, LimitsAreDecimalNumbersInRangeAndOnlyWhereSwitchedOn)
{
    const auto maxSegment = [](std::string text) {
        return TCliValues{{TField::MaxSegment, std::move(text)}};
    };
    const struct
    {
        const char* given;
        const char* says;
    } rows[] = {
        {"", "Hodnota \"\" klíče \"MaxSegmentSQL\" není celé číslo: zadejte jen číslice."},
        {"70000 B",
         "Hodnota \"70000 B\" klíče \"MaxSegmentSQL\" není celé číslo: zadejte jen číslice."},
        {"0x20000",
         "Hodnota \"0x20000\" klíče \"MaxSegmentSQL\" není celé číslo: zadejte jen číslice."},
        {"+70000",
         "Hodnota \"+70000\" klíče \"MaxSegmentSQL\" není celé číslo: zadejte jen číslice."},
        {"-1", "Hodnota \"-1\" klíče \"MaxSegmentSQL\" není celé číslo: zadejte jen číslice."},
        {"65535", "Hodnota \"65535\" klíče \"MaxSegmentSQL\" leží mimo rozsah 65536 až 16777216."},
        {"16777217",
         "Hodnota \"16777217\" klíče \"MaxSegmentSQL\" leží mimo rozsah 65536 až 16777216."},
        {"99999999999999999999999",
         "Hodnota \"99999999999999999999999\" klíče \"MaxSegmentSQL\" leží mimo rozsah 65536 až "
         "16777216."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        EXPECT_EQ(Refusal(true, maxSegment(row.given)), row.says);
    }
    EXPECT_EQ(Refusal(false, {{TField::MinZip, "131072"}}),
              "Klíč \"MinZip\" nelze nastavit: velikosti jsou v souboru "
              "\"/opt/dbsetup/dbsetup.ini\" vypnuté (klíč \"Bin\"), a hodnota by se tedy nikam "
              "nezapsala. Zapněte je řádkem \"Bin=1\" v sekci \"Ini\" tohoto souboru.");
}

} // namespace
