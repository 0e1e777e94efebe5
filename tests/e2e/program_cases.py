"""The one fixture of the end-to-end tests, and the cases every build of dbsetup passes, written
once against a target: the Linux program on a virtual X display (LinuxTarget here), or
dbsetup.exe under Wine (wine_support.py). test_dbsetup.py adds the cases only Linux has.

A target says how a program folder is made, how the program is started and how paths look to it;
the cases only say what a user does and what must come of it."""

import os
import shutil
import socket
import subprocess
import tempfile
from pathlib import Path

from e2e_support import (CONFIRMATION_TITLE, FORM_TITLE, INFORMATION_TITLE, STORNO_CENTRE,
                         Dbsetup, VirtualDisplay, computer_name, cp1250, encode_password, ini,
                         read_files, wait_until, write_files)

ERROR_TITLE = "Chyba"
COMPUTER_KEY = "Jméno počítače v hlavičce"
STORED_KEY = -7777

# Every setting the dialog edits stored, between a comment and a section it must leave alone, with
# the bit field in hexadecimal: what the full saves start from.
FULL_SETTINGS = {
    "dbsetup.ini": ini("; where the database settings live", "[Ini]", "Adresa=DB.ini",
                       "Passw=DB.dat", "Sekce=Účetnictví", "Bin=0x1"),
    "DB.ini": ini("; companion database", "[Účetnictví]", "Host=old-host", "User=old-user",
                  "Database=old", "MaxSegmentSQL=100000", "MinZip=200000", "", "[Databáze]",
                  "Host=untouched"),
    "DB.dat": encode_password(STORED_KEY, b"old-secret"),
}

# The form's fixed layout, in client coordinates: the three text fields above the password.
CLIENT_SIZE = (327, 310)
EDIT2_TOP_LEFT = (15 + 85, 16 + 44)
EDIT3_TOP_LEFT = (15 + 85, 16 + 68)
EDIT4_TOP_LEFT = (15 + 85, 16 + 92)
EDIT_SIZE = (200, 21)


class LinuxTarget:
    """The Linux program, copied into a program folder of its own."""

    program = "dbsetup"
    companion_name = "dbsetup_recording_companion"
    # What the companion's record is written in: its arguments as the system passed them.
    record_encoding = "utf-8"

    def __init__(self):
        self.display = VirtualDisplay()

    def __enter__(self):
        self.display.__enter__()
        return self

    def __exit__(self, *exception):
        self.display.__exit__(*exception)

    def make_root(self):
        return Path(tempfile.mkdtemp(prefix="dbsetup-e2e-")).resolve()

    def native_path(self, path):
        return str(path)

    def start(self, program, arguments, cwd, preexec_fn=None):
        return Dbsetup(self.display, program, arguments, cwd=cwd, preexec_fn=preexec_fn)

    def computer(self):
        return computer_name(socket.gethostname())

    def make_read_only(self, path):
        # A file nobody may write counts as read-only, for root too, as the attribute does.
        path.chmod(0o444)


