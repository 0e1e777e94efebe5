"""dbsetup.exe under Wine where Windows users meet it: a program folder that only an administrator
may change, opened by an ordinary user, and a copy of a settings file in the user's VirtualStore,
which older programs read instead of the file.

    DBSETUP=<dbsetup.exe> python3 test_wine_rights.py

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

from e2e_support import (FORM_TITLE, encode_password, ini, missing_tools, read_files, skip_without,
                         write_files)
from program_cases import ERROR_TITLE, STORED_KEY
from wine_support import WineDisplay, WineTarget, missing_wine_tools

NOBODY = 65534
WARNING_TITLE = "Varování"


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
        work = Path(tempfile.mkdtemp(prefix="dbsetup-admin-"))
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        os.chmod(work, 0o755)
        self.make_program_folder(work / "Firma")
        stored = {
            "dbsetup.ini": ini("[Ini]", "Bin=0"),
            "DB.ini": ini("[Databáze]", "Host=old-host", "Database=old"),
            "DB.dat": encode_password(STORED_KEY, b"old-secret"),
        }
        write_files(self.folder, stored)
        for name in stored:
            os.chmod(self.folder / name, 0o644)
        os.chmod(self.folder, 0o755)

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
