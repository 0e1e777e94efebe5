"""dbsetup-cli.exe under Wine as a script on Windows runs it: from cmd.exe, whose %ERRORLEVEL%
gives the exit codes checked here, in a Czech Wine prefix (ANSI code page 1250). The cases that
matter on Windows: show in text and JSON; set, changed and then unchanged; a dry run; the password
from standard input; a refused value (3); refused files (4), among them a file another program
holds open; the save lock of another computer's save (5); files that a user without an
administrator's rights may not change (4, and no prompt for the rights); and the README's cmd
line for deployment. Then saves killed at random moments during their writes: after the next
start the three files are all old or all new. And a second Wine prefix, standing for another
computer with the same name, saving into the same folder: a save waits for its living holder of
the lock, and takes over the lock of a killed one.

    DBSETUP_CLI=<dbsetup-cli.exe> DBSETUP_COMPANION=<companion.exe> \\
    DBSETUP_FILE_HOLDER=<dbsetup_file_holder.exe> DBSETUP_LIMITED_START=<dbsetup_limited_start.exe> \\
    python3 test_cli_wine.py

Needs no display. Exits with 77 (skipped) when Wine is missing; the case of an ordinary user
needs root, to set up root's folder and to become another user."""

import contextlib
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import (TIMEOUT, cp1250, decode_password, encode_password, ini, skip_without,
                         write_files)
from program_cases import COMPUTER_KEY, FULL_SETTINGS, STORED_KEY
from test_wine_rights import NobodyWineTarget
from wine_support import HeldFile, WineTarget, missing_wine_tools

CLI = "dbsetup-cli.exe"
LOCK_FILE = ".dbsetup.lock"

# Every key already as a save writes it: a save of the same values leaves each file alone.
SETTLED = {
    "dbsetup.ini": ini("[Ini]", "Adresa=DB.ini", "Passw=DB.dat", "Sekce=Databáze", "Bin=1",
                       f"{COMPUTER_KEY}=0"),
    "DB.ini": ini("[Databáze]", "Host=old-host", "User=old-user", "Database=old",
                  "MaxSegmentSQL=100000", "MinZip=200000"),
    "DB.dat": encode_password(STORED_KEY, b"old-secret"),
}

# The README's lines for a deployment from cmd.exe, word for word.
README_CMD_LINES = (
    r'"C:\Program Files\Firma\dbsetup-cli.exe" set Host=db.firma.cz --restart '
    r'"\"C:\Program Files\Firma\companion.exe\" /reload"',
    r"if errorlevel 1 exit /b %errorlevel%",
)


class NoDisplay:
    """What a console program needs in place of the virtual display: the environment, with a
    state folder of its own."""

    name = None

    def __enter__(self):
        self._state = tempfile.TemporaryDirectory(prefix="dbsetup-e2e-state-")
        return self

    def __exit__(self, *exception):
        self._state.cleanup()

    def environment(self):
        environment = dict(os.environ, XDG_STATE_HOME=self._state.name)
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            environment.pop(name, None)
        return environment


class CliWineTarget(WineTarget):
    def make_virtual_display(self):
        return NoDisplay()


class NobodyCliWineTarget(NobodyWineTarget, CliWineTarget):
    pass


class CmdResult:
    def __init__(self, errorlevel, returncode, stdout, stderr):
        self.errorlevel = errorlevel  # %ERRORLEVEL% after the command; None when cmd ended first
        self.returncode = returncode  # cmd.exe's own exit code
        self.stdout = stdout
        self.stderr = stderr


