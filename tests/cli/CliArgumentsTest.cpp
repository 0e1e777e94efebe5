/*
 * Pins how CliArguments::Parse turns a list of arguments, given without the program's name, into a
 * TCliCommand or a usage error in Czech. Parsed serves the command lines that must be accepted and
 * Refusal those that must not, and both convert an error through Said so that it can be compared
 * with the UTF-8 literals here. Messages are compared whole, so a change of wording in the parser
 * has to be made here too.
 */
#include "CliArguments.h"

#include "CodePage1250.h"
#include "Cp1250.h"

#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

// What is wrong, as the line dbsetup-cli prints says it after its kind.
std::string Said(const TCliUsageError& error)
{
    return CodePage1250::ToUtf8(error.message.text.Line());
}

// A refusal is recorded as a failure but does not stop the test: the default command is returned
// and the caller's expectations still run. ASSERT macros cannot be used here, since they need a
// function returning void.
TCliCommand Parsed(const Arguments& arguments)
{
    const auto command = CliArguments::Parse(arguments);
    if (!command)
        ADD_FAILURE() << Said(command.error());
    return command ? *command : TCliCommand{};
}

// The placeholder for success equals no expected message, so a command line accepted by mistake
// fails the comparison and shows up as "(parsed)".
std::string Refusal(const Arguments& arguments)
{
    const auto command = CliArguments::Parse(arguments);
    return command ? std::string("(parsed)") : Said(command.error());
}

TEST(CliArguments, OptionsStandAnywhereAndTakeTheirValueEitherWay)
{
    // Names match in any case, and the first equals sign ends them: "Database=a=b" gives the value
    // "a=b". "User=" sets an empty value, which is not the same as leaving User out.
    const TCliCommand set = Parsed({"--ini", "Setup.ini", "set", "host=db.firma.cz", "--json",
                                    "User=", "--restart=/usr/bin/companion --reload", "--dry-run",
                                    "MAXSEGMENTSQL=70000", "--password-stdin", "Database=a=b"});
    EXPECT_EQ(set.kind, TCliCommand::Kind::Set);
    EXPECT_EQ(set.iniFile, "Setup.ini");
    EXPECT_TRUE(set.json);
    EXPECT_TRUE(set.dryRun);
    EXPECT_TRUE(set.passwordFromStdin);
    // The command line arrives as one argument and stays one string; its space does not split it.
    EXPECT_EQ(set.restartCommand, "/usr/bin/companion --reload");
    // Database stands before MaxSegment although the arguments give them the other way round, so
    // the expectation does not follow the order of the command line.
    EXPECT_EQ(set.values, (TCliValues{{TField::Host, "db.firma.cz"},
                                      {TField::User, ""},
                                      {TField::Database, "a=b"},
                                      {TField::MaxSegment, "70000"}}));

    const TCliCommand show = Parsed({"show", "--ini=/opt/dbsetup/dbsetup.ini"});
    EXPECT_EQ(show.kind, TCliCommand::Kind::Show);
    EXPECT_EQ(show.iniFile, "/opt/dbsetup/dbsetup.ini");
    EXPECT_FALSE(show.json);

    // The companion's command line goes to the dialog's rules in the code page.
    EXPECT_EQ(Parsed({"set", "--restart", "/opt/účetnictví/companion"}).restartCommand,
              "/opt/účetnictví/companion"_cp1250);
    // Help wins over anything else, and the version over anything but help.
    EXPECT_EQ(Parsed({"set", "--help", "Nonsense=1"}).kind, TCliCommand::Kind::Help);
    EXPECT_EQ(Parsed({"-h"}).kind, TCliCommand::Kind::Help);
    // The version comes first here and help still wins, so rank decides and not position.
    EXPECT_EQ(Parsed({"--version", "--help"}).kind, TCliCommand::Kind::Help);
    EXPECT_EQ(Parsed({"show", "--version", "Nonsense=1"}).kind, TCliCommand::Kind::Version);
    EXPECT_EQ(Parsed({"-V"}).kind, TCliCommand::Kind::Version);
}

TEST(CliArguments, WhatMakesNoCommandIsSaidWithoutRunningAnything)
{
    // Near neighbours get different messages: "--ini" at the end lacks a value, while "--ini=" has
    // an empty one. A restart command of spaces counts as none, and "HOST=b" repeats "Host=a"
    // because case is ignored, with the key named in its usual spelling.
    const struct
    {
        Arguments arguments;
        const char* says;
    } rows[] = {
        {{}, "Chybí příkaz \"show\" nebo \"set\"."},
        {{"--json"}, "Chybí příkaz \"show\" nebo \"set\"."},
        {{"get"}, "Neznámý příkaz \"get\": použijte \"show\" nebo \"set\"."},
        {{"set", "--force"}, "Neznámá volba \"--force\"."},
        {{"set", "--json=yes"}, "Volba \"--json\" se zadává bez hodnoty."},
        {{"--version=1"}, "Volba \"--version\" se zadává bez hodnoty."},
        {{"set", "--ini"}, "Volba \"--ini\" potřebuje hodnotu."},
        {{"set", "--ini="}, "Volba \"--ini\" potřebuje jméno souboru."},
        {{"set", "--ini", "a", "--ini", "b"}, "Volba \"--ini\" je zadána dvakrát."},
        {{"set", "--restart", "  "},
         "Volba \"--restart\" potřebuje příkazový řádek programu, který se má spustit."},
        {{"set", "--restart", "/opt/漢字/companion"},
         "Příkazový řádek volby \"--restart\" obsahuje znaky, se kterými program neumí "
         "pracovat."},
        {{"set", "Host"}, "\"Host\" není volba ani přiřazení Klíč=Hodnota."},
        {{"set", "Port=5432"},
         "Neznámý klíč \"Port\": nastavit lze \"Host\", \"User\", \"Database\", "
         "\"MaxSegmentSQL\" a \"MinZip\"."},
        {{"set", "Host=a", "HOST=b"}, "Klíč \"Host\" je zadán dvakrát."},
        {{"show", "--dry-run"}, "Volba \"--dry-run\" patří jen k příkazu \"set\"."},
        {{"show", "--restart", "x"}, "Volba \"--restart\" patří jen k příkazu \"set\"."},
        {{"show", "Host=a"}, "Příkaz \"show\" nic nenastavuje: \"Host=a\"."},
    };
    for (const auto& row : rows) {
        // Every row fails at the same source line, so the trace is what tells which arguments were
        // at fault.
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(Refusal(row.arguments), row.says);
    }
}

// Anything on a command line can be read by every user of the computer and stays in the shell's
// history: the password is never taken from it, by whatever name.
TEST(CliArguments, ThePasswordIsNeverTakenFromTheCommandLine)
{
    for (const char* assignment : {"Password=tajne", "password=", "Heslo=tajne", "PASSW=x"}) {
        SCOPED_TRACE(assignment);
        // "Host=a" is valid, so the refusal can only come from the assignment after it. Comparing
        // the whole message also proves that the password typed is not echoed back.
        EXPECT_EQ(Refusal({"set", "Host=a", assignment}),
                  "Heslo se na příkazovém řádku nezadává: pošlete je na standardní vstup a "
                  "zadejte volbu \"--password-stdin\".");
    }
}

} // namespace
