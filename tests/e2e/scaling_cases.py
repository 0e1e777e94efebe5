"""The windows at every scaling a user may set, from 100 % to 200 %: the settings dialog and the
message boxes show every text whole, no label runs under a control, and a box is as wide as the
text it draws. Written once against a target (see program_cases.py): the Linux program with
QT_SCALE_FACTOR (test_scaling.py), or dbsetup.exe under Wine with the prefix's LogPixels
(wine_support.py).

The checks read the window as drawn, in device pixels, and know of the layout only what stays put
at every scaling: where the labels start, the rows of the controls, the margins of the message
box. Where a control begins they find on the screen: its field is white, which no text on the
window's background ever is. A window is read once it is drawn, and then only by its pixels, so
nothing depends on timing.

Set DBSETUP_SCREENSHOTS to a folder to keep the pictures."""

import os
import shutil
import subprocess
from pathlib import Path

from e2e_support import (CONFIRMATION_TITLE, FORM_TITLE, INFORMATION_TITLE, cp1250,
                         encode_password, ini, wait_until, write_files)
from program_cases import ProgramCases

ERROR_TITLE = "Chyba"
WHITE = b"\xff\xff\xff"
BLACK = b"\x00\x00\x00"
MAGENTA = b"\xff\x00\xff"

# The scalings Windows offers up to 200 %, as dots per inch.
DPIS = (96, 120, 144, 168, 192)

# The design's 96-dpi pixels: where each label starts (form coordinates, the group box's
# included), the first pixel row of the control beside it and the label's 13-pixel line.
# Label6 lies under Label5, by the foot of the first spin edit.
LABEL_ROWS = (
    ("Label1", (27, 40), 36),
    ("Label2", (27, 64), 60),
    ("Label3", (27, 88), 84),
    ("Label4", (27, 112), 108),
    ("Label5", (15, 184), 180),
    ("Label6", (15, 200), 180),
    ("Label7", (15, 224), 220),
)
LINE = 13
# Each label ends this far before its control; the control's sunken frame is the first 2 pixels of
# it. The strip between must show the window's background only.
LABEL_GAP = 6
FRAME = 2

# The message box: its text starts at (56, 16), the label ends 8 pixels before the right edge,
# the buttons' tops lie 35 pixels above the bottom.
TEXT_LEFT, TEXT_TOP, TEXT_RIGHT_MARGIN, BUTTON_ROW = 56, 16, 8, 35


