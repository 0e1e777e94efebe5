"""dbsetup.exe under Wine, for the cases of test_program.py and test_scaling.py: a private Wine
prefix on a virtual X display, a Czech Windows (ANSI code page 1250), and each test's program
folder on its C: drive.

Where Wine behaves unlike Windows and a case notices, the target says so here.

Wine also draws text scaled by a world transform unlike Windows, and the scaling cases see what it
draws: Qt draws a window at 125 % and more with such a transform. In plain pixels, as Wine draws
text when no smoothing is asked for, it drops the thin stems of Tahoma's letters, and a bold face
comes out regular. dbsetup asks for smoothing."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from e2e_support import (FORM_TITLE, INFORMATION_TITLE, TIMEOUT, Dbsetup, VirtualDisplay,
                         computer_name, encode_password, ini, read_files, write_files)
from program_cases import COMPUTER_KEY, ERROR_TITLE, FULL_SETTINGS, STORED_KEY, ProgramCases
from scaling_cases import ScalingCases

WINE_TOOLS = ("wine", "wineserver", "wineboot")
WINE_FONTS = Path("/usr/share/wine/fonts")

# Long enough for a first start of Wine on a loaded two-core machine.
PREFIX_TIMEOUT = 300


def missing_wine_tools():
    missing = [tool for tool in WINE_TOOLS if shutil.which(tool) is None]
    if not WINE_FONTS.is_dir():
        missing.append("Wine's fonts (fonts-wine)")
    return missing


class WineDisplay:
    """The virtual display, with the environment that runs Windows programs in the prefix, as
    the user that preexec_fn makes the commands run as (the one running the tests without it)."""

    def __init__(self, display, prefix, preexec_fn=None, home=None):
        self._display = display
        self.name = display.name
        self.prefix = prefix
        self.preexec_fn = preexec_fn
        self._home = home

    def environment(self):
        environment = self._display.environment()
        if self._home:
            environment["HOME"] = str(self._home)
        environment.update(
            WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
            # No offer to install Wine's .NET and HTML engines, no menu entries on the host.
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
            # Wine takes the ANSI code page from the locale: 1250, as on a Czech Windows.
            LANG="cs_CZ.UTF-8", LC_ALL="cs_CZ.UTF-8")
        return environment

    def run(self, *command, check=True, timeout=TIMEOUT):
        return subprocess.run(command, env=self.environment(), capture_output=True, text=True,
                              check=check, timeout=timeout, preexec_fn=self.preexec_fn).stdout


class WineTarget:
    """dbsetup.exe, copied into a program folder on the prefix's C: drive."""

    name = "wine"
    program = "dbsetup.exe"
    companion_name = "dbsetup_recording_companion.exe"
    # The Windows companion records its arguments in the ANSI code page, 1250 here.
    record_encoding = "cp1250"

    def __enter__(self):
        self._display = self.make_virtual_display().__enter__()
        self.prefix = Path(tempfile.mkdtemp(prefix="dbsetup-wine-")).resolve()
        self.display = self.make_display(self._display, self.prefix)
        try:
            self._start_wine("-i")
        except BaseException:
            self.__exit__()
            raise
        self.drive_c = self.prefix / "drive_c"
        self._install_fonts()
        return self

    def make_virtual_display(self):
        return VirtualDisplay()

    def make_display(self, display, prefix):
        return WineDisplay(display, prefix)

    def _start_wine(self, *boot_options):
        # wineboot now and then ends with 1 on a loaded machine, without a word of why; the same
        # start in the same prefix then goes through. A third failure is a failure.
        for attempt in range(3):
            said = self._try_start_wine(*boot_options)
            if said is None:
                return
            self.display.run("wineserver", "-k", check=False)
            self.display.run("wineserver", "-w", check=False)
        raise RuntimeError(said)

    def _try_start_wine(self, *boot_options):
        """Starts Wine; None when it started, else what it said."""
        # The server and Wine's own services stay up until the next restart. Their output goes to
        # a file, not a pipe: they outlive the command that starts them and would hold it open.
        with tempfile.TemporaryFile() as output:
            for command in (["wineserver", "-p"], ["wineboot", *boot_options]):
                result = subprocess.run(command, env=self.display.environment(),
                                        stdin=subprocess.DEVNULL, stdout=output, stderr=output,
                                        timeout=PREFIX_TIMEOUT,
                                        preexec_fn=self.display.preexec_fn)
                if result.returncode != 0:
                    output.seek(0)
                    return (f"{' '.join(command)} ended with {result.returncode}: "
                            f"{output.read().decode(errors='replace')}")
        return None

    def set_scaling(self, dpi):
        """The scaling Windows' display settings set, in dots per inch (96 is 100 %), for the
        programs started from now on. Wine reads it when it starts, so it is restarted; it then
        also registers "MS Sans Serif" anew, from the bitmap font file made for that scaling
        (sseriffe.fon, whose smallest size is the 13-pixel one, from 120 dpi up), as Windows
        does."""
        for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
            self.display.run("wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                             "/d", str(dpi), "/f")
        self.display.run("wineserver", "-k", check=False)  # fails if none runs
        self.display.run("wineserver", "-w", check=False)
        self._start_wine()

    def _install_fonts(self):
        # Windows keeps "MS Sans Serif", the form's font, in C:\Windows\Fonts, and so must
        # the prefix: Debian's Wine registers the font there but keeps the file (fonts-wine)
        # elsewhere, and without it Wine substitutes a font of the host.
        fonts = self.drive_c / "windows" / "Fonts"
        for font in WINE_FONTS.iterdir():
            shutil.copy2(font, fonts / font.name)

    def __exit__(self, *exception):
        self.display.run("wineserver", "-k", check=False)
        shutil.rmtree(self.prefix, ignore_errors=True)
        self._display.__exit__(*exception)

    def make_root(self):
        return Path(tempfile.mkdtemp(prefix="e2e-", dir=self.drive_c))

    def native_path(self, path):
        return "C:\\" + "\\".join(Path(path).relative_to(self.drive_c).parts)

    def start(self, program, arguments, cwd, preexec_fn=None):
        # Started by its Windows path, so that it finds its INI file as C:\...\dbsetup.ini.
        return Dbsetup(self.display, "wine", [self.native_path(program), *arguments], cwd=cwd,
                       preexec_fn=preexec_fn or self.display.preexec_fn)

    def computer(self):
        # Wine derives the computer name from the host name by the same rule as Linux dbsetup.
        return computer_name(os.uname().nodename)

    def make_read_only(self, path):
        # Wine shows a file without write permission as one with the read-only attribute.
        path.chmod(0o444)


def long_folder(parent, native_parent, length):
    """A folder under parent whose Windows path (native_parent and what is added) is length
    characters long, made of names of at most 100 characters."""
    remaining = length - len(native_parent)
    names = []
    while remaining > 0:
        # Each name comes with its backslash; the last one needs at least one character.
        size = min(100, remaining - 1) if remaining != 102 else 50
        names.append("d" * size)
        remaining -= size + 1
    folder = Path(parent, *names)
    folder.mkdir(parents=True)
    return folder


class HeldFile:
    """Another program holding a file open for reading and sharing only that (a Windows program,
    dbsetup_file_holder), for the length of a with-block."""

    def __init__(self, target, path):
        self._target = target
        self._path = path

    def __enter__(self):
        self._process = subprocess.Popen(
            ["wine", os.environ["DBSETUP_FILE_HOLDER"], self._target.native_path(self._path)],
            env=self._target.display.environment(), stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, preexec_fn=self._target.display.preexec_fn)
        said = self._process.stdout.readline()
        if said.strip() != b"held":
            self._process.kill()
            raise RuntimeError(f"the file holder said {said!r}")
        return self

    def __exit__(self, *exception):
        self._process.stdin.close()
        self._process.wait(TIMEOUT)
        self._process.stdout.close()


# The fields every save below types, and what FULL_SETTINGS then hold.
NEW_FIELDS = ("db.firma.cz", "novak", "new secret", "firma", "300000", "400000")
SAVED_SETTINGS = {
    "DB.dat": encode_password(STORED_KEY, b"new secret"),
    "DB.ini": ini("; companion database", "[Účetnictví]", "Host=db.firma.cz", "User=novak",
                  "Database=firma", "MaxSegmentSQL=300000", "MinZip=400000", "", "[Databáze]",
                  "Host=untouched"),
    "dbsetup.ini": ini("; where the database settings live", "[Ini]", "Adresa=DB.ini",
                       "Passw=DB.dat", "Sekce=Účetnictví", "Bin=1", f"{COMPUTER_KEY}=0"),
}


class WineProgramTest(ProgramCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return WineTarget()

    # Saves where Windows admins meet them. Each leaves the three files all new or all as they
    # were, and so does the next start, which settles what a save left in its journal.

    def start_in(self, folder):
        session = self.target.start(folder / self.target.program, (), self.root)
        self.addCleanup(session.close)
        return session

    def assert_next_start_keeps(self, folder, expected):
        """The next start tells nothing (no box before the dialog) and changes nothing."""
        session = self.start_in(folder)
        session.window(FORM_TITLE)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
        self.assertEqual(read_files(folder, skip=(self.target.program,)), expected)

    def test_save_through_a_program_folder_of_up_to_259_characters(self):
        """The files' paths, and the names that a save gives its new files beside them, are
        longer than the 260 characters of MAX_PATH."""
        for length in (232, 246, 259):
            with self.subTest(length=length):
                folder = long_folder(self.root / str(length), self.target.native_path(
                    self.root / str(length)), length)
                self.assertEqual(len(self.target.native_path(folder)), length)
                shutil.copy2(os.environ["DBSETUP"], folder / self.target.program)
                write_files(folder, FULL_SETTINGS)
                session = self.start_in(folder)
                self.confirm_save(session, *NEW_FIELDS)
                self.answer(session, INFORMATION_TITLE)
                self.assertEqual(session.wait_for_exit(), 0)
                self.assertEqual(read_files(folder, skip=(self.target.program,)),
                                 SAVED_SETTINGS)
                self.assert_next_start_keeps(folder, SAVED_SETTINGS)

    def test_save_with_a_long_password_file_name(self):
        for length in (235, 255):
            with self.subTest(length=length):
                name = "h" * (length - 4) + ".dat"
                settings = dict(FULL_SETTINGS, **{
                    "dbsetup.ini": FULL_SETTINGS["dbsetup.ini"].replace(b"DB.dat",
                                                                        name.encode()),
                    name: FULL_SETTINGS["DB.dat"]})
                del settings["DB.dat"]
                for entry in self.folder.iterdir():
                    if entry.name != self.target.program:
                        entry.unlink()
                write_files(self.folder, settings)
                session = self.start()
                self.confirm_save(session, *NEW_FIELDS)
                self.answer(session, INFORMATION_TITLE)
                self.assertEqual(session.wait_for_exit(), 0)
                saved = dict(SAVED_SETTINGS, **{
                    "dbsetup.ini": SAVED_SETTINGS["dbsetup.ini"].replace(b"DB.dat",
                                                                         name.encode()),
                    name: SAVED_SETTINGS["DB.dat"]})
                del saved["DB.dat"]
                self.assert_files(saved)
                self.assert_next_start_keeps(self.folder, saved)

    def test_a_password_file_another_program_holds_is_refused_before_the_confirmation(self):
        """DB.dat held open for reading, shared only for reading: OK tells why nothing can be
        saved ("... právě používá jiný program.") before it asks to confirm, and the dialog
        stays open."""
        write_files(self.folder, FULL_SETTINGS)
        with HeldFile(self.target, self.folder / "DB.dat"):
            session = self.start()
            session.window(FORM_TITLE)
            session.fill(*NEW_FIELDS)
            session.key("Return")
            self.answer(session, ERROR_TITLE)  # no confirmation comes first
            session.window(FORM_TITLE)
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0)
            self.assert_files(FULL_SETTINGS)
        self.assert_next_start_keeps(self.folder, FULL_SETTINGS)


class WineScalingTest(ScalingCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return WineTarget()
