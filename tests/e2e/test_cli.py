"""End-to-end tests of the built dbsetup-cli: run from a program folder of its own, beside the
dialog, on real files. Show in text and JSON; set, changed and then unchanged (the files' bytes,
time stamps and identities checked); a dry run; the password from standard input; the companion
started only after a change; what the dialog's OK refuses, refused here with the documented
exit code and every file as it was; and the help and version, which the man page is made from.

    DBSETUP=<dbsetup> DBSETUP_CLI=<dbsetup-cli> DBSETUP_COMPANION=<companion> \
        DBSETUP_VERSION=<version> python3 test_cli.py

Needs no display."""

import json
import os
import re
import socket
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import TIMEOUT, cp1250, encode_password, ini, write_files
from program_cases import COMPUTER_KEY, FULL_SETTINGS, STORED_KEY, LinuxTarget, ProgramFixture

NOBODY = 65534
README = Path(__file__).resolve().parents[2] / "README.md"
PROGRAMS = ("dbsetup", "dbsetup-cli")

# Every key already as a save writes it: a save of the same values leaves each file alone.
SETTLED = {
    "dbsetup.ini": ini("[Ini]", "Adresa=DB.ini", "Passw=DB.dat", "Sekce=Databáze", "Bin=1",
                       f"{COMPUTER_KEY}=0"),
    "DB.ini": ini("[Databáze]", "Host=old-host", "User=old-user", "Database=old",
                  "MaxSegmentSQL=100000", "MinZip=200000"),
    "DB.dat": encode_password(STORED_KEY, b"old-secret"),
}


class CliTarget(LinuxTarget):
    """dbsetup-cli beside the dialog, with a state folder of its own for the save journals; no
    display."""

    def __init__(self):
        self._state = None

    def __enter__(self):
        self._state = tempfile.TemporaryDirectory(prefix="dbsetup-e2e-state-")
        return self

    def __exit__(self, *exception):
        self._state.cleanup()

    def environment(self):
        environment = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                           XDG_STATE_HOME=self._state.name)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            environment.pop(name, None)
        return environment


class CliFixture(ProgramFixture):
    @staticmethod
    def make_target():
        return CliTarget()

    def setUp(self):
        super().setUp()
        self.cli_program = self.folder / "dbsetup-cli"
        shutil.copy2(os.environ["DBSETUP_CLI"], self.cli_program)

    def cli(self, *arguments, stdin=b"", cwd=None, preexec_fn=None):
        """Runs dbsetup-cli to its end; its output as text, which must be UTF-8."""
        result = subprocess.run([str(self.cli_program), *map(str, arguments)], input=stdin,
                                capture_output=True, cwd=cwd or self.root,
                                env=self.target.environment(), timeout=TIMEOUT,
                                preexec_fn=preexec_fn)
        result.stdout = result.stdout.decode("utf-8")
        result.stderr = result.stderr.decode("utf-8")
        return result

    def files(self):
        """The settings files with their bytes."""
        return {path.name: path.read_bytes() for path in sorted(self.folder.iterdir())
                if path.name not in PROGRAMS}

    def state(self):
        """Every entry of the program folder as the system sees it: bytes, time stamp, identity
        and mode; what a run that writes nothing leaves exactly as it was."""
        state = {}
        for path in sorted(self.folder.iterdir()):
            info = path.lstat()
            content = path.read_bytes() if path.is_file() and not path.is_symlink() else None
            state[path.name] = (content, info.st_mtime_ns, info.st_ino, info.st_mode)
        return state

    def assert_files(self, expected):
        self.assertEqual(self.files(), expected)

    def path(self, name):
        return str(self.folder / name)


