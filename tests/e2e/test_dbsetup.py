"""End-to-end tests of the built dbsetup: saving, the first run, Storno, files that are no settings
files, a program folder the code page cannot hold, other locales, an ordinary user, too few file
descriptors, threads or memory, and a missing display.

    DBSETUP=<dbsetup> DBSETUP_COMPANION=<dbsetup_recording_companion> python3 test_dbsetup.py

Exits with 77 (skipped) when Xvfb, xdotool or xmodmap is missing."""

import ctypes
import itertools
import os
import re
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import (FORM_TITLE, INFORMATION_TITLE, TIMEOUT, Dbsetup, computer_name,
                         cp1250, encode_password, ini, missing_tools, read_files, skip_without,
                         write_files)
from program_cases import (COMPUTER_KEY, ERROR_TITLE, FULL_SETTINGS, STORED_KEY, LinuxTarget,
                           ProgramFixture)

NOBODY = 65534
DBSETUP = Path(os.environ.get("DBSETUP", "dbsetup"))

# A host name that exercises every rule of the computer name: the domain goes, the name is cut to
# 15 characters and upper-cased, and '+' becomes '_'.
CHOSEN_HOST = "pc7-fin_ops+lab2.example.cz"
CHOSEN_COMPUTER = "PC7-FIN_OPS_LAB"

CLONE_NEWUTS = 0x04000000
libc = ctypes.CDLL(None, use_errno=True)


def can_rename_host():
    """Whether a child may get a host name of its own (a UTS namespace: root, usually)."""
    child = os.fork()
    if child == 0:
        os._exit(0 if libc.unshare(CLONE_NEWUTS) == 0 else 1)
    return os.waitpid(child, 0)[1] == 0


def renaming_host(name):
    def rename():
        if libc.unshare(CLONE_NEWUTS) != 0:
            raise OSError(ctypes.get_errno(), "unshare")
        socket.sethostname(name)
    return rename


def as_nobody():
    """Runs the program as an ordinary user, one with no right to anything of root's."""
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


class EnvironmentDisplay:
    """The same display, with more variables in the program's environment."""

    def __init__(self, display, **variables):
        self._display = display
        self._variables = variables

    def environment(self):
        return dict(self._display.environment(), **self._variables)

    def run(self, *command, check=True):
        return self._display.run(*command, check=check)


class LocaleDisplay(EnvironmentDisplay):
    """The same display, with the program started under other locale variables."""

    def environment(self):
        environment = self._display.environment()
        environment.pop("LC_ALL", None)
        environment.update(self._variables)
        return environment


