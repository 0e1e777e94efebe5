"""dbsetup.exe under Wine where Windows users meet it: a program folder that only an administrator
may change, opened by an ordinary user, once with the rights an administrator has without
elevation, and a copy of a settings file in the user's VirtualStore, which older programs read
instead of the file.

    DBSETUP=<dbsetup.exe> DBSETUP_LIMITED_START=<dbsetup_limited_start.exe> \
    python3 test_wine_rights.py

Exits with 77 (skipped) when Wine or the X tools are missing; the ordinary user's case needs
root, to set up root's folder and to become another user."""

import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import (FORM_TITLE, Dbsetup, encode_password, ini, missing_tools, read_files,
                         skip_without, wait_until, write_files)
from program_cases import ERROR_TITLE, STORED_KEY
from wine_support import WineDisplay, WineTarget, missing_wine_tools

NOBODY = 65534
WARNING_TITLE = "Varování"
QUESTION_TITLE = "Potvrzení"


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


class NobodyWineTarget(WineTarget):
    """Wine run as an ordinary Unix user, nobody, in a prefix and home of that user's own: Wine
    shows root's files and folders to it as an administrator's, which it may not change."""

    def __enter__(self):
        self._home = Path(tempfile.mkdtemp(prefix="dbsetup-nobody-"))
        os.chown(self._home, NOBODY, NOBODY)
        return super().__enter__()

    def make_display(self, display, prefix):
        os.chown(prefix, NOBODY, NOBODY)
        return WineDisplay(display, prefix, preexec_fn=as_nobody, home=self._home)

    def __exit__(self, *exception):
        super().__exit__(*exception)
        shutil.rmtree(self._home, ignore_errors=True)

    def native_path(self, path):
        # Outside the prefix's C: drive: on Z:, the whole Unix file system.
        return "Z:" + str(path).replace("/", "\\")


class RightsCase:
    """Each test: a program folder of root's, where it says, with the program in it."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.target = cls.make_target()
        cls.enterClassContext(cls.target)

    def make_program_folder(self, folder):
        folder.mkdir(parents=True)
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.folder = folder
        shutil.copy2(os.environ["DBSETUP"], folder / "dbsetup.exe")
        os.chmod(folder / "dbsetup.exe", 0o755)

    def start(self):
        session = self.target.start(self.folder / "dbsetup.exe", (), self.folder.parent)
        self.addCleanup(session.close)
        return session


def administrators_folder(case):
    """A program folder of root's with the program and settings files that only root may change,
    as Program Files is only the administrators'; the files as they were."""
    work = Path(tempfile.mkdtemp(prefix="dbsetup-admin-"))
    case.addCleanup(shutil.rmtree, work, ignore_errors=True)
    os.chmod(work, 0o755)
    case.make_program_folder(work / "Firma")
    stored = {
        "dbsetup.ini": ini("[Ini]", "Bin=0"),
        "DB.ini": ini("[Databáze]", "Host=old-host", "Database=old"),
        "DB.dat": encode_password(STORED_KEY, b"old-secret"),
    }
    write_files(case.folder, stored)
    for name in stored:
        os.chmod(case.folder / name, 0o644)
    os.chmod(case.folder, 0o755)
    return stored


class AdministratorsFolderTest(RightsCase, unittest.TestCase):
    """The settings in a folder that only an administrator may change, as Program Files is, opened
    by an ordinary user: the start says so (Wine makes every process elevated already, so there
    is no restart as administrator to offer, which Windows would offer), OK says why it cannot
    save before it asks to confirm, and nothing is written."""

    @staticmethod
    def make_target():
        return NobodyWineTarget()

    def test_the_start_tells_and_nothing_is_written(self):
        if os.geteuid() != 0:
            self.skipTest("root's folder is set up as root and opened as another user")
        stored = administrators_folder(self)

        session = self.start()
        session.window(ERROR_TITLE)  # administrator's rights are needed to change the files
        session.key("Return")
        session.window(FORM_TITLE)
        session.fill("new-host")
        session.key("Return")
        session.window(ERROR_TITLE)  # why nothing can be saved, before any confirmation
        session.key("Return")
        session.window(FORM_TITLE)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
        self.assertEqual(read_files(self.folder, skip=("dbsetup.exe",)), stored)