class CliWineFixture:
    """Each test: a program folder on the prefix's C: drive (or where folder() says) holding
    dbsetup-cli.exe, and the commands run in cmd.exe."""

    maxDiff = None
    target = None

    def setUp(self):
        self.root = self.target.make_root()
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.folder = self.root / "program"
        self.folder.mkdir()
        shutil.copy2(os.environ["DBSETUP_CLI"], self.folder / CLI)

    def native(self, path):
        return self.target.native_path(path)

    def path(self, name):
        return self.native(self.folder / name)

    def cli(self, *arguments):
        """The command line that runs this folder's dbsetup-cli.exe."""
        return " ".join([f'"{self.path(CLI)}"', *arguments])

    def limited(self, command):
        """The command line run with the rights of an administrator without elevation."""
        return f'"{self.native_helper("DBSETUP_LIMITED_START")}" {command}'

    def native_helper(self, variable):
        """A helper program of the tests, copied where every user of the prefix may run it."""
        copy = self.root / Path(os.environ[variable]).name
        if not copy.exists():
            shutil.copy2(os.environ[variable], copy)
            os.chmod(copy, 0o755)
        return self.native(copy)

    def cmd(self, *lines):
        """Runs the lines as a batch file in cmd.exe."""
        script = self.root / "case.cmd"
        errorlevel = self.root / "errorlevel.txt"
        errorlevel.unlink(missing_ok=True)
        text = ["@echo off", *lines, f'>"{self.native(errorlevel)}" echo %ERRORLEVEL%']
        script.write_bytes("\r\n".join(text + [""]).encode("ascii"))
        os.chmod(self.root, 0o777)
        result = subprocess.run(["wine", "cmd.exe", "/c", self.native(script)], cwd=self.root,
                                env=self.target.display.environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=TIMEOUT,
                                preexec_fn=self.target.display.preexec_fn)
        level = int(errorlevel.read_text()) if errorlevel.exists() else None
        return CmdResult(level, result.returncode, result.stdout.decode("utf-8"),
                         result.stderr.decode("utf-8"))

    def files(self, folder=None):
        return {path.name: path.read_bytes() for path in sorted((folder or self.folder).iterdir())
                if path.name != CLI}

    def state(self):
        """Every entry of the program folder but the program and a lock file another save holds:
        bytes and time stamp, which a run that writes nothing leaves as they were."""
        return {path.name: (path.read_bytes(), path.stat().st_mtime_ns)
                for path in sorted(self.folder.iterdir()) if path.name not in (CLI, LOCK_FILE)}


def setUpModule():
    global TARGET
    TARGET = CliWineTarget().__enter__()


def tearDownModule():
    TARGET.__exit__(None, None, None)