class CliTest(CliFixture, unittest.TestCase):

    def test_show_names_the_files_and_values_but_never_the_password(self):
        write_files(self.folder, FULL_SETTINGS)
        before = self.state()
        shown = self.cli("show")
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        self.assertEqual(shown.stdout, "".join(f"{label:18}{value}\n" for label, value in [
            ("Soubor programu:", self.path("dbsetup.ini")),
            ("Soubor databáze:", self.path("DB.ini")),
            ("Sekce:", "Účetnictví"),
            ("Soubor s heslem:", self.path("DB.dat")),
            ("Host:", "old-host"), ("User:", "old-user"), ("Database:", "old"),
            ("Heslo:", "zadáno"), ("MaxSegmentSQL:", "100000"), ("MinZip:", "200000")]))

        shown = self.cli("show", "--json")
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        self.assertEqual(json.loads(shown.stdout), {
            "programIni": self.path("dbsetup.ini"), "databaseIni": self.path("DB.ini"),
            "section": "Účetnictví", "passwordFile": self.path("DB.dat"), "host": "old-host",
            "user": "old-user", "database": "old", "passwordSet": True, "limitsEnabled": True,
            "maxSegmentSQL": 100000, "minZip": 200000, "refusedFiles": []})
        self.assertNotIn("old-secret", shown.stdout)
        self.assertEqual(self.state(), before)

        # With the limits off they are not shown; with no files, the defaults.
        write_files(self.folder, {"dbsetup.ini": ini("[Ini]", "Bin=0")})
        (self.folder / "DB.ini").unlink()
        (self.folder / "DB.dat").unlink()
        shown = json.loads(self.cli("show", "--json").stdout)
        self.assertEqual((shown["limitsEnabled"], shown["maxSegmentSQL"], shown["minZip"],
                          shown["passwordSet"], shown["host"]), (False, None, None, False, ""))
        self.assertIn("MinZip:           nepoužívá se (klíč Bin)\n", self.cli("show").stdout)

    def test_set_changes_what_is_asked_and_a_second_run_writes_nothing(self):
        write_files(self.folder, FULL_SETTINGS)
        password_file = (self.folder / "DB.dat").stat()
        first = self.cli("set", "--json", "Host=db.firma.cz", "User=účetní", "Database=firma",
                         "MaxSegmentSQL=300000", "MinZip=400000")
        self.assertEqual((first.returncode, first.stderr), (0, ""))
        self.assertEqual(json.loads(first.stdout), {
            "result": "changed", "dryRun": False,
            "changedFields": ["Host", "User", "Database", "MaxSegmentSQL", "MinZip"],
            "writtenFiles": [self.path("dbsetup.ini"), self.path("DB.ini")],
            "companionStarted": False})
        # As the dialog's OK writes the same values: each value in place, every other byte kept.
        self.assert_files({
            "DB.dat": FULL_SETTINGS["DB.dat"],
            "DB.ini": ini("; companion database", "[Účetnictví]", "Host=db.firma.cz",
                          "User=účetní", "Database=firma", "MaxSegmentSQL=300000",
                          "MinZip=400000", "", "[Databáze]", "Host=untouched"),
            "dbsetup.ini": ini("; where the database settings live", "[Ini]", "Adresa=DB.ini",
                               "Passw=DB.dat", "Sekce=Účetnictví", "Bin=1", f"{COMPUTER_KEY}=0"),
        })
        self.assertEqual((self.folder / "DB.dat").stat().st_mtime_ns, password_file.st_mtime_ns)

        before = self.state()
        for output in ("--json", None):
            second = self.cli("set", *filter(None, [output]), "Host=db.firma.cz", "User=účetní",
                              "Database=firma", "MaxSegmentSQL=300000", "MinZip=400000")
            self.assertEqual((second.returncode, second.stderr), (0, ""))
            if output:
                self.assertEqual(json.loads(second.stdout)["result"], "unchanged")
                self.assertEqual(json.loads(second.stdout)["writtenFiles"], [])
            else:
                self.assertEqual(second.stdout, "Beze změny (unchanged): soubory už obsahují "
                                                "zadané hodnoty.\n")
            self.assertEqual(self.state(), before)

        # A subset: the rest keeps what the files hold.
        third = self.cli("set", "User=novak")
        self.assertEqual(third.stdout, f"Změněno (changed): User\n"
                                       f"Zapsáno do:       {self.path('DB.ini')}\n")
        self.assertIn(b"\r\nUser=novak\r\nDatabase=firma\r\n", self.files()["DB.ini"])

    def test_dry_run_checks_and_tells_without_writing(self):
        write_files(self.folder, SETTLED)
        before = self.state()
        dry = self.cli("set", "--dry-run", "--json", "Host=new-host", "MinZip=200000")
        self.assertEqual((dry.returncode, dry.stderr), (0, ""))
        self.assertEqual(json.loads(dry.stdout), {
            "result": "changed", "dryRun": True, "changedFields": ["Host"],
            "writtenFiles": [self.path("DB.ini")], "companionStarted": False})
        text = self.cli("set", "--dry-run", "Host=new-host")
        self.assertEqual(text.stdout, "Zkouška nanečisto (dry run): nic nebylo zapsáno.\n"
                                      "Změnilo by se (changed): Host\n"
                                      f"Zapsalo by se do: {self.path('DB.ini')}\n")
        # The same checks as a save: a refused one is refused in the dry run too.
        self.assertEqual(self.cli("set", "--dry-run", "Database=").returncode, 3)
        self.assertEqual(self.state(), before)

        done = json.loads(self.cli("set", "--json", "Host=new-host").stdout)
        self.assertEqual(done, dict(json.loads(dry.stdout), dryRun=False))

    def test_password_comes_from_standard_input_only(self):
        write_files(self.folder, SETTLED)
        result = self.cli("set", "--json", "--password-stdin",
                          stdin="nové heslo\r\nnext line\n".encode())
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(json.loads(result.stdout)["changedFields"], ["Password"])
        self.assertEqual(json.loads(result.stdout)["writtenFiles"], [self.path("DB.dat")])
        self.assert_files(dict(SETTLED, **{
            "DB.dat": encode_password(STORED_KEY, cp1250("nové heslo"))}))
        self.assertEqual(json.loads(self.cli("set", "--json", "--password-stdin",
                                             stdin=b"nov\xc3\xa9 heslo").stdout)["result"],
                         "unchanged")
        # An empty line is an empty password; no line at all is no password.
        self.assertEqual(self.cli("set", "--password-stdin", stdin=b"\n").returncode, 0)
        self.assertEqual(self.files()["DB.dat"], encode_password(STORED_KEY, b""))
        before = self.state()
        none = self.cli("set", "--password-stdin", stdin=b"")
        self.assertEqual(none.returncode, 2)
        self.assertEqual(none.stderr, "Chyba: Na standardním vstupu není heslo (volba "
                                      "\"--password-stdin\" čte jeho první řádek).\n")
        self.assertEqual(self.state(), before)

    def test_the_companion_is_started_only_after_a_change(self):
        write_files(self.folder, SETTLED)
        command = self.restart_command("--reload", '"dvě slova"')
        unchanged = self.cli("set", "--restart", command, "Host=old-host")
        self.assertEqual(unchanged.returncode, 0)
        self.assert_companion_not_started()

        changed = self.cli("set", "--json", "--restart", command, "Host=new-host")
        self.assertEqual((changed.returncode, changed.stderr), (0, ""))
        self.assertTrue(json.loads(changed.stdout)["companionStarted"])
        self.assert_companion_started("--reload", "dvě slova")
        *_, session_leader = self.companion_record()[:4]
        self.assertEqual(session_leader, "1")

        # A companion that cannot be started is said; the settings are saved all the same.
        missing = self.cli("set", "--restart", str(self.root / "missing"), "Host=third-host")
        self.assertEqual(missing.returncode, 0)
        self.assertEqual(missing.stderr,
                         "Varování: Program se nepodařilo spustit příkazem "
                         f"\"{self.root / 'missing'}\".\n")
        self.assertIn(b"Host=third-host", self.files()["DB.ini"])

    def test_another_program_ini_file_and_its_folder(self):
        """A dialog renamed to Setup keeps its settings in Setup.ini: --ini names it, relative to
        the current folder, and the files it names lie beside it."""
        write_files(self.folder, {"Setup.ini": SETTLED["dbsetup.ini"], "DB.ini": SETTLED["DB.ini"],
                                  "DB.dat": SETTLED["DB.dat"]})
        elsewhere = self.root / "elsewhere"
        elsewhere.mkdir()
        result = self.cli("--ini", "../program/Setup.ini", "set", "Host=new-host", cwd=elsewhere)
        self.assertEqual((result.returncode, result.stderr), (0, ""), result.stdout)
        self.assertEqual(self.files(), {
            "Setup.ini": SETTLED["dbsetup.ini"], "DB.dat": SETTLED["DB.dat"],
            "DB.ini": SETTLED["DB.ini"].replace(b"old-host", b"new-host")})
        self.assertEqual(os.listdir(elsewhere), [])

    def test_the_refusals_of_the_dialogs_ok(self):
        """Each row: the files, the arguments, the exit code and what standard error says. Nothing
        is written, nothing printed on standard output, and the companion is not started."""
        not_saved = "Chyba: Provedené změny nelze uložit, nic nebylo zapsáno. "
        db_ini = self.path("DB.ini")
        program_ini_path = self.path("dbsetup.ini")

        def files(**changes):
            return lambda: write_files(self.folder, dict(SETTLED, **changes))

        def program_ini(*lines):
            return files(**{"dbsetup.ini": ini("[Ini]", *lines)})

        def read_only_database_ini():
            files()()
            (self.folder / "DB.ini").chmod(0o444)

        def fifo_database_ini():
            files()()
            (self.folder / "DB.ini").unlink()
            os.mkfifo(self.folder / "DB.ini")

        def file_size_limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

        # The field rules come first, as in the dialog: where a file cannot be read its values
        # are empty, so the rows of the files give a name.
        named = ["Host=new", "Database=firma"]
        rows = [
            # Values: 3.
            ("a blank name", files(), ["Database=   "], 3,
             "Chyba: Nebyl zadán název databáze...\n"),
            ("a character the code page cannot hold", files(), ["Host=漢字"], 3,
             "Chyba: Pole \"Host\" obsahuje znaky, které nelze uložit. "
             "Odstraňte je nebo je nahraďte jinými.\n"),
            ("a line break", files(), ["User=a\nb"], 3,
             "Chyba: Pole \"User\" obsahuje znaky, které nelze uložit. "),
            ("a value longer than the profile functions read back", files(),
             ["Host=" + "x" * 2048], 3,
             "Chyba: Pole \"Host\" je příliš dlouhé: uložit lze nejvýše 2047 znaků.\n"),
            ("a limit out of range", files(), ["MaxSegmentSQL=65535"], 3,
             "Chyba: Hodnota \"65535\" klíče \"MaxSegmentSQL\" leží mimo rozsah 65536 až "
             "16777216.\n"),
            ("a limit that is no number", files(), ["MinZip=128k"], 3,
             "Chyba: Hodnota \"128k\" klíče \"MinZip\" není celé číslo: zadejte jen číslice.\n"),
            ("a limit while they are off", program_ini("Bin=0"), ["MinZip=131072"], 3,
             "Chyba: Klíč \"MinZip\" nelze nastavit: velikosti jsou v souboru "
             f"\"{program_ini_path}\" vypnuté (klíč \"Bin\"), a hodnota by se tedy nikam "
             "nezapsala. Zapněte je řádkem \"Bin=1\" v sekci \"Ini\" tohoto souboru.\n"),
            # Files: 4.
            ("the password file is the database INI file", program_ini("Passw=DB.ini"), named, 4,
             f"{not_saved}Klíče \"Adresa\" a \"Passw\" v souboru \"{program_ini_path}\" "
             f"vedou na jeden a tentýž soubor \"{db_ini}\". Opravte jeden z nich.\n"),
            ("the password file is the dialog", program_ini("Passw=dbsetup"), named, 4,
             f"{not_saved}Klíč \"Passw\" v souboru \"{program_ini_path}\" "
             f"vede na program \"{self.path('dbsetup')}\". Opravte tento klíč.\n"),
            ("the database INI file is dbsetup-cli", program_ini("Adresa=dbsetup-cli"), named, 4,
             f"{not_saved}Klíč \"Adresa\" v souboru \"{program_ini_path}\" "
             f"vede na program \"{self.path('dbsetup-cli')}\". Opravte tento klíč.\n"),
            ("a section name a read never finds again", program_ini("Sekce=a]b"), named, 4,
             f"{not_saved}Sekci \"a]b\" nelze zapsat do souboru \"{db_ini}\" tak, aby ji "
             f"bylo možné znovu načíst. Opravte klíč \"Sekce\" v souboru \"{program_ini_path}\"."
             "\n"),
            ("a file refused at start", program_ini("Adresa=/dev/zero"), named, 4,
             f"{not_saved}Soubor \"/dev/zero\" se při spuštění programu nepodařilo načíst, a "
             "proto se do něj nic nezapíše.\n"),
            ("a FIFO where the database INI file should be", fifo_database_ini, named, 4,
             "se při spuštění programu nepodařilo načíst"),
            ("its folder missing", program_ini("Adresa=missing/DB.ini"), named, 4,
             f"{not_saved}Složka pro soubor \"missing/DB.ini\" neexistuje. Vytvořte ji, nebo "
             f"opravte cestu v klíči \"Adresa\" v souboru \"{program_ini_path}\".\n"),
            ("a read-only file", read_only_database_ini, named, 4,
             f"{not_saved}Soubor \"{db_ini}\" je určen jen pro čtení. Chcete-li změny uložit, "
             "povolte v jeho vlastnostech zápis.\n"),
            ("past the file size limit", files(), named, 4,
             "\" by po uložení byl větší, než smí program podle nastavení systému zapsat.\n",
             file_size_limit),
            # Usage: 2.
            ("a password on the command line", files(), ["Password=x"], 2,
             "Chyba: Heslo se na příkazovém řádku nezadává"),
            ("an unknown key", files(), ["Port=1"], 2, "Chyba: Neznámý klíč \"Port\""),
        ]
        # With --json, a refusal is a JSON object on a line of its own, named by a stable code;
        # arguments that make no command are said for people, --json or not.
        json_codes = {
            "a blank name": "name-blank",
            "a character the code page cannot hold": "value-unstorable",
            "a line break": "value-unstorable",
            "a value longer than the profile functions read back": "value-too-long",
            "a limit out of range": "limit-out-of-range",
            "a limit that is no number": "limit-not-a-number",
            "a limit while they are off": "limits-off",
            "the password file is the database INI file": "files-aliased",
            "the password file is the dialog": "files-aliased",
            "the database INI file is dbsetup-cli": "files-aliased",
            "a section name a read never finds again": "section-name-refused",
            "a file refused at start": "file-not-read-at-start",
            "a FIFO where the database INI file should be": "file-not-read-at-start",
            "its folder missing": "file-missing-folder",
            "a read-only file": "file-read-only",
            "past the file size limit": "file-size-limit",
        }
        for name, prepare, arguments, code, says, *limit in rows:
            limit = limit[0] if limit else None
            with self.subTest(name):
                for entry in self.folder.iterdir():
                    if entry.name not in PROGRAMS:
                        entry.unlink()
                prepare()
                before = self.state()
                result = self.cli("set", "--restart", self.restart_command(), *arguments,
                                  preexec_fn=limit)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(says, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(self.state(), before)
                self.assert_companion_not_started()
                # The dry run refuses it the same way.
                dry = self.cli("set", "--dry-run", "--json", *arguments, preexec_fn=limit)
                self.assertEqual((dry.returncode, dry.stdout), (code, ""))
                if name in json_codes:
                    said = [json.loads(line) for line in dry.stderr.splitlines()]
                    self.assertEqual([(line["kind"], line["code"]) for line in said],
                                     [("error", json_codes[name])])
                    self.assertIn(says.removeprefix("Chyba: ").rstrip("\n"), said[0]["message"])
                else:
                    self.assertIn(says, dry.stderr)

    def test_show_tells_a_file_it_could_not_read(self):
        write_files(self.folder, {"dbsetup.ini": ini("[Ini]", "Adresa=/dev/zero")})
        shown = self.cli("show", "--json")
        self.assertEqual(shown.returncode, 4)
        self.assertEqual(json.loads(shown.stdout)["refusedFiles"], ["/dev/zero"])
        said = json.loads(shown.stderr)
        self.assertEqual((said["kind"], said["code"]), ("error", "file-not-read"))
        self.assertIn("Soubor \"/dev/zero\" nelze načíst... Nejde o obyčejný soubor.",
                      said["message"])
        self.assertIn("Chyba: Soubor \"/dev/zero\" nelze načíst... Nejde o obyčejný soubor.",
                      self.cli("show").stderr)

    def test_a_save_that_holds_the_lock_keeps_it(self):
        """Another save of the same files holds the lock for longer than a save waits: its lock
        file names a process of this computer that runs (this test)."""
        write_files(self.folder, SETTLED)
        computer = socket.gethostname().split(".")[0][:15].upper()
        with open(os.path.join(self.folder, ".dbsetup.lock"), "w", encoding="utf-8") as lock:
            lock.write(f"dbsetup save lock\nuser=jana\ncomputer={computer}\n"
                       f"process={os.getpid()} 0\nsince=1766000000\nbeat={0:020d}\n")
        before = self.state()
        result = self.cli("set", "--restart", self.restart_command(), "Host=new-host")
        self.assertEqual(result.returncode, 5)
        self.assertRegex(result.stderr, r"^Chyba: Provedené změny se nepodařilo zapsat\.\.\. "
                                         r'Soubory nastavení právě ukládá uživatel "jana" '
                                         f'na počítači "{computer}" '
                                         r"\(\d+\. \d+\. 2025 v \d+:\d\d\)\. "
                                         r"Počkejte, až uložení dokončí, a zkuste to prosím "
                                         r"znovu\.\n$")
        self.assertEqual(self.state(), before)
        self.assert_companion_not_started()

    def test_an_ordinary_user_is_told_who_may_change_the_files(self):
        if os.geteuid() != 0:
            self.skipTest("the files are set up as root and changed as another user")
        write_files(self.folder, SETTLED)
        for folder in (self.root, self.folder):
            os.chmod(folder, 0o755)
        before = self.state()

        def as_nobody():
            os.setgroups([])
            os.setgid(NOBODY)
            os.setuid(NOBODY)
        shown = self.cli("show", preexec_fn=as_nobody)
        self.assertEqual(shown.returncode, 0)
        self.assertIn("Chyba: Nemáte oprávnění měnit tyto soubory nastavení, a proto program "
                      f"změny neuloží: \"{self.path('dbsetup.ini')}\", ", shown.stderr)
        self.assertIn(". Smí je měnit: uživatel \"root\".\n", shown.stderr)
        self.assertNotIn("právy správce", shown.stderr)
        result = self.cli("set", "Host=new-host", preexec_fn=as_nobody)
        self.assertEqual(result.returncode, 4)
        self.assertIn(f"Nemáte oprávnění měnit soubor \"{self.path('dbsetup.ini')}\". "
                      "Smí jej měnit: uživatel \"root\".\n", result.stderr)
        self.assertEqual(self.state(), before)

    def test_version_and_help_read_and_write_nothing(self):
        write_files(self.folder, SETTLED)
        before = self.state()
        for option in ("--version", "-V"):
            shown = self.cli(option)
            self.assertEqual((shown.returncode, shown.stdout, shown.stderr),
                             (0, f"dbsetup-cli {os.environ['DBSETUP_VERSION']}\n", ""))
        shown = self.cli("--help")
        self.assertEqual((shown.returncode, shown.stderr), (0, ""))
        self.assertTrue(shown.stdout.startswith("Nastavení databáze z příkazového řádku.\n"))
        self.assertEqual(self.state(), before)

    def test_the_help_names_every_option_exit_code_and_json_key(self):
        """The help is the man page's one source: what the README shows of dbsetup-cli, and every
        key its JSON output has, must be in it."""
        help_text = self.cli("--help").stdout
        readme = README.read_text(encoding="utf-8")
        start = readme.index("\n## dbsetup-cli")
        readme = readme[start:readme.index("\n## ", start + 1)]

        options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", readme))
        self.assertTrue(options)
        self.assertFalse({option for option in options
                          if not re.search(rf"(?<![\w-]){option}(?![\w-])", help_text)})

        codes = help_text[help_text.index("Návratové kódy:"):]
        rows = re.findall(r"^\| (\d+) \|", readme[readme.index("| Exit code |"):], re.M)
        self.assertEqual(sorted(re.findall(r"(?<![\w,])(\d) \w", codes)), rows)

        keys_text = readme[readme.index("stable English keys:"):]
        readme_keys = set(re.findall(r"`([a-z]\w*)`", keys_text[:keys_text.index("\n- ")]))
        readme_keys = (readme_keys | set(re.findall(r'"(\w+)":', readme))) - {"null"}
        write_files(self.folder, SETTLED)
        printed = {**json.loads(self.cli("show", "--json").stdout),
                   **json.loads(self.cli("set", "--json", "--dry-run", "Host=h").stdout)}
        help_keys = set(re.findall(r"\w+", help_text[help_text.index("Klíče výstupu --json:"):]))
        self.assertFalse(set(printed) - readme_keys, "printed, not in the README")
        self.assertFalse(readme_keys - help_keys, "in the README, not in the help")

    def test_links_no_qt(self):
        if shutil.which("readelf") is None:
            self.skipTest("readelf is missing")
        dynamic = subprocess.run(["readelf", "-d", str(self.cli_program)], capture_output=True,
                                 text=True, check=True, timeout=TIMEOUT).stdout
        needed = [line for line in dynamic.splitlines() if "(NEEDED)" in line]
        self.assertTrue(needed)
        self.assertFalse([line for line in needed if "Qt" in line], needed)


if __name__ == "__main__":
    unittest.main(verbosity=2)