class DbsetupTest(ProgramFixture, unittest.TestCase):
    """The cases only the Linux program has: what a Linux system does to it."""

    @staticmethod
    def make_target():
        return LinuxTarget()

    @property
    def display(self):
        return self.target.display

    def new_password_key(self):
        """The key of a password file written without one read before: any positive number."""
        key = int.from_bytes((self.folder / "DB.dat").read_bytes()[:4], "little", signed=True)
        self.assertGreater(key, 0)
        return key

    def assert_companion_detached(self, session, *arguments):
        """Started with the arguments, and no child of dbsetup's: a session of its own."""
        self.assert_companion_started(*arguments)
        _directory, pid, parent, session_leader, *_received = self.companion_record()
        self.assertNotEqual(int(pid), session.process.pid)
        self.assertNotEqual(int(parent), session.process.pid)
        self.assertEqual(session_leader, "1")

    def test_full_save_writes_every_key_and_starts_the_companion(self):
        write_files(self.folder, FULL_SETTINGS)
        session = self.start(self.restart_command("--reload", '"dvě slova"'))
        self.save(session, "db.firma.cz", "účetní", "nové heslo", "firma", "300000", "400000")

        self.assert_files({
            "DB.dat": encode_password(STORED_KEY, cp1250("nové heslo")),
            "DB.ini": ini("; companion database", "[Účetnictví]", "Host=db.firma.cz",
                          "User=účetní", "Database=firma", "MaxSegmentSQL=300000",
                          "MinZip=400000", "", "[Databáze]", "Host=untouched"),
            "dbsetup.ini": ini("; where the database settings live", "[Ini]", "Adresa=DB.ini",
                               "Passw=DB.dat", "Sekce=Účetnictví", "Bin=1",
                               f"{COMPUTER_KEY}=0"),
        })
        self.assert_companion_detached(session, "--reload", "dvě slova")

    def test_section_named_after_the_computer(self):
        if can_rename_host():
            computer, preexec_fn = CHOSEN_COMPUTER, renaming_host(CHOSEN_HOST)
        else:
            computer, preexec_fn = computer_name(socket.gethostname()), None
        section = f"[{computer} - Databáze]"
        stored_database = ini("[Databáze]", "Host=plain", "User=plain-user", "Database=plain",
                              "", section, "Host=old-host", "User=named-user",
                              "Database=named", "MaxSegmentSQL=100000")
        write_files(self.folder, {"dbsetup.ini": ini("[Ini]", f"{COMPUTER_KEY}=1"),
                                  "DB.ini": stored_database})
        session = self.start(self.restart_command(), preexec_fn=preexec_fn)
        # Only the host is typed: the rest is written back as read from the computer's section.
        self.save(session, "new-host")

        key = self.new_password_key()
        self.assert_files({
            "DB.dat": encode_password(key, b""),
            "DB.ini": ini("[Databáze]", "Host=plain", "User=plain-user", "Database=plain", "",
                          section, "Host=new-host", "User=named-user", "Database=named",
                          "MaxSegmentSQL=100000"),
            "dbsetup.ini": ini("[Ini]", f"{COMPUTER_KEY}=1", "Adresa=", "Passw=",
                               "Sekce=Databáze", "Bin=0"),
        })
        self.assert_companion_detached(session)

    def test_first_run_without_files_or_argument_creates_the_files(self):
        session = self.start()
        self.save(session, "h1", "u1", "p1", "db1")

        key = self.new_password_key()
        self.assert_files({
            "DB.dat": encode_password(key, b"p1"),
            "DB.ini": ini("[Databáze]", "Host=h1", "User=u1", "Database=db1"),
            "dbsetup.ini": ini("[Ini]", "Adresa=", "Passw=", "Sekce=Databáze", "Bin=0",
                               f"{COMPUTER_KEY}=0"),
        })

    def test_files_that_are_no_settings_files_are_told_and_left_alone(self):
        """Each once aborted the program, ran it out of memory or kept its window from opening."""
        def sparse(name, size, start=b""):
            with open(self.folder / name, "wb") as file:
                file.write(start)
                file.truncate(size)

        def fifo_held_open(name):
            os.mkfifo(self.folder / name)
            writer = os.open(self.folder / name, os.O_RDWR)
            self.addCleanup(os.close, writer)

        rows = {
            "a 1 TB sparse database INI file": lambda: sparse("DB.ini", 2**40),
            "the program INI file a link to /dev/zero":
                lambda: (self.folder / "dbsetup.ini").symlink_to("/dev/zero"),
            "Adresa=/dev/zero": lambda: write_files(
                self.folder, {"dbsetup.ini": ini("[Ini]", "Adresa=/dev/zero")}),
            "Passw=/dev/urandom": lambda: write_files(
                self.folder, {"dbsetup.ini": ini("[Ini]", "Passw=/dev/urandom")}),
            "a password file of 1 GB claiming 2^31 - 1 characters":
                lambda: sparse("DB.dat", 2**30, encode_password(0, b"")[:4] + b"\xff\xff\xff\x7f"),
            "a password file that is a FIFO another program holds open":
                lambda: fifo_held_open("DB.dat"),
            "a database INI file that is a FIFO another program holds open":
                lambda: fifo_held_open("DB.ini"),
        }
        for name, prepare in rows.items():
            with self.subTest(name):
                for entry in self.folder.iterdir():
                    if entry.name != "dbsetup":
                        entry.unlink()
                prepare()
                before = {entry.name: entry.lstat() for entry in self.folder.iterdir()}
                session = self.start()
                session.window(ERROR_TITLE)
                session.key("Return")
                session.window(FORM_TITLE)
                session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)
                after = {entry.name: entry.lstat() for entry in self.folder.iterdir()}
                self.assertEqual({name: (info.st_ino, info.st_size, info.st_mtime_ns)
                                  for name, info in after.items()},
                                 {name: (info.st_ino, info.st_size, info.st_mtime_ns)
                                  for name, info in before.items()})

    def test_program_folder_the_code_page_cannot_hold(self):
        """Its files would be looked for in the root folder: told, and nothing read or written."""
        folder = self.root / "漢字"
        folder.mkdir()
        shutil.copy2(DBSETUP, folder / "dbsetup")
        strays = [Path("/.ini"), Path("/DB.ini"), Path("/DB.dat"), Path("/dbsetup.ini")]
        there_before = [path for path in strays if path.exists()]
        session = Dbsetup(self.display, folder / "dbsetup", cwd=self.root)
        self.addCleanup(session.close)
        session.window(ERROR_TITLE)
        session.key("Return")
        self.assertNotEqual(session.wait_for_exit(), 0)
        self.assertEqual(os.listdir(folder), ["dbsetup"])
        self.assertEqual([path for path in strays if path.exists()], there_before)

    def test_limits_keep_ascii_digits_in_a_locale_with_digits_of_its_own(self):
        stored = ini("[Ini]", "Bin=1")
        database = ini("[Databáze]", "Host=h", "User=u", "Database=d", "MaxSegmentSQL=100000",
                       "MinZip=200000")
        for variables in ({"LANG": "ar_EG.UTF-8"}, {"LC_NUMERIC": "fa_IR.UTF-8"}):
            with self.subTest(**variables):
                write_files(self.folder, {"dbsetup.ini": stored, "DB.ini": database})
                session = Dbsetup(LocaleDisplay(self.display, **variables), self.folder / "dbsetup",
                                  cwd=self.root)
                self.addCleanup(session.close)
                # Where the system lacks the locale, the program's titles reach the window
                # properties that xdotool searches in another encoding: the patterns skip the
                # accented letters.
                session.window("Nastaven.* datab.*ze")
                session.fill(None, None, None, None, None, None)  # to OK, passing the limits
                session.key("Return")
                session.window("Varov.*")
                session.key("Return")
                session.window(INFORMATION_TITLE)
                session.key("Return")
                self.assertEqual(session.wait_for_exit(), 0)
                self.assertEqual(read_files(self.folder)["DB.ini"], database)

    def test_an_ordinary_user_learns_at_start_who_may_change_the_files(self):
        """The files and their folder are root's: before the dialog opens, a box tells the user
        that nothing can be saved (and who may change the files, which the window tests read);
        nothing is written."""
        if os.geteuid() != 0:
            self.skipTest("the files are set up as root and read as another user")
        stored = {"dbsetup.ini": ini("[Ini]", "Bin=0"),
                  "DB.ini": ini("[Databáze]", "Host=old-host", "Database=old")}
        write_files(self.folder, stored)
        os.chmod(self.folder / "DB.ini", 0o664)
        for folder in (self.root, self.folder):
            os.chmod(folder, 0o755)
        session = self.start(preexec_fn=as_nobody)
        session.window(ERROR_TITLE)
        session.key("Return")
        session.window(FORM_TITLE)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
        self.assert_files(stored)

    def test_an_ordinary_user_saves_what_only_the_files_let_them_change(self):
        """The user may change the files (one of them with a second name) but create nothing in
        the program's folder, and the files stay root's."""
        if os.geteuid() != 0:
            self.skipTest("the files are set up as root and saved as another user")
        stored = {
            "dbsetup.ini": ini("[Ini]", "Bin=0"),
            "DB.ini": ini("[Databáze]", "Host=old-host", "User=old-user", "Database=old"),
            "DB.dat": encode_password(STORED_KEY, b"old-secret"),
        }
        write_files(self.folder, stored)
        for name in stored:
            os.chmod(self.folder / name, 0o666)
        os.link(self.folder / "DB.ini", self.root / "DB-link.ini")
        for folder in (self.root, self.folder):
            os.chmod(folder, 0o755)
        session = self.start(preexec_fn=as_nobody)
        self.save(session, "new-host", None, "new-secret", None)

        self.assert_files({
            "DB.dat": encode_password(STORED_KEY, b"new-secret"),
            "DB.ini": ini("[Databáze]", "Host=new-host", "User=old-user", "Database=old"),
            "dbsetup.ini": ini("[Ini]", "Bin=0", "Adresa=", "Passw=", "Sekce=Databáze",
                               f"{COMPUTER_KEY}=0"),
        })
        self.assertEqual((self.root / "DB-link.ini").read_bytes(),
                         (self.folder / "DB.ini").read_bytes())
        for name in stored:
            owner = (self.folder / name).stat()
            self.assertEqual((owner.st_uid, owner.st_mode & 0o777), (0, 0o666), name)


