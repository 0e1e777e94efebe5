/*
 * Pins the exact output of CliOutput for settings, save reports and messages, each as Czech text
 * for people and as one line of JSON for programs. The settings start out in code page 1250 and
 * come out as UTF-8, so the tests cover the conversion together with the layout. Whole strings are
 * compared where the complete layout matters, and only the differing tail where a variant is
 * checked. Scripts may read the JSON, so its keys and their order are fixed here as well.
 */
#include "CliOutput.h"

#include "Cp1250.h"
#include "SystemFailure.h"

#include <gtest/gtest.h>

namespace {

// The paths are set both in Location and in each file's own entry, so the two agree whichever of
// them the output is built from.
TSettings Shown(bool limitsEnabled)
{
    TSettings settings;
    settings.Location.ProgramIniPath = "/opt/firma/dbsetup.ini";
    settings.Location.DatabaseIniPath = "/opt/firma/DB.ini";
    settings.Location.PasswordFilePath = "/opt/firma/DB.dat";
    settings.Location.LimitsEnabled = limitsEnabled;
    settings.ProgramIni.Path = settings.Location.ProgramIniPath;
    settings.DatabaseIni.Path = settings.Location.DatabaseIniPath;
    settings.PasswordFile.Path = settings.Location.PasswordFilePath;
    settings.Section = "PC7 - Účetnictví"_cp1250;
    // The user holds quotes and a backslash to exercise JSON escaping. The password differs from
    // every other value, so a leak would show in the output. The limits are 0, as for a missing
    // key, and 200000, which is in range and must come out unchanged.
    settings.Values = {"db.firma.cz", "\"účetní\"\\"_cp1250, "tajné"_cp1250, "firma", 0, 200000};
    return settings;
}

// People read Czech lines, machines JSON with English keys; the password never shows, and each
// limit shows as the dialog shows it (a missing one as 65536).
TEST(CliOutput, ShowTellsTheFilesAndValuesButNeverThePassword)
{
    EXPECT_EQ(CliOutput::ShowText(Shown(true)), "Soubor programu:  /opt/firma/dbsetup.ini\n"
                                                "Soubor databáze:  /opt/firma/DB.ini\n"
                                                "Sekce:            PC7 - Účetnictví\n"
                                                "Soubor s heslem:  /opt/firma/DB.dat\n"
                                                "Host:             db.firma.cz\n"
                                                "User:             \"účetní\"\\\n"
                                                "Database:         firma\n"
                                                "Heslo:            zadáno\n"
                                                "MaxSegmentSQL:    65536\n"
                                                "MinZip:           200000\n");
    // The user's quotes and backslash each gain a backslash here, while the text form above prints
    // them as they are. The password is reduced to the boolean passwordSet.
    EXPECT_EQ(
        CliOutput::ShowJson(Shown(true)),
        "{\"programIni\": \"/opt/firma/dbsetup.ini\", \"databaseIni\": \"/opt/firma/DB.ini\", "
        "\"section\": \"PC7 - Účetnictví\", \"passwordFile\": \"/opt/firma/DB.dat\", "
        "\"host\": \"db.firma.cz\", \"user\": \"\\\"účetní\\\"\\\\\", \"database\": \"firma\", "
        "\"passwordSet\": true, \"limitsEnabled\": true, \"maxSegmentSQL\": 65536, "
        "\"minZip\": 200000, \"refusedFiles\": []}\n");

    // The opposite case in one go: limits off, no password, and one file refused.
    TSettings off = Shown(false);
    off.Values.password.clear();
    off.DatabaseIni.Refusal = platform::SystemFailure(13);
    const std::string text = CliOutput::ShowText(off);
    EXPECT_NE(text.find("Heslo:            nezadáno\n"
                        "MaxSegmentSQL:    nepoužívá se (klíč Bin)\n"
                        "MinZip:           nepoužívá se (klíč Bin)\n"),
              std::string::npos)
        << text;
    const std::string json = CliOutput::ShowJson(off);
    // Limits that are off stay in the object as null, so a parser finds the same keys in either
    // case.
    EXPECT_NE(json.find("\"passwordSet\": false, \"limitsEnabled\": false, \"maxSegmentSQL\": "
                        "null, \"minZip\": null, \"refusedFiles\": [\"/opt/firma/DB.ini\"]}"),
              std::string::npos)
        << json;
}

TEST(CliOutput, SaveSaysChangedOrUnchangedWithTheFieldsAndFiles)
{
    // Reports list the changed fields, then whether anything changed, then the files. The two are
    // separate because a save can write a file without changing a field, as the filled-in keys
    // below do.
    const TSaveReport changed{{"Host", "Password"}, true, {"/p/dbsetup.ini", "/p/DB.dat"}, {}};
    const TSaveReport unchanged{{}, false, {}, {}};
    // The last argument is the command that was started; without one the line about it is left
    // out.
    EXPECT_EQ(CliOutput::SaveText(changed, false, "/usr/bin/companion --reload"),
              "Změněno (changed): Host, Password\n"
              "Zapsáno do:       /p/dbsetup.ini, /p/DB.dat\n"
              "Spuštěno:         /usr/bin/companion --reload\n");
    EXPECT_EQ(CliOutput::SaveText(changed, true, std::nullopt),
              "Zkouška nanečisto (dry run): nic nebylo zapsáno.\n"
              "Změnilo by se (changed): Host, Password\n"
              "Zapsalo by se do: /p/dbsetup.ini, /p/DB.dat\n");
    EXPECT_EQ(CliOutput::SaveText(unchanged, false, std::nullopt),
              "Beze změny (unchanged): soubory už obsahují zadané hodnoty.\n");
    // Keys of the program INI file filled in, no value changed.
    EXPECT_EQ(CliOutput::SaveText({{}, true, {"/p/dbsetup.ini"}, {}}, false, std::nullopt),
              "Změněno (changed).\nZapsáno do:       /p/dbsetup.ini\n");

    EXPECT_EQ(CliOutput::SaveJson(changed, false, true),
              "{\"result\": \"changed\", \"dryRun\": false, \"changedFields\": [\"Host\", "
              "\"Password\"], \"writtenFiles\": [\"/p/dbsetup.ini\", \"/p/DB.dat\"], "
              "\"companionStarted\": true}\n");
    // Empty lists are written as [] and not dropped, so the object has the same keys whether or
    // not anything changed.
    EXPECT_EQ(CliOutput::SaveJson(unchanged, true, false),
              "{\"result\": \"unchanged\", \"dryRun\": true, \"changedFields\": [], "
              "\"writtenFiles\": [], \"companionStarted\": false}\n");
}

// What a settings file holds goes to a terminal or a parser: nothing in it may steer either.
TEST(CliOutput, ControlCharactersNeitherSteerTheTerminalNorBreakTheJson)
{
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows:
    // "\x07b" would be the single character 0x7B.
    const std::string held = "a\x1b]0;x\x07"
                             "b\x81\x9a\x7f"; // ESC, BEL, a C1 byte, š, DEL
    // Each control character becomes one question mark, so ESC ] 0 turns into "?]0" and no longer
    // starts a terminal sequence. Byte 0x9A is š in code page 1250 but a control code in Unicode,
    // so it must be judged by its decoded character.
    EXPECT_EQ(CliOutput::TerminalText(held), "a?]0;x?b?š?");
    EXPECT_EQ(CliOutput::JsonString(held), "\"a\\u001b]0;x\\u0007b\u0081š\x7f\"");
    // Nor may it break a message's line.
    EXPECT_EQ(CliOutput::TerminalText("a\r\nb\tc"), "a??b\tc");
}

// A message is one line that starts with its kind, as the box titles it, whatever line ends its
// box has; with --json an object with its kind, code and text.
TEST(CliOutput, AMessageIsOneLineOfItsKindOrAJsonObject)
{
    const TMessage missing{
        MessageKind::Error, "file-missing-folder",
        Text(u"Složka pro soubor {} neexistuje.\rVytvořte ji.", {Text::Quoted("/a\r\"b\"")})};
    EXPECT_EQ(CliOutput::Message(missing, false),
              "Chyba: Složka pro soubor \"/a?\"b\"\" neexistuje. Vytvořte ji.\n");
    EXPECT_EQ(CliOutput::Message(missing, true),
              "{\"kind\": \"error\", \"code\": \"file-missing-folder\", \"message\": \"Složka pro "
              "soubor \\\"/a\\u000d\\\"b\\\"\\\" neexistuje. Vytvořte ji.\"}\n");
    const TMessage warning{MessageKind::Warning, "lock-taken-over", Text(u"Pozor.")};
    EXPECT_EQ(CliOutput::Message(warning, false), "Varování: Pozor.\n");
    // The detail gets a line of its own after the message, and in JSON a fourth key that is absent
    // when there is none.
    EXPECT_EQ(CliOutput::Message(warning, false, "detail"), "Varování: Pozor.\ndetail\n");
    EXPECT_EQ(CliOutput::Message(warning, true, "detail"),
              "{\"kind\": \"warning\", \"code\": \"lock-taken-over\", \"message\": \"Pozor.\", "
              "\"detail\": \"detail\"}\n");
}

} // namespace
