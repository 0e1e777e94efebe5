"""Runs the built dbsetup as a user does: from a program folder of its own, on a virtual X
display, typed into and clicked with xdotool's XTEST events."""

import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

# Long enough for a loaded two-core machine; a wait that runs out fails the test.
TIMEOUT = 60

FORM_TITLE = "Nastavení databáze"
CONFIRMATION_TITLE = "Varování"
INFORMATION_TITLE = "Informace"

# The form's fixed layout: the centre of Storno, in window coordinates.
STORNO_CENTRE = (178 + 75 // 2, 269 + 8 + 25 // 2)

# The accented letters of Czech, bound to spare keycodes before the program starts. Left to
# itself, xdotool binds a missing letter for one keystroke and unbinds it at once, and a client
# that reads the keymap late sees nothing.
CZECH_KEYSYMS = ("aacute ccaron dcaron eacute ecaron iacute ncaron oacute rcaron scaron tcaron "
                 "uacute uring yacute zcaron").split()

TOOLS = ("Xvfb", "xdotool", "xmodmap")


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def skip_without(missing):
    """Ends the script with 77, which ctest counts as skipped, when tools are missing."""
    if missing:
        print("skipped: missing " + ", ".join(missing))
        sys.exit(77)


def run_on_target(linux_cases, wine_cases):
    """Runs linux_cases, or with the argument "wine" the class of wine_support named wine_cases,
    and ends the script with their outcome."""
    target = sys.argv.pop(1) if len(sys.argv) > 1 else "linux"
    missing = missing_tools()
    cases = linux_cases
    if target == "wine":
        # Only the Wine runs need Wine's module and what it imports.
        import wine_support
        missing += wine_support.missing_wine_tools()
        cases = getattr(wine_support, wine_cases)
    skip_without(missing)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(cases)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


def wait_until(condition, what, timeout=TIMEOUT):
    """Polls condition until it gives something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError(f"no {what} after {timeout} s")
        time.sleep(0.05)


def encode_password(key, password):
    """The password file: key K, N + K, then byte i (from 1) plus K * i, as 32-bit LE words."""
    words = [key, len(password) + key]
    words += [byte + key * i for i, byte in enumerate(password, start=1)]
    return b"".join(struct.pack("<I", word % 2**32) for word in words)


def decode_password(data):
    """The password in the bytes of a password file (whole: the test writes it)."""
    words = [int.from_bytes(data[at:at + 4], "little") for at in range(0, len(data), 4)]
    key, count = words[0], (words[1] - words[0]) % 2**32
    return bytes((words[2 + i] - key * (i + 1)) % 2**32 & 0xFF for i in range(count))


def cp1250(text):
    return text.encode("cp1250")


def ini(*lines):
    """An INI file's bytes: the lines in code page 1250, each ended by CR LF."""
    return cp1250("".join(line + "\r\n" for line in lines))


def computer_name(host):
    """The NetBIOS-style name both platforms make of a host name."""
    return re.sub(r"[^A-Z0-9_-]", "_", host.split(".")[0][:15].upper())


def read_files(folder, skip=("dbsetup",)):
    """Every file of a folder, by name, with its bytes."""
    return {path.name: path.read_bytes() for path in sorted(Path(folder).iterdir())
            if path.name not in skip}


def write_files(folder, files):
    for name, content in files.items():
        (Path(folder) / name).write_bytes(content)


class VirtualDisplay:
    """An Xvfb server on a free display, for the length of a with-block."""

    def __enter__(self):
        self._log = tempfile.TemporaryFile()
        # dbsetup keeps the journals of files it writes in place in the user's state folder: the
        # runs here keep theirs apart from the user's.
        self._state = tempfile.TemporaryDirectory(prefix="dbsetup-e2e-state-")
        ready, announce = os.pipe()
        # -noreset: the keymap set up below would be lost when its client disconnects.
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(announce), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[announce], stdout=self._log, stderr=subprocess.STDOUT)
        os.close(announce)
        try:
            self.name = ":" + self._read_display_number(ready)
            self._bind_czech_letters()
        except BaseException:
            self.__exit__()
            raise
        finally:
            os.close(ready)
        return self

    def __exit__(self, *exception):
        self._server.kill()
        self._server.wait()
        self._log.close()
        self._state.cleanup()

    def _read_display_number(self, ready):
        announced = b""
        deadline = time.monotonic() + TIMEOUT
        while not announced.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([ready], [], [], remaining)[0]:
                raise TimeoutError("Xvfb did not announce its display")
            chunk = os.read(ready, 16)
            if not chunk:
                self._log.seek(0)
                raise RuntimeError("Xvfb ended: " + self._log.read().decode(errors="replace"))
            announced += chunk
        return announced.decode().strip()

    def _bind_czech_letters(self):
        keymap = self.run("xmodmap", "-pke").splitlines()
        spare = [line.split()[1] for line in keymap
                 if len(line.split()) == 3 and int(line.split()[1]) > 8]
        if len(spare) < len(CZECH_KEYSYMS):
            raise RuntimeError("too few spare keycodes for the Czech letters")
        expressions = []
        for keycode, keysym in zip(spare, CZECH_KEYSYMS):
            expressions += ["-e", f"keycode {keycode} = {keysym} {keysym.capitalize()}"]
        self.run("xmodmap", *expressions)

    def environment(self):
        environment = dict(os.environ, DISPLAY=self.name, QT_QPA_PLATFORM="xcb",
                           LANG="C.UTF-8", LC_ALL="C.UTF-8", XDG_STATE_HOME=self._state.name)
        environment.pop("WAYLAND_DISPLAY", None)
        return environment

    def run(self, *command, check=True):
        return subprocess.run(command, env=self.environment(), capture_output=True, text=True,
                              check=check, timeout=TIMEOUT).stdout