class CliCmdTest(CliWineFixture, unittest.TestCase):
    def setUp(self):
        self.target = TARGET
        super().setUp()

    def test_show_in_text_and_json(self):
        write_files(self.folder, FULL_SETTINGS)
        before = self.state()
        shown = self.cmd(self.cli("show"))
        self.assertEqual((shown.errorlevel, shown.stderr), (0, ""))
        self.assertEqual(shown.stdout, "".join(f"{label:18}{value}\n" for label, value in [
            ("Soubor programu:", self.path("dbsetup.ini")),
            ("Soubor databáze:", self.path("DB.ini")),
            ("Sekce:", "Účetnictví"),
            ("Soubor s heslem:", self.path("DB.dat")),
            ("Host:", "old-host"), ("User:", "old-user"), ("Database:", "old"),
            ("Heslo:", "zadáno"), ("MaxSegmentSQL:", "100000"), ("MinZip:", "200000")]))
        shown = self.cmd(self.cli("show", "--json"))
        self.assertEqual((shown.errorlevel, shown.stderr), (0, ""))
        self.assertEqual(json.loads(shown.stdout), {
            "programIni": self.path("dbsetup.ini"), "databaseIni": self.path("DB.ini"),
            "section": "Účetnictví", "passwordFile": self.path("DB.dat"), "host": "old-host",
            "user": "old-user", "database": "old", "passwordSet": True, "limitsEnabled": True,
            "maxSegmentSQL": 100000, "minZip": 200000, "refusedFiles": []})
        self.assertEqual(self.state(), before)

    def test_set_changes_what_is_asked_and_a_second_run_writes_nothing(self):
        write_files(self.folder, FULL_SETTINGS)
        values = ("Host=db.firma.cz", "User=novak", "Database=firma", "MaxSegmentSQL=300000",
                  "MinZip=400000")
        first = self.cmd(self.cli("set", "--json", *values))
        self.assertEqual((first.errorlevel, first.stderr), (0, ""))
        self.assertEqual(json.loads(first.stdout), {
            "result": "changed", "dryRun": False,
            "changedFields": ["Host", "User", "Database", "MaxSegmentSQL", "MinZip"],
            "writtenFiles": [self.path("dbsetup.ini"), self.path("DB.ini")],
            "companionStarted": False})
        self.assertEqual(self.files(), {
            "DB.dat": FULL_SETTINGS["DB.dat"],
            "DB.ini": ini("; companion database", "[Účetnictví]", "Host=db.firma.cz",
                          "User=novak", "Database=firma", "MaxSegmentSQL=300000",
                          "MinZip=400000", "", "[Databáze]", "Host=untouched"),
            "dbsetup.ini": ini("; where the database settings live", "[Ini]", "Adresa=DB.ini",
                               "Passw=DB.dat", "Sekce=Účetnictví", "Bin=1", f"{COMPUTER_KEY}=0"),
        })
        before = self.state()
        second = self.cmd(self.cli("set", *values))
        self.assertEqual((second.errorlevel, second.stderr), (0, ""))
        self.assertEqual(second.stdout,
                         "Beze změny (unchanged): soubory už obsahují zadané hodnoty.\n")
        self.assertEqual(self.state(), before)

    def test_dry_run_checks_and_tells_without_writing(self):
        write_files(self.folder, SETTLED)
        before = self.state()
        dry = self.cmd(self.cli("set", "--dry-run", "--json", "Host=new-host"))
        self.assertEqual((dry.errorlevel, dry.stderr), (0, ""))
        self.assertEqual(json.loads(dry.stdout), {
            "result": "changed", "dryRun": True, "changedFields": ["Host"],
            "writtenFiles": [self.path("DB.ini")], "companionStarted": False})
        self.assertEqual(self.state(), before)

    def test_password_comes_from_standard_input(self):
        write_files(self.folder, SETTLED)
        # A file in UTF-8, as PowerShell's pipe sends it with $OutputEncoding set to UTF-8.
        password = self.root / "password.txt"
        password.write_bytes("nové heslo\r\n".encode())
        given = self.cmd(self.cli("set", "--json", "--password-stdin", f'< "{self.native(password)}"'))
        self.assertEqual((given.errorlevel, given.stderr), (0, ""))
        self.assertEqual(json.loads(given.stdout)["writtenFiles"], [self.path("DB.dat")])
        self.assertEqual(self.files()["DB.dat"], encode_password(STORED_KEY, cp1250("nové heslo")))
        before = self.state()
        none = self.cmd(self.cli("set", "--password-stdin", "< nul"))
        self.assertEqual(none.errorlevel, 2)
        self.assertEqual(self.state(), before)

    def test_refusals_with_their_exit_codes(self):
        """Each row: how the files are prepared (and what holds them meanwhile), the arguments,
        the exit code and what standard error says. Nothing is written, nothing printed on
        standard output, and the companion is not started."""
        record = self.root / "record.txt"
        companion = self.root / "companion.exe"
        shutil.copy2(os.environ["DBSETUP_COMPANION"], companion)
        restart = f'--restart "{self.native(companion)} {self.native(record)}"'
        not_saved = "Chyba: Provedené změny nelze uložit, nic nebylo zapsáno. "

        def files(**changes):
            return lambda: write_files(self.folder, dict(SETTLED, **changes))

        nothing = contextlib.nullcontext
        rows = [
            ("a limit out of range", files(), nothing, ["MaxSegmentSQL=65535"], 3,
             "Chyba: Hodnota \"65535\" klíče \"MaxSegmentSQL\" leží mimo rozsah 65536 až "
             "16777216.\n"),
            # Windows compares names in any letter case: two names of one file.
            ("the password file is the database INI file",
             files(**{"dbsetup.ini": ini("[Ini]", "Passw=db.INI")}), nothing, ["Host=new"], 4,
             "vedou na jeden a tentýž soubor"),
            ("the password file held open by another program", files(),
             lambda: HeldFile(self.target, self.folder / "DB.dat"), ["Host=new"], 4,
             f"{not_saved}Soubor \"{self.path('DB.dat')}\" právě používá jiný program. "),
            ("the save lock of another computer's save", files(),
             lambda: ForeignLock(self.folder), ["Host=new"], 5,
             re.compile(r"^Chyba: Provedené změny se nepodařilo zapsat\.\.\. Soubory "
                        r"nastavení právě ukládá uživatel \"jana\" na počítači \"JINYPC\" "
                        r"\(\d+\. \d+\. \d{4} v \d+:\d+\)\. Počkejte, až uložení dokončí, a "
                        r"zkuste to prosím znovu\.\n$")),
        ]
        for name, prepare, holder, arguments, code, says in rows:
            with self.subTest(name):
                for entry in self.folder.iterdir():
                    if entry.name != CLI:
                        entry.unlink()
                prepare()
                with holder():
                    before = self.state()
                    result = self.cmd(self.cli("set", restart, *arguments))
                    self.assertEqual(result.errorlevel, code, result.stderr)
                    if isinstance(says, str):
                        self.assertIn(says, result.stderr)
                    else:
                        self.assertRegex(result.stderr, says)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(self.state(), before)
                self.assertFalse(record.exists())

    def test_a_read_only_file_without_an_administrators_rights_asks_for_none(self):
        """Started as an administrator is without elevation, where the dialog would offer to
        start again with the rights: dbsetup-cli says why it cannot save and ends with 4."""
        write_files(self.folder, SETTLED)
        (self.folder / "DB.ini").chmod(0o444)  # Wine shows it with the read-only attribute
        before = self.state()
        shown = self.cmd(self.limited(self.cli("show")))
        self.assertEqual(shown.errorlevel, 0, shown.stderr)
        self.assertIn(f"Soubor nastavení \"{self.path('DB.ini')}\" je určen jen pro čtení",
                      shown.stderr)
        self.assertNotIn("Spustit program znovu", shown.stderr)
        result = self.cmd(self.limited(self.cli("set", "Host=new-host")))
        self.assertEqual(result.errorlevel, 4)
        self.assertIn(f"Soubor \"{self.path('DB.ini')}\" je určen jen pro čtení.", result.stderr)
        self.assertEqual(self.state(), before)

    def test_the_readmes_deployment_lines(self):
        """From cmd.exe as the README writes them: the companion's quoted path with blanks
        reaches the system whole, and a refusal ends the script with dbsetup-cli's exit code,
        which the script's caller gets."""
        firma = self.target.drive_c / "Program Files" / "Firma"
        firma.mkdir(parents=True)
        self.addCleanup(shutil.rmtree, firma)
        shutil.copy2(os.environ["DBSETUP_CLI"], firma / CLI)
        # A program that ends at once, whatever its arguments: "/reload" is the real companion's
        # switch, which the recording companion would take for the file to record in.
        shutil.copy2(os.environ["DBSETUP_FILE_HOLDER"], firma / "companion.exe")
        write_files(firma, SETTLED)

        done = self.cmd(*README_CMD_LINES)
        self.assertEqual((done.errorlevel, done.stderr), (0, ""))
        self.assertIn(b"\r\nHost=db.firma.cz\r\n", (firma / "DB.ini").read_bytes())
        self.assertIn(f'Spuštěno:         "{self.native(firma)}\\companion.exe" /reload\n',
                      done.stdout)

        write_files(firma, SETTLED)
        (firma / "DB.ini").chmod(0o444)
        refused = self.cmd(*README_CMD_LINES)
        self.assertEqual((refused.errorlevel, refused.returncode), (None, 4))
        self.assertIn("je určen jen pro čtení.", refused.stderr)


