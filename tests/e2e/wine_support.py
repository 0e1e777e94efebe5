"""dbsetup.exe under Wine, for the cases of test_program.py: a private Wine prefix on a virtual X
display, a Czech Windows (ANSI code page 1250), and each test's program folder on its C: drive.

Where Wine behaves unlike Windows and a case notices, the target says so here."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from e2e_support import (FORM_TITLE, TIMEOUT, Dbsetup, VirtualDisplay, computer_name, ini,
                         write_files)
from program_cases import ProgramCases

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
    """The virtual display, with the environment that runs Windows programs in the prefix."""

    def __init__(self, display, prefix):
        self._display = display
        self.name = display.name
        self.prefix = prefix

    def environment(self):
        environment = self._display.environment()
        environment.update(
            WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
            # No offer to install Wine's .NET and HTML engines, no menu entries on the host.
            WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
            # Wine takes the ANSI code page from the locale: 1250, as on a Czech Windows.
            LANG="cs_CZ.UTF-8", LC_ALL="cs_CZ.UTF-8")
        return environment

    def run(self, *command, check=True, timeout=TIMEOUT):
        return subprocess.run(command, env=self.environment(), capture_output=True, text=True,
                              check=check, timeout=timeout).stdout


class WineTarget:
    """dbsetup.exe, copied into a program folder on the prefix's C: drive."""

    program = "dbsetup.exe"
    companion_name = "dbsetup_recording_companion.exe"
    # The Windows companion records its arguments in the ANSI code page, 1250 here.
    record_encoding = "cp1250"

    def __enter__(self):
        self._display = VirtualDisplay().__enter__()
        self.prefix = Path(tempfile.mkdtemp(prefix="dbsetup-wine-")).resolve()
        self.display = WineDisplay(self._display, self.prefix)
        try:
            # The server and Wine's own services stay up for the whole run. Their output goes
            # nowhere: they outlive the command that starts them and would hold a pipe open.
            for command in (["wineserver", "-p"], ["wineboot", "-i"]):
                subprocess.run(command, env=self.display.environment(), check=True,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=PREFIX_TIMEOUT)
        except BaseException:
            self.__exit__()
            raise
        self.drive_c = self.prefix / "drive_c"
        self._install_fonts()
        return self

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
                       preexec_fn=preexec_fn)

    def computer(self):
        # Wine derives the computer name from the host name by the same rule as Linux dbsetup.
        return computer_name(os.uname().nodename)

    def written_ini(self, *lines):
        # Wine's profile functions rewrite the whole file and drop its blank lines; Windows
        # changes only the value it writes. dbsetup relies on neither.
        return ini(*(line for line in lines if line.strip()))

    def make_read_only(self, path):
        # Wine shows a file without write permission as one with the read-only attribute.
        path.chmod(0o444)


class WineProgramTest(ProgramCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return WineTarget()

    def test_no_label_runs_under_a_spin_edit(self):
        # In "MS Sans Serif" the two long labels end 16 and 6 pixels before the spin edits at
        # x 202; a wider font would run them under the spin edits, cutting them off. The
        # strip just left of the spin edits, beside each label, holds nothing but the form.
        write_files(self.folder, {"dbsetup.ini": ini("[Ini]", "Bin=1")})
        session = self.start()
        window = session.window(FORM_TITLE)
        picture = self.grab(session, window)
        for name, top in (("Label5", 184), ("Label7", 224)):
            strip = self.crop(picture, (198, top), (4, 13), f"{name}.png", inset=0)
            self.assertEqual(self.colour_count(strip), "1", f"{name} is cut off")
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