def limited(user, **limits):
    """Runs the program under resource limits, each the number for RLIMIT_<name>, the same soft
    and hard; as nobody when user is "nobody", else as the test runs."""
    def prepare():
        if user == "nobody":
            as_nobody()
        for name, value in limits.items():
            resource.setrlimit(getattr(resource, "RLIMIT_" + name), (value, value))
    return prepare


class ScarceResourcesTest(ProgramFixture, unittest.TestCase):
    """Each limit once left dbsetup waiting forever or aborted it; now it ends with exit code 1,
    a box or one line on stderr, and nothing written. Where root is exempt from a limit, or the
    program sees other files as an ordinary user, the cases run as both."""

    STORED = {
        "dbsetup.ini": ini("[Ini]", "Adresa=DB.ini", "Passw=DB.dat", "Bin=1"),
        "DB.ini": ini("[Databáze]", "Host=h", "User=u", "Database=d", "MaxSegmentSQL=100000"),
        "DB.dat": encode_password(STORED_KEY, b"secret"),
    }

    @staticmethod
    def make_target():
        return LinuxTarget()

    def setUp(self):
        super().setUp()
        for folder in (self.root, self.folder):
            os.chmod(folder, 0o755)
        write_files(self.folder, self.STORED)
        # An ordinary user may change the files (not create others): nothing to tell at start.
        for name in self.STORED:
            os.chmod(self.folder / name, 0o666)
        self.display = self.target.display

    def limit_address_space(self):
        """AddressSanitizer reserves terabytes of address space for its shadow memory at start:
        under a limit on it the sanitized program cannot start at all."""
        if b"__asan_init" in DBSETUP.read_bytes():
            self.skipTest("AddressSanitizer needs more address space than the limit leaves")

    def users(self):
        """Root, and an ordinary user, whom some limits hold and root not; without root, the one
        running the test."""
        return ["root", "nobody"] if os.geteuid() == 0 else ["tester"]

    def assert_ends_in_one_line(self, user, message, **limits):
        """Ends without a window, in a line of its own after any of Qt's warnings."""
        before = read_files(self.folder)
        result = subprocess.run([self.folder / "dbsetup"], cwd=self.folder,
                                env=self.display.environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=TIMEOUT,
                                preexec_fn=limited(user, **limits))
        self.assertEqual(result.returncode, 1, result.stderr)
        lines = result.stderr.splitlines()
        self.assertEqual([line for line in lines if line.startswith("dbsetup:")], lines[-1:])
        self.assertRegex(lines[-1], f"^dbsetup: {message} \\(.+\\)$")
        self.assertEqual(read_files(self.folder), before)

    def test_too_few_file_descriptors(self):
        """Once an Error box whose picture never came, as the X server's shared memory for it
        arrives as a descriptor of its own: with 7 at start (as nobody, GLib's abort for want of
        a pipe), with 8 during the save, the save's lock held."""
        for user, descriptors in itertools.product(self.users(), (7, 8)):
            with self.subTest(user=user, descriptors=descriptors):
                self.assert_ends_in_one_line(
                    user, "cannot open a window, too few file descriptors are free",
                    NOFILE=descriptors)

    def test_no_thread(self):
        """Once no window and a wait without end for the thread Qt could not start. A thread's
        stack, as large as the stack limit, cannot fit in an address space smaller than that;
        an ordinary user may also be held to one process, which root is not."""
        cases = [(user, {"STACK": 16 * 2**30, "AS": 8 * 2**30}) for user in self.users()]
        cases += [(user, {"NPROC": 1}) for user in self.users() if user != "root"]
        for user, limits in cases:
            with self.subTest(user=user, **limits):
                if "AS" in limits:
                    self.limit_address_space()
                self.assert_ends_in_one_line(
                    user, "cannot open a window, the system starts no more threads", **limits)

    def test_out_of_memory_while_reading(self):
        """Once std::bad_alloc aborted the program, with no word. The address space is what the
        dialog took with small files, and half of a 60 MB database INI file more: too little to
        read that file, enough for a box. The box says it in Czech; the system's own words go to
        stderr."""
        self.limit_address_space()
        big = ini("[Databáze]", "Host=h", "User=u", "Database=d") + b"; padding\r\n" * 5_500_000
        # One malloc arena: each thread's own would reserve 64 MB of address space, or not,
        # depending on where the system puts it.
        display = EnvironmentDisplay(self.display, MALLOC_ARENA_MAX="1")
        for user in self.users():
            with self.subTest(user=user):
                write_files(self.folder, self.STORED)
                session = Dbsetup(display, self.folder / "dbsetup", cwd=self.folder,
                                  preexec_fn=limited(user))
                self.addCleanup(session.close)
                session.window(FORM_TITLE)
                status = Path(f"/proc/{session.process.pid}/status").read_text()
                dialog = int(re.search(r"^VmPeak:\s+(\d+) kB", status, re.M)[1]) * 1024
                session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)

                write_files(self.folder, {"DB.ini": big})
                os.chmod(self.folder / "DB.ini", 0o666)
                before = read_files(self.folder)
                session = Dbsetup(display, self.folder / "dbsetup", cwd=self.folder,
                                  preexec_fn=limited(user, AS=dialog + len(big) // 2))
                self.addCleanup(session.close)
                session.window(ERROR_TITLE)
                self.assertRegex(session.output(), r"(?m)^dbsetup: out of memory \(.+\)$")
                session.key("Return")
                self.assertEqual(session.wait_for_exit(), 1)
                self.assertEqual(read_files(self.folder), before)


class NoDisplayTest(unittest.TestCase):
    def test_says_so_in_one_line_and_fails(self):
        with tempfile.TemporaryDirectory(prefix="dbsetup-e2e-") as folder:
            shutil.copy2(DBSETUP, Path(folder) / "dbsetup")
            environment = {name: value for name, value in os.environ.items()
                           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            result = subprocess.run([Path(folder) / "dbsetup"], env=environment, cwd=folder,
                                    stdin=subprocess.DEVNULL, capture_output=True,
                                    timeout=TIMEOUT)
            self.assertGreater(result.returncode, 0, "a signal is no way to end")
            output = result.stdout + result.stderr
            self.assertEqual(len(output.splitlines()), 1, output)
            self.assertEqual(os.listdir(folder), ["dbsetup"])


if __name__ == "__main__":
    skip_without(missing_tools())
    unittest.main(verbosity=2)
