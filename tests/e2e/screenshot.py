"""Screenshots of the settings dialog on a virtual display, with the limits on and off.

    python3 -B screenshot.py <dbsetup> [<folder>, default /tmp/dbsetup-screenshots]

Needs Xvfb, xdotool, xmodmap and ImageMagick's import."""

import shutil
import sys
import tempfile
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import (FORM_TITLE, Dbsetup, VirtualDisplay, cp1250, encode_password,
                         write_files)


def main(program, output):
    output.mkdir(parents=True, exist_ok=True)
    with VirtualDisplay() as display, tempfile.TemporaryDirectory() as folder:
        shutil.copy2(program, Path(folder) / "dbsetup")
        for limits in ("on", "off"):
            write_files(folder, {
                "dbsetup.ini": cp1250(f"[Ini]\r\nBin={int(limits == 'on')}\r\n"),
                "DB.ini": cp1250("[Databáze]\r\nHost=db.firma.cz\r\nUser=účetní\r\n"
                                 "Database=firma\r\nMaxSegmentSQL=300000\r\nMinZip=400000\r\n"),
                "DB.dat": encode_password(7, b"secret"),
            })
            session = Dbsetup(display, Path(folder) / "dbsetup")
            try:
                window = session.window(FORM_TITLE)
                picture = output / f"limits-{limits}.png"
                display.run("import", "-window", window, str(picture))
                print(picture)
            finally:
                session.close()


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    main(Path(sys.argv[1]), Path(sys.argv[2] if len(sys.argv) == 3 else "/tmp/dbsetup-screenshots"))