class ForeignLock:
    """The save lock of a save on another computer, JINYPC, that holds it longer than a save
    waits: its lock file beside the files, whose beat it counts up."""

    def __init__(self, folder):
        self._path = Path(folder) / LOCK_FILE

    def __enter__(self):
        self._path.write_bytes(self._content(0))
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._beat)
        self._thread.start()
        return self

    def _content(self, beat):
        return (f"dbsetup save lock\nuser=jana\ncomputer=JINYPC\nprocess=4242 0\n"
                f"since=1766000000\nbeat={beat:020d}\n").encode()

    def _beat(self):
        beat = 0
        while not self._stop.wait(0.5):
            beat += 1
            # In place and the same length, as a holder beats.
            with open(self._path, "r+b") as lock:
                lock.write(self._content(beat))

    def __exit__(self, *exception):
        self._stop.set()
        self._thread.join()
        self._path.unlink()


class OrdinaryUserTest(CliWineFixture, unittest.TestCase):
    """Settings in a folder that only an administrator may change, as Program Files is, set by
    an ordinary user without elevation: dbsetup-cli says who may change them and ends with 4."""

    @classmethod
    def setUpClass(cls):
        if os.geteuid() != 0:
            raise unittest.SkipTest("root's folder is set up as root and changed as another user")
        cls.target = NobodyCliWineTarget()
        cls.enterClassContext(cls.target)

    def setUp(self):
        super().setUp()
        work = Path(tempfile.mkdtemp(prefix="dbsetup-admin-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        os.chmod(work, 0o755)
        self.folder = work / "Firma"
        self.folder.mkdir()
        shutil.copy2(os.environ["DBSETUP_CLI"], self.folder / CLI)
        os.chmod(self.folder / CLI, 0o755)

    def test_told_who_may_and_nothing_written(self):
        write_files(self.folder, SETTLED)
        for name in SETTLED:
            os.chmod(self.folder / name, 0o644)
        before = self.state()
        result = self.cmd(self.limited(self.cli("set", "Host=new-host")))
        self.assertEqual(result.errorlevel, 4, result.stderr)
        self.assertIn(f"Nemáte oprávnění měnit soubor \"{self.path('dbsetup.ini')}\".",
                      result.stderr)
        self.assertIn("jsou potřeba práva správce.", result.stderr)
        self.assertNotIn("Spustit program znovu", result.stderr)
        self.assertEqual(self.state(), before)


# A database INI file with other sections around ours, so that each write has a realistic amount
# of bytes to carry over.
def large_database_ini(host):
    lines = ["[Databáze]", f"Host={host}", "User=old-user", "Database=old",
             "MaxSegmentSQL=100000", "MinZip=200000"]
    for section in range(20000):
        lines += ["", f"[Modul {section}]", f"Cesta=C:\\Data\\{section}"]
    return ini(*lines)


class SaveKillTest(CliWineFixture, unittest.TestCase):
    """A save of all three files killed at a random moment of its writes (SIGKILL to the Wine
    process, as a crash or a power cut stops it), then the next start: the files are all old or
    all new, and no journal is left. Replaced files, and files with a second name, which a save
    writes in place."""

    KILLS = 30
    ARGUMENTS = ("set", "--password-stdin", "Host=new-host", "User=new-user", "Database=new",
                 "MaxSegmentSQL=300000", "MinZip=400000")

    def setUp(self):
        self.target = TARGET
        super().setUp()
        self.links = self.root / "links"
        self.links.mkdir()
        users = [user for user in (self.target.drive_c / "users").iterdir()
                 if user.name.lower() != "public"]
        self.assertEqual(len(users), 1, users)
        self.journals = users[0] / "AppData" / "Local" / "dbsetup" / "journal"

    def prepare(self, in_place):
        for folder in (self.folder, self.links):
            for entry in folder.iterdir():
                if entry.name != CLI:
                    entry.unlink()
        write_files(self.folder, {
            "dbsetup.ini": ini("[Ini]", "Bin=1"),
            "DB.ini": large_database_ini("old-host"),
            "DB.dat": encode_password(4711, b"old-secret"),
        })
        if in_place:
            for name in ("dbsetup.ini", "DB.ini", "DB.dat"):
                os.link(self.folder / name, self.links / name)

    def start_save(self):
        """Starts a save; returns it once its journal is there, which it writes just before the
        files, with the time it was seen."""
        process = subprocess.Popen(
            ["wine", self.path(CLI), *self.ARGUMENTS], cwd=self.root,
            env=self.target.display.environment(), stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        process.stdin.write(b"new-secret\n")
        process.stdin.close()
        # Looked for often: the writes take a moment.
        deadline = time.monotonic() + TIMEOUT
        while not self.journal_files() and process.poll() is None:
            if time.monotonic() > deadline:
                raise TimeoutError("no journal of the save")
            time.sleep(0.0005)
        return process, time.monotonic()

    def settings(self):
        """The three files that are there. (What else a killed save leaves, Wine removes a moment
        after the process ended: what it had marked for removal.)"""
        return {name: (self.folder / name).read_bytes()
                for name in ("dbsetup.ini", "DB.ini", "DB.dat") if (self.folder / name).exists()}

    def next_start(self):
        shown = subprocess.run(["wine", self.path(CLI), "show"], cwd=self.root,
                               env=self.target.display.environment(), capture_output=True,
                               timeout=TIMEOUT)
        return shown.stderr.decode("utf-8")

    def journal_files(self):
        try:
            return os.listdir(self.journals)
        except FileNotFoundError:
            return []

    def test_every_file_is_old_or_new_after_the_next_start(self):
        for in_place in (False, True):
            with self.subTest(in_place=in_place):
                self.prepare(in_place)
                old = self.settings()
                process, began = self.start_save()
                # The writes, from the journal's coming to its going.
                while self.journal_files() and process.poll() is None:
                    time.sleep(0.0005)
                writing = time.monotonic() - began
                self.assertEqual(process.wait(TIMEOUT), 0)
                self.assertEqual(self.journal_files(), [])
                new = self.settings()
                for name in old:
                    self.assertNotEqual(new[name], old[name], name)

                mid_save = put_back = 0
                for kill in range(self.KILLS):
                    self.prepare(in_place)
                    process, _ = self.start_save()
                    time.sleep(random.uniform(0, writing * 1.1))
                    process.send_signal(signal.SIGKILL)
                    process.wait(TIMEOUT)
                    killed = self.settings()
                    mid_save += killed != old and killed != new
                    told = self.next_start()
                    after = self.settings()
                    put_back += after != killed
                    self.assertIn(after, (old, new), f"after kill {kill}: {told}")
                    self.assertEqual(self.journal_files(), [], f"after kill {kill}")
                print(f"{'in place' if in_place else 'by replacement'}: the writes took "
                      f"{writing * 1000:.0f} ms; {mid_save} of {self.KILLS} kills came during "
                      f"them, {put_back} starts put files back", file=sys.stderr)


class TwoPrefixesTest(CliWineFixture, unittest.TestCase):
    """One settings folder, saved into from two Wine prefixes, which stand for two Windows
    computers reaching one share: each has its own processes and its own journals, and both have
    the computer name of this machine. A save in the one waits while a save in the other holds the
    lock, also when that save's process cannot be seen, and takes over the lock of one that was
    killed."""

    @classmethod
    def setUpClass(cls):
        cls.other = CliWineTarget()
        cls.enterClassContext(cls.other)

    def setUp(self):
        self.target = TARGET
        super().setUp()
        self.share = self.root / "share"
        self.share.mkdir()
        other_root = self.other.make_root()
        self.addCleanup(shutil.rmtree, other_root, ignore_errors=True)
        shutil.copy2(os.environ["DBSETUP_CLI"], other_root / CLI)
        self.other_cli = self.other.native_path(other_root / CLI)
        # Both reach the folder by the path every prefix has for the host's files.
        self.shared_ini = "Z:" + str(self.share / "dbsetup.ini").replace("/", "\\")

    def set(self, target, program, name):
        """A set of Host, User and the password to name, in the prefix of target."""
        with tempfile.TemporaryFile() as password:
            password.write(f"{name}\n".encode())
            password.seek(0)
            return subprocess.Popen(
                ["wine", program, "--ini", self.shared_ini, "set", "--password-stdin",
                 f"Host={name}", f"User={name}"], cwd=self.root,
                env=target.display.environment(), stdin=password, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE)

    def saved(self):
        database = (self.share / "DB.ini").read_bytes().decode("cp1250")
        values = dict(line.split("=", 1) for line in database.splitlines() if "=" in line)
        password = decode_password((self.share / "DB.dat").read_bytes()).decode("cp1250")
        return values["Host"], values["User"], password

    def holding_save(self, stop):
        """A save in the other prefix, sent the signal stop while it holds the lock: once its
        lock file names it, which it does once the lock is taken, and before it ends."""
        lock = self.share / LOCK_FILE
        for _ in range(10):
            write_files(self.share, {
                "dbsetup.ini": ini("[Ini]", "Adresa=DB.ini", "Passw=DB.dat", "Bin=0"),
                "DB.ini": large_database_ini("old"),
                "DB.dat": encode_password(STORED_KEY, b"old"),
            })
            holder = self.set(self.other, self.other_cli, "holder")
            while holder.poll() is None:
                with contextlib.suppress(FileNotFoundError):
                    if lock.stat().st_size:
                        holder.send_signal(stop)
                        break
                time.sleep(0.0005)
            if lock.exists():
                return holder
            holder.send_signal(signal.SIGCONT)
            holder.communicate(timeout=TIMEOUT)
        self.fail("no save of the other prefix was caught holding the lock")

    def waiting_set(self):
        process = self.set(self.target, self.path(CLI), "waiter")
        stdout, stderr = process.communicate(timeout=TIMEOUT)
        return process.returncode, stderr.decode("utf-8")

    def test_a_living_holder_is_waited_for_and_a_killed_ones_lock_taken_over(self):
        # Stopped, its beat stands still and this prefix cannot see its process: its byte-range
        # lock on the lock file, which Wine passes on to the host, tells that it lives.
        holder = self.holding_save(signal.SIGSTOP)
        try:
            code, said = self.waiting_set()
        finally:
            holder.send_signal(signal.SIGCONT)
        self.assertEqual(code, 5, said)
        self.assertIn('Soubory nastavení právě ukládá uživatel "', said)
        _, held = holder.communicate(timeout=TIMEOUT)
        self.assertEqual(holder.returncode, 0, held.decode("utf-8"))
        self.assertEqual(self.saved(), ("holder", "holder", "holder"))
        self.assertFalse((self.share / LOCK_FILE).exists())

        holder = self.holding_save(signal.SIGKILL)
        holder.communicate(timeout=TIMEOUT)
        code, said = self.waiting_set()
        self.assertEqual(code, 0, said)
        self.assertIn("jeho program však už neběží, a toto uložení proto na něj nečekalo.", said)
        self.assertEqual(self.saved(), ("waiter", "waiter", "waiter"))
        self.assertFalse((self.share / LOCK_FILE).exists())


if __name__ == "__main__":
    skip_without(missing_wine_tools())
    unittest.main(verbosity=2)
