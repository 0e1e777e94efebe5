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

from e2e_support import TIMEOUT, Dbsetup, VirtualDisplay, computer_name
from program_cases import ProgramCases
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
        self._display = VirtualDisplay().__enter__()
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


class WineProgramTest(ProgramCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return WineTarget()


class WineScalingTest(ScalingCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return WineTarget()