class RestartForTheRightsTest(RightsCase, unittest.TestCase):
    """The same folder opened by an administrator without elevation (the filtered token, which
    dbsetup_limited_start gives): the start offers to start again with the rights. Wine has no
    elevation to give and starts the program again with the same rights, as Windows does where it
    grants none: the program started again asks no more, but says in one Error box that the
    rights could not be had, and opens the dialog."""

    @staticmethod
    def make_target():
        return NobodyWineTarget()

    def shown_window(self, title):
        """The visible window of that title, of whichever process, given the focus."""
        def shown():
            return self.target.display.run("xdotool", "search", "--all", "--onlyvisible",
                                           "--name", f"^{title}$", check=False).split()
        windows = wait_until(shown, f"window \"{title}\"")
        self.assertEqual(len(windows), 1, title)
        self.target.display.run("xdotool", "windowfocus", "--sync", windows[0])
        return windows[0]

    def key(self, key):
        self.target.display.run("xdotool", "key", "--delay", "20", key)

    def programs_running(self):
        program = self.target.native_path(self.folder / "dbsetup.exe").encode()
        running = []
        for process in Path("/proc").iterdir():
            try:
                if program in (process / "cmdline").read_bytes():
                    running.append(process.name)
            except OSError:
                pass
        return running

    def test_offered_once(self):
        if os.geteuid() != 0:
            self.skipTest("root's folder is set up as root and opened as another user")
        stored = administrators_folder(self)
        launcher = self.folder.parent / "dbsetup_limited_start.exe"
        shutil.copy2(os.environ["DBSETUP_LIMITED_START"], launcher)
        os.chmod(launcher, 0o755)
        native = self.target.native_path
        session = Dbsetup(self.target.display, "wine",
                          [native(launcher), native(self.folder / "dbsetup.exe")],
                          cwd=self.folder.parent, preexec_fn=self.target.display.preexec_fn)
        self.addCleanup(session.close)

        self.shown_window(QUESTION_TITLE)  # start again with an administrator's rights?
        self.key("a")  # Ano: this one ends, another starts
        self.assertEqual(session.wait_for_exit(), 0)
        self.shown_window(ERROR_TITLE)  # the rights could not be had; no question again
        self.key("Return")
        self.shown_window(FORM_TITLE)
        self.key("Escape")
        wait_until(lambda: not self.programs_running(), "end of the program started again")
        self.assertEqual(read_files(self.folder, skip=("dbsetup.exe",)), stored)


class VirtualStoreTest(RightsCase, unittest.TestCase):
    """Older programs without a manifest read a user's VirtualStore copy of a file under Program
    Files instead of the file: the start names both, and neither is changed."""

    @staticmethod
    def make_target():
        return WineTarget()

    def test_a_copy_is_named_at_start(self):
        drive_c = self.target.drive_c
        self.make_program_folder(drive_c / "Program Files" / "Firma")
        stored = ini("[Databáze]", "Host=in-program-files")
        write_files(self.folder, {"DB.ini": stored})
        users = [user for user in (drive_c / "users").iterdir()
                 if user.name not in ("Public", "public")]
        self.assertEqual(len(users), 1, users)
        store = users[0] / "AppData" / "Local" / "VirtualStore" / "Program Files" / "Firma"
        store.mkdir(parents=True)
        self.addCleanup(shutil.rmtree, store, ignore_errors=True)
        copy = ini("[Databáze]", "Host=in-the-copy")
        write_files(store, {"DB.ini": copy})

        session = self.start()
        session.window(WARNING_TITLE)  # the copy, named beside the file
        session.key("Return")
        session.window(FORM_TITLE)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
        self.assertEqual(read_files(self.folder, skip=("dbsetup.exe",)), {"DB.ini": stored})
        self.assertEqual((store / "DB.ini").read_bytes(), copy)


if __name__ == "__main__":
    skip_without(missing_tools() + missing_wine_tools())
    unittest.main(verbosity=2)