class Dbsetup:
    """The program started on a display; killed on close() if it is still running."""

    def __init__(self, display, program, arguments=(), cwd=None, preexec_fn=None):
        self.display = display
        self._output = tempfile.TemporaryFile()
        self.process = subprocess.Popen([str(program), *arguments], cwd=cwd,
                                        env=display.environment(), stdin=subprocess.DEVNULL,
                                        stdout=self._output, stderr=subprocess.STDOUT,
                                        preexec_fn=preexec_fn)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self._output.seek(0)
        output = self._output.read().decode(errors="replace")
        self._output.close()
        if output:
            print(f"dbsetup said:\n{output}", file=sys.stderr)

    def output(self):
        """What the program has said on stdout and stderr so far. Read without moving the file's
        offset, which the program writes at."""
        return os.pread(self._output.fileno(), 1 << 20, 0).decode(errors="replace")

    def xdotool(self, *arguments):
        return self.display.run("xdotool", *arguments)

    def _visible_windows(self, title=None):
        # By process, so that no window of an earlier run that the server has yet to drop counts.
        pattern = "." if title is None else f"^{title}$"
        found = self.display.run("xdotool", "search", "--all", "--onlyvisible",
                                 "--pid", str(self.process.pid), "--name", pattern, check=False)
        return found.split()

    def window(self, title):
        """Waits for the program's visible window of that title, gives it the focus, returns it."""
        def shown():
            if self.process.poll() is not None:
                raise AssertionError(f"dbsetup ended with {self.process.returncode} "
                                     f"while the window \"{title}\" was awaited")
            return self._visible_windows(title)
        try:
            windows = wait_until(shown, f"window \"{title}\"")
        except TimeoutError as error:
            titles = [self.xdotool("getwindowname", window).strip()
                      for window in self._visible_windows()]
            raise AssertionError(f"{error}; the windows shown: {titles}") from None
        if len(windows) != 1:
            raise AssertionError(f"{len(windows)} windows \"{title}\"")
        # There is no window manager to hand out the focus.
        self.xdotool("windowfocus", "--sync", windows[0])
        return windows[0]

    def key(self, *keys):
        self.xdotool("key", "--delay", "20", *keys)

    def fill(self, *fields):
        """Types into the form's fields in tab order from the focused one; None skips a field."""
        for text in fields:
            if text is not None:
                self.key("ctrl+a", "BackSpace")
                if text:
                    self.xdotool("type", "--delay", "20", "--", text)
            self.key("Tab")

    def click(self, window, position):
        self.xdotool("mousemove", "--window", window, str(position[0]), str(position[1]),
                     "click", "1")

    def wait_for_exit(self):
        try:
            return self.process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise AssertionError("dbsetup did not end") from None
