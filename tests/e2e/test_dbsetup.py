"""End-to-end tests of the built dbsetup: saving, the first run, Storno and a missing display.

    DBSETUP=<dbsetup> DBSETUP_COMPANION=<dbsetup_recording_companion> python3 test_dbsetup.py

Exits with 77 (skipped) when Xvfb, xdotool or xmodmap is missing."""

import ctypes
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from e2e_support import (CONFIRMATION_TITLE, FORM_TITLE, INFORMATION_TITLE, STORNO_CENTRE,
                         TIMEOUT, Dbsetup, VirtualDisplay, cp1250, encode_password,
                         missing_tools, read_files, wait_until, write_files)

DBSETUP = Path(os.environ.get("DBSETUP", "dbsetup"))
COMPANION = Path(os.environ.get("DBSETUP_COMPANION", "dbsetup_recording_companion"))

COMPUTER_KEY = "Jméno počítače v hlavičce"
STORED_KEY = -7777

# A host name that exercises every rule of the computer name: the domain goes, the name is cut to
# 15 characters and upper-cased, and '+' becomes '_'.
CHOSEN_HOST = "pc7-fin_ops+lab2.example.cz"
CHOSEN_COMPUTER = "PC7-FIN_OPS_LAB"

CLONE_NEWUTS = 0x04000000
libc = ctypes.CDLL(None, use_errno=True)


def ini(*lines):
    return cp1250("".join(line + "\r\n" for line in lines))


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


def computer_name(host):
    return re.sub(r"[^A-Z0-9_-]", "_", host.split(".")[0][:15].upper())


class DbsetupTest(unittest.TestCase):
    """Each test: a program folder holding a copy of dbsetup, a display, and a companion."""

    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="dbsetup-e2e-")).resolve()
        self.addCleanup(shutil.rmtree, self.root)
        self.folder = self.root / "program"
        self.folder.mkdir()
        shutil.copy2(DBSETUP, self.folder / "dbsetup")
        # The companion lies apart, so its working directory tells where it was started.
        (self.root / "companion").mkdir()
        self.companion = self.root / "companion" / "dbsetup_recording_companion"
        shutil.copy2(COMPANION, self.companion)
        self.record = self.root / "record.txt"
        self.display = self.enterContext(VirtualDisplay())

    def restart_command(self, *arguments):
        return " ".join([str(self.companion), str(self.record), *arguments])

    def start(self, *arguments, preexec_fn=None):
        session = Dbsetup(self.display, self.folder / "dbsetup", arguments, cwd=self.root,
                          preexec_fn=preexec_fn)
        self.addCleanup(session.close)
        return session

    def save(self, session, *fields):
        """Types into the form, confirms the save and acknowledges the report of success."""
        session.window(FORM_TITLE)
        session.fill(*fields)
        session.key("Return")
        session.window(CONFIRMATION_TITLE)
        session.key("Return")  # the focus is on "Ano"
        session.window(INFORMATION_TITLE)
        session.key("Return")
        self.assertEqual(session.wait_for_exit(), 0)

    def assert_files(self, expected):
        # No other file either: nothing left behind by writing through temporary files.
        self.assertEqual(read_files(self.folder), expected)

    def new_password_key(self):
        """The key of a password file written without one read before: any positive number."""
        key = int.from_bytes((self.folder / "DB.dat").read_bytes()[:4], "little", signed=True)
        self.assertGreater(key, 0)
        return key

    def assert_companion_started(self, session, *arguments):
        record = wait_until(lambda: self.record.exists() and self.record.read_text("utf-8"),
                            "record of the companion").split("\n")
        directory, pid, parent, session_leader, *received = record[:-1]
        self.assertEqual(directory, str(self.companion.parent))
        self.assertNotEqual(int(pid), session.process.pid)
        self.assertNotEqual(int(parent), session.process.pid)
        self.assertEqual(session_leader, "1")
        self.assertEqual(received, list(arguments))

    def assert_companion_not_started(self):
        # dbsetup returns from starting a program only once it runs, so after dbsetup has ended
        # a companion it started is still running or has left its record.
        running = []
        for process in Path("/proc").iterdir():
            try:
                running.append(Path(process / "exe").resolve(strict=True))
            except OSError:
                pass
        self.assertNotIn(self.companion, running)
        self.assertFalse(self.record.exists())

    def test_full_save_writes_every_key_and_starts_the_companion(self):
        stored = {
            "dbsetup.ini": ini("; where the database settings live", "[Ini]", "Adresa=DB.ini",
                               "Passw=DB.dat", "Sekce=Účetnictví", "Bin=0x1"),
            "DB.ini": ini("; companion database", "[Účetnictví]", "Host=old-host",
                          "User=old-user", "Database=old", "MaxSegmentSQL=100000",
                          "MinZip=200000", "", "[Databáze]", "Host=untouched"),
            "DB.dat": encode_password(STORED_KEY, b"old-secret"),
        }
        write_files(self.folder, stored)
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
        self.assert_companion_started(session, "--reload", "dvě slova")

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
        self.assert_companion_started(session)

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

    def test_storno_changes_nothing_and_starts_nothing(self):
        stored = {
            "dbsetup.ini": ini("[Ini]", "Bin=1"),
            "DB.ini": ini("[Databáze]", "Host=old-host", "Database=old"),
            "DB.dat": encode_password(STORED_KEY, b"old-secret"),
        }
        for how in ("Escape", "click"):
            with self.subTest(how):
                write_files(self.folder, stored)
                session = self.start(self.restart_command())
                form = session.window(FORM_TITLE)
                session.fill("new-host", "new-user", "new-secret", "new")
                if how == "click":
                    session.click(form, STORNO_CENTRE)
                else:
                    session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)
                self.assert_files(stored)
                self.assert_companion_not_started()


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
    missing = missing_tools()
    if missing:
        print("skipped: missing " + ", ".join(missing))
        sys.exit(77)
    unittest.main(verbosity=2)