class Picture:
    """A PNG file's pixels, read with ImageMagick."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                              text=True, check=True, timeout=60).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.data = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"],
                                   capture_output=True, check=True, timeout=60).stdout

    def holds(self, colour):
        """Whether some pixel is of the colour."""
        start = self.data.find(colour)
        while start != -1 and start % 3:
            start = self.data.find(colour, start + 1)
        return start != -1

    def has_black_row(self):
        row = 3 * self.width
        black = BLACK * self.width
        return any(self.data[y * row:(y + 1) * row] == black for y in range(self.height))

    def pixel(self, x, y):
        start = 3 * (y * self.width + x)
        return self.data[start:start + 3]

    def columns_with(self, xs, ys, test):
        """The columns of xs in which some pixel of the rows ys passes test."""
        return [x for x in xs if any(test(self.pixel(x, y)) for y in ys)]

    def rows_with(self, xs, ys, test):
        return [y for y in ys if any(test(self.pixel(x, y)) for x in xs)]


def device(logical, ratio):
    """A logical coordinate in device pixels, rounded as Qt rounds it."""
    return int(logical * ratio + 0.5)


def lines_of(rows, ratio):
    """The lines of text that the rows holding ink make, as (first, last) row: rows less than half
    a line apart belong to one line, as an accent does to its letter."""
    lines = []
    for row in rows:
        if lines and row - lines[-1][1] < LINE / 2 * ratio:
            lines[-1] = (lines[-1][0], row)
        else:
            lines.append((row, row))
    return lines


class ScalingCases:
    """The case; a subclass names the target in `make_target`. The target's set_scaling(dpi)
    makes the programs started from then on run at that scaling."""

    # The program folder, starting the program, answering its boxes and reading its windows are
    # those of the program cases, without their cases.
    setUp = ProgramCases.setUp
    start = ProgramCases.start
    answer = ProgramCases.answer

    @classmethod
    def setUpClass(cls):
        ProgramCases.setUpClass.__func__(cls)
        # The screen shows magenta wherever no window is: see shot().
        cls.target.display.run("xsetroot", "-solid", "#ff00ff")

    # --- helpers

    def scaled(self, dpi):
        """Starts the programs at a scaling from now on; returns the device pixel ratio."""
        self.target.set_scaling(dpi)
        return dpi / 96

    def keep(self, picture, name):
        folder = os.environ.get("DBSETUP_SCREENSHOTS")
        if folder:
            Path(folder).mkdir(parents=True, exist_ok=True)
            shutil.copy2(picture, Path(folder) / f"{self.target.name}-{name}.png")

    def shot(self, session, window, name):
        """The window's client area once the program has drawn it. Until then it shows what lay
        there before: black where Wine maps a new window, else the screen's background, which
        the test makes a colour no window uses. Drawn, no row is black from end to end, and the
        top one is of the window's background alone."""
        path = self.root / f"{name}.png"

        def drawn():
            session.display.run("import", "-window", window, str(path))
            picture = Picture(path)
            top = {picture.pixel(x, 1) for x in range(picture.width)}
            ready = (len(top) == 1 and top != {BLACK} and not picture.holds(MAGENTA)
                     and not picture.has_black_row())
            return ready and picture
        picture = wait_until(drawn, f"{name} drawn")
        self.keep(path, name)
        return picture

    def assert_labels_clear_of_controls(self, picture, ratio, where):
        background = picture.pixel(device(4, ratio), device(4, ratio))
        ink = lambda pixel: pixel != background
        for name, (left, top), control_top in LABEL_ROWS:
            with self.subTest(where=where, label=name):
                label_rows = range(device(top, ratio), device(top + LINE, ratio))
                # The control's field, found right of the label's start in a row inside it.
                field_row = device(control_top + FRAME + 1, ratio)
                start = device(left, ratio)
                field = next((x for x in range(start, picture.width)
                              if picture.pixel(x, field_row) == WHITE), None)
                self.assertIsNotNone(field, f"no control beside {name}")
                # The label is drawn, from where it starts ...
                drawn = picture.columns_with(range(start, field), label_rows, ink)
                self.assertTrue(drawn, f"{name} is not drawn")
                self.assertLess(drawn[0] - start, 2 * ratio, f"{name} starts late")
                # ... and ends before the gap that separates it from its control.
                strip = range(field - device(FRAME + LABEL_GAP - 1, ratio),
                              field - device(FRAME, ratio))
                inked = picture.columns_with(strip, label_rows, ink)
                self.assertEqual(inked, [], f"{name} runs under its control")

    def assert_text_fills_box(self, picture, ratio, where, lines):
        """The message box's text: `lines` lines drawn whole, above the buttons, and the box as
        wide as the widest of them, so that what was measured is what is drawn."""
        background = picture.pixel(picture.width - 2, 2)
        ink = lambda pixel: pixel != background
        label_left = device(TEXT_LEFT, ratio)
        client = (int(picture.width / ratio + 0.5), int(picture.height / ratio + 0.5))
        label_right = device(client[0] - TEXT_RIGHT_MARGIN, ratio)  # its first pixel beyond
        button_top = device(client[1] - BUTTON_ROW, ratio) - 1
        xs = range(label_left, picture.width)
        ys = range(device(TEXT_TOP, ratio), button_top)
        with self.subTest(where=where):
            drawn_lines = lines_of(picture.rows_with(xs, ys, ink), ratio)
            self.assertEqual(len(drawn_lines), lines, "lines of text drawn")
            self.assertLess(drawn_lines[-1][1], button_top - 2 * ratio, "text over the buttons")
            columns = picture.columns_with(xs, ys, ink)
            self.assertLess(columns[0] - label_left, 2 * ratio, "text starts late")
            self.assertLess(columns[-1], label_right - 1, "text cut at the right")
            self.assertGreater(columns[-1], label_right - 5 * ratio,
                               "box wider than its text: measured in another font")

    # --- the case

    def test_every_text_whole_at_every_scaling(self):
        for dpi in DPIS:
            ratio = self.scaled(dpi)
            write_files(self.folder, {
                "dbsetup.ini": ini("[Ini]", "Bin=1"),
                "DB.ini": ini("[Databáze]", "Host=db.firma.cz", "User=účetní",
                              "Database=", "MaxSegmentSQL=300000", "MinZip=400000"),
                "DB.dat": encode_password(7, cp1250("tajné")),
            })
            session = self.start()
            form = session.window(FORM_TITLE)
            picture = self.shot(session, form, f"{dpi}-dialog")
            self.assertGreaterEqual(picture.width, device(327, ratio))
            self.assertEqual(picture.height, device(310, ratio))
            self.assert_labels_clear_of_controls(picture, ratio, f"dialog at {dpi} dpi")

            # The name is empty: OK shows the error box, one line.
            session.fill(None, None, None)  # to the name
            session.key("Return")
            box = session.window(ERROR_TITLE)
            self.assert_text_fills_box(self.shot(session, box, f"{dpi}-error"), ratio,
                                       f"error box at {dpi} dpi", lines=1)
            self.answer(session, ERROR_TITLE)
            session.window(FORM_TITLE)
            session.fill("firma")
            session.key("Return")
            # The warning: three lines of text between two blank ones.
            box = session.window(CONFIRMATION_TITLE)
            self.assert_text_fills_box(self.shot(session, box, f"{dpi}-warning"), ratio,
                                       f"warning at {dpi} dpi", lines=3)
            self.answer(session, CONFIRMATION_TITLE)
            box = session.window(INFORMATION_TITLE)
            self.assert_text_fills_box(self.shot(session, box, f"{dpi}-information"), ratio,
                                       f"information at {dpi} dpi", lines=1)
            self.answer(session, INFORMATION_TITLE)
            self.assertEqual(session.wait_for_exit(), 0)
