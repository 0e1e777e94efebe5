/*
 * Holds the wording of dbsetup-cli's own output, in Czech but for the version line and the detail
 * of an unexpected error. Help, Version and HelpHint return finished text with its line break,
 * ready to print; the Czech sentences after them have none, as CliOutput::Message adds it to a
 * message. Paths and command lines are put into the sentences unchanged, so masking or escaping
 * them is left to the printing side.
 */
#include "CliTexts.h"

namespace CliTexts {

std::string Help()
{
    // The JSON keys and exit codes listed here repeat CliOutput::ShowJson, CliOutput::SaveJson and
    // TCliExitCode, so a change there needs one here. Where a piece ends without \n, the printed
    // line runs on into the next piece.
    return "Nastavení databáze z příkazového řádku.\n"
           "\n"
           "Použití:\n"
           "  dbsetup-cli [--ini SOUBOR] show [--json]\n"
           "  dbsetup-cli [--ini SOUBOR] set [--json] [--dry-run] [--password-stdin]\n"
           "              [--restart \"PŘÍKAZOVÝ ŘÁDEK\"] Klíč=Hodnota...\n"
           "\n"
           "  show              vypíše soubory nastavení a hodnoty (heslo nikdy, jen zda je "
           "zadáno)\n"
           "  set               zapíše zadané hodnoty; ostatní zůstanou, jak jsou v souborech\n"
           "\n"
           "Klíče: Host, User, Database, MaxSegmentSQL, MinZip (velikosti 65536 až 16777216,\n"
           "jen když je v souboru programu zapnut klíč Bin).\n"
           "\n"
           "  --ini SOUBOR      soubor programu (jinak dbsetup.ini ve složce dbsetup-cli)\n"
           "  --json            výstup v JSON\n"
           "  --dry-run         vše zkontroluje a vypíše, co by se změnilo; nic nezapíše\n"
           "  --password-stdin  heslo je první řádek standardního vstupu\n"
           "  --restart ŘÁDEK   po změně spustí program tímto příkazovým řádkem, jako to dělá\n"
           "                    dialog Nastavení databáze\n"
           "  -h, --help        vypíše tuto nápovědu\n"
           "  -V, --version     vypíše verzi programu\n"
           "\n"
           "Klíče výstupu --json:\n"
           "  show   programIni, databaseIni, section, passwordFile, host, user, database,\n"
           "         passwordSet, limitsEnabled, maxSegmentSQL, minZip (bez klíče Bin null),\n"
           "         refusedFiles (soubory, které se nepodařilo načíst)\n"
           "  set    result (\"changed\" nebo \"unchanged\"), dryRun, changedFields,\n"
           "         writtenFiles, companionStarted\n"
           "\n"
           "Návratové kódy: 0 hotovo (změněno i beze změny), 1 neočekávaná chyba, 2 chybné "
           "použití,\n"
           "3 odmítnutá hodnota, 4 odmítnutý soubor, 5 soubory zapisuje jiný program,\n"
           "6 zápis selhal (soubory byly vráceny).\n";
}

std::string Version()
{
    // DBSETUP_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "dbsetup-cli " DBSETUP_VERSION "\n";
}

std::string HelpHint()
{
    // CliRun::Main appends this to a message that already ends its line, so the hint stands on a
    // line of its own.
    return "Nápověda: dbsetup-cli --help\n";
}

std::string NoPasswordGiven()
{
    // Told when the input ends before its first byte. An empty first line is not this case: it
    // counts as an empty password.
    return "Na standardním vstupu není heslo (volba \"--password-stdin\" čte jeho první řádek).";
}

std::string PasswordTooLong()
{
    // ReadLine hands over one byte more than the limit, which is how the caller notices: with
    // 16777216 bytes allowed, a line of 16777217 or more ends here.
    return "Heslo na standardním vstupu je delší, než soubor s heslem pojme.";
}

std::string IncompletePassword(const std::string& path)
{
    // Stops a set, in a dry run too, unless a new password was given, which replaces the partly
    // read one.
    return "Soubor s heslem \"" + path +
           "\" se nepodařilo načíst celý (chyba 100). Uložení by do něj zapsalo jen načtenou část "
           "hesla, a proto se nic neuloží. Zadejte heslo volbou \"--password-stdin\".";
}

std::string IncompletePasswordKept(const std::string& path)
{
    // Only a warning: show goes on to print the settings, and this message alone does not change
    // its exit code.
    return "Soubor s heslem \"" + path +
           "\" se nepodařilo načíst celý (chyba 100). Při nastavení zadejte heslo volbou "
           "\"--password-stdin\".";
}

std::string IniPathUnusable(const std::string& path)
{
    // The full path is what gets tested, so even a plain file name can fail because of the current
    // folder's name, while the message quotes the path as typed.
    return "Cesta \"" + path +
           "\" obsahuje znaky, se kterými program neumí pracovat, a program by podle ní nenašel "
           "své soubory nastavení. Přesuňte soubor do složky s jiným názvem.";
}

std::string FilesPutBack(bool later)
{
    if (later)
        return "Soubory zapsané před chybou se teď nepodařilo vrátit; do stavu před uložením se "
               "vrátí při příštím spuštění programu dbsetup nebo dbsetup-cli.";
    return "Všechny soubory jsou, jak byly před uložením.";
}

std::string CompanionNotStarted(const std::string& commandLine)
{
    // Told after the save has succeeded, so the run still ends with Done.
    return "Program se nepodařilo spustit příkazem \"" + commandLine + "\".";
}

std::string UnexpectedErrorDetail(const std::string& detail)
{
    return "dbsetup-cli: stopped by an unexpected error (" + detail + ")\n";
}

} // namespace CliTexts