class ProgramFixture:
    """Each test: a program folder holding a copy of the program and nothing else, a companion in
    a folder of its own, and the target's display for the whole class. A subclass names the
    target in `make_target`."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.target = cls.make_target()
        cls.enterClassContext(cls.target)

    def setUp(self):
        self.root = self.target.make_root()
        self.addCleanup(shutil.rmtree, self.root)
        # A program folder that holds nothing but the program.
        self.folder = self.root / "program"
        self.folder.mkdir()
        self.program = self.folder / self.target.program
        shutil.copy2(os.environ["DBSETUP"], self.program)
        # The companion lies apart, so its working directory tells where it was started.
        (self.root / "companion").mkdir()
        self.companion = self.root / "companion" / self.target.companion_name
        shutil.copy2(os.environ["DBSETUP_COMPANION"], self.companion)
        self.record = self.root / "record.txt"

    # --- helpers

    def start(self, *arguments, **options):
        session = self.target.start(self.program, arguments, self.root, **options)
        self.addCleanup(session.close)
        return session

    def restart_command(self, *arguments):
        native = self.target.native_path
        return " ".join([native(self.companion), native(self.record), *arguments])

    def assert_files(self, expected):
        self.assertEqual(read_files(self.folder, skip=(self.target.program,)), expected)

    def answer(self, session, title, key="Return"):
        """Answers the box of that title, and waits until it has gone."""
        box = session.window(title)
        session.key(key)

        def closed():
            shown = session.display.run("xdotool", "search", "--all", "--onlyvisible", "--name",
                                        f"^{title}$", check=False)
            return box not in shown.split()
        wait_until(closed, f"closing of the box \"{title}\"")

    def confirm_save(self, session, *fields):
        session.window(FORM_TITLE)
        session.fill(*fields)
        session.key("Return")
        self.answer(session, CONFIRMATION_TITLE)  # the focus is on "Ano"

    def save(self, session, *fields):
        """Types into the form, confirms the save and acknowledges the report of success."""
        self.confirm_save(session, *fields)
        self.answer(session, INFORMATION_TITLE)
        self.assertEqual(session.wait_for_exit(), 0)

    def companion_record(self):
        """What the companion wrote of how it was started: its working directory, its process,
        its parent process, its session's leader and its arguments."""
        record = wait_until(lambda: self.record.exists() and self.record.read_bytes(),
                            "record of the companion")
        return record.decode(self.target.record_encoding).split("\n")[:-1]

    def assert_companion_started(self, *arguments):
        directory, _pid, _parent, _leader, *received = self.companion_record()
        self.assertEqual(directory, self.target.native_path(self.companion.parent))
        self.assertEqual(received, list(arguments))

    def assert_companion_not_started(self):
        # dbsetup returns from starting a program only once it runs, so after dbsetup has ended
        # a companion it started is still running or has left its record. A running one names
        # its path on its command line, under Wine its Windows path.
        companion = self.target.native_path(self.companion).encode()
        command_lines = []
        for process in Path("/proc").iterdir():
            try:
                command_lines.append((process / "cmdline").read_bytes())
            except OSError:
                pass
        self.assertFalse([line for line in command_lines if companion in line])
        self.assertFalse(self.record.exists())

    def copied_texts(self, session, *copy):
        """The texts of the fields in tab order from the focused one, through the clipboard; a
        field whose `copy` is False is passed over (a password cannot be copied). Each text
        must differ from the one before: Wine hands a copied text to X a moment later, so the
        clipboard is read until it changes."""
        texts = []
        previous = None
        for wanted in copy:
            if wanted:
                session.key("ctrl+a", "ctrl+c")

                def changed():
                    result = subprocess.run(
                        ["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                        env=session.display.environment(), timeout=60)
                    text = result.stdout.decode("utf-8", errors="replace")
                    return result.returncode == 0 and text != previous and (text,)
                previous = wait_until(changed, "copied text")[0]
                texts.append(previous)
            else:
                texts.append(None)
            session.key("Tab")
        return texts

    # Neither display has a window manager, and both programs map their client area as an X
    # window: Qt on X, and Wine, which draws no frame of its own there.

    def client_size(self, session, window):
        geometry = session.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in geometry.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def grab(self, session, window):
        """The window's client area as a PNG file, once it is drawn (Wine maps a window black
        and paints it a moment later)."""
        picture = self.root / "window.png"

        def drawn():
            session.display.run("import", "-window", window, str(picture))
            return int(self.colour_count(picture)) > 1
        wait_until(drawn, "window drawn")
        return picture

    def colour_count(self, picture):
        return subprocess.run(["convert", str(picture), "-format", "%k", "info:"],
                              capture_output=True, text=True, check=True, timeout=60).stdout

    def crop(self, picture, top_left, size, name, inset=3):
        """A part of the picture; by default inside a control's frame, where its text is."""
        out = self.root / name
        subprocess.run(["convert", str(picture), "-crop",
                        f"{size[0] - 2 * inset}x{size[1] - 2 * inset}"
                        f"+{top_left[0] + inset}+{top_left[1] + inset}", "+repage", str(out)],
                       check=True, timeout=60)
        return out

    def differing_pixels(self, first, second):
        result = subprocess.run(["compare", "-metric", "AE", str(first), str(second), "null:"],
                                capture_output=True, text=True, timeout=60)
        return int(float(result.stderr.split()[0]))



class ProgramCases(ProgramFixture):
    """The cases every build passes."""

    # --- the cases

    def test_dialog_shows_the_files_in_code_page_1250_and_the_password_as_stars(self):
        write_files(self.folder, {
            "dbsetup.ini": ini("[Ini]", "Sekce=Účetnictví", "Bin=1"),
            "DB.ini": ini("[Účetnictví]", "Host=db.firma.cz", "User=******",
                          "Database=účetní data"),
            "DB.dat": encode_password(STORED_KEY, cp1250("tajné!")),
        })
        session = self.start()
        window = session.window(FORM_TITLE)
        self.assertEqual(self.client_size(session, window), CLIENT_SIZE)
        self.assertEqual(self.copied_texts(session, True, True, False, True),
                         ["db.firma.cz", "******", None, "účetní data"])
        # The user field holds six stars, the password six letters: with the focus elsewhere the
        # two fields look alike only if the password shows as stars.
        picture = self.grab(session, window)
        user = self.crop(picture, EDIT2_TOP_LEFT, EDIT_SIZE, "user.png")
        password = self.crop(picture, EDIT3_TOP_LEFT, EDIT_SIZE, "password.png")
        self.assertEqual(self.differing_pixels(user, password), 0,
                         "the password is not shown as six stars")
        # Letters outside Latin-1 are drawn too: a font that lacks them must not blank the field.
        name = self.crop(picture, EDIT4_TOP_LEFT, EDIT_SIZE, "name.png")
        self.assertGreater(int(self.colour_count(name)), 1, "the name is not shown")
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)

    def test_escape_and_storno_change_nothing(self):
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

    def test_full_save_edits_the_files_in_place_and_restarts_the_companion(self):
        write_files(self.folder, FULL_SETTINGS)
        # No quotes inside the argument: on Windows the program's command line is split where
        # quotes only group, so its one argument cannot hold one (test_dbsetup.py has them).
        # Only the first argument is the companion's command line; a second one is ignored.
        session = self.start(self.restart_command("--reload", "/x"), "--second-argument")
        self.confirm_save(session, "db.firma.cz", "novak", "new secret", "firma", "300000",
                          "400000")
        self.answer(session, INFORMATION_TITLE)
        self.assertEqual(session.wait_for_exit(), 0)

        self.assert_files({
            "DB.dat": encode_password(STORED_KEY, b"new secret"),
            "DB.ini": ini("; companion database", "[Účetnictví]", "Host=db.firma.cz",
                          "User=novak", "Database=firma", "MaxSegmentSQL=300000",
                          "MinZip=400000", "", "[Databáze]", "Host=untouched"),
            "dbsetup.ini": ini(
                "; where the database settings live", "[Ini]", "Adresa=DB.ini", "Passw=DB.dat",
                "Sekce=Účetnictví", "Bin=1", f"{COMPUTER_KEY}=0"),
        })
        self.assert_companion_started("--reload", "/x")

    def test_blank_name_and_confirmation_boxes_write_nothing(self):
        stored = {"DB.ini": ini("[Databáze]", "Host=old-host", "Database=old")}
        write_files(self.folder, stored)
        session = self.start(self.restart_command())
        session.window(FORM_TITLE)
        session.fill(None, None, None, "   ")
        session.key("Return")
        # The blank name is refused, the form stays open ...
        self.answer(session, ERROR_TITLE)
        session.window(FORM_TITLE)
        session.key("shift+Tab")  # from OK back to the name
        session.fill("new")
        session.key("Return")
        # ... and "Ne" in the confirmation box goes back to the form, still writing nothing.
        self.answer(session, CONFIRMATION_TITLE, "n")
        session.window(FORM_TITLE)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
        self.assert_files(stored)
        self.assert_companion_not_started()

    def test_read_only_database_ini_is_told_before_anything_is_written(self):
        stored = {
            "dbsetup.ini": ini("[Ini]", "Bin=1"),
            "DB.ini": ini("[Databáze]", "Host=old-host", "Database=old"),
            "DB.dat": encode_password(STORED_KEY, b"old-secret"),
        }
        write_files(self.folder, stored)
        self.target.make_read_only(self.folder / "DB.ini")
        session = self.start(self.restart_command())
        self.answer(session, ERROR_TITLE)  # told at start: the file may not be changed
        session.window(FORM_TITLE)
        session.fill("new-host")
        session.key("Return")
        # Why nothing can be saved, before the user is asked to confirm; the dialog stays open.
        self.answer(session, ERROR_TITLE)
        session.window(FORM_TITLE)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)
        self.assert_files(stored)
        self.assert_companion_not_started()

    def test_section_named_after_the_computer(self):
        section = f"[{self.target.computer()} - Databáze]"
        write_files(self.folder, {
            "dbsetup.ini": ini("[Ini]", f"{COMPUTER_KEY}=1"),
            "DB.ini": ini("[Databáze]", "Host=plain", "Database=plain", "", section,
                          "Host=old-host", "Database=named"),
        })
        session = self.start()
        self.confirm_save(session, "new-host")
        self.answer(session, INFORMATION_TITLE)
        self.assertEqual(session.wait_for_exit(), 0)
        self.assertEqual(read_files(self.folder)["DB.ini"],
                         ini("[Databáze]", "Host=plain", "Database=plain", "", section,
                             "Host=new-host", "Database=named", "User="))

