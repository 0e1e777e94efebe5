"""Pictures of every message box (tests/gui/MessageScreenshots.cpp) at every scaling from
100 % to 200 %, for a look by eye (not a test): the Linux build on the offscreen platform, on one
screen of 1920 by 1080 pixels at each dpi, and the Windows build under Wine, in a private Czech
Wine prefix on a virtual display with its LogPixels at each dpi (wine_support.py).

    python3 -B message_screenshots.py <folder> <message_screenshots> [<message_screenshots.exe>]

The pictures land in <folder>/linux-<dpi>/ and <folder>/wine-<dpi>/, one PNG file a box."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

DPIS = (96, 120, 144, 168, 192)
# Long enough for some fifty boxes on a loaded two-core machine, under Wine too.
RUN_TIMEOUT = 600


def linux(program, output):
    with tempfile.TemporaryDirectory(prefix="dbsetup-boxes-") as work:
        for dpi in DPIS:
            screens = Path(work) / f"screens-{dpi}.json"
            screens.write_text(json.dumps({"screens": [{
                "name": f"screen-{dpi}", "x": 0, "y": 0, "width": 1920, "height": 1080,
                "logicalDpi": dpi}]}))
            folder = output / f"linux-{dpi}"
            folder.mkdir(parents=True, exist_ok=True)
            environment = dict(os.environ, QT_QPA_PLATFORM=f"offscreen:configfile={screens}",
                               LANG="C.UTF-8", LC_ALL="C.UTF-8")
            subprocess.run([str(program), str(folder)], env=environment, check=True,
                           timeout=RUN_TIMEOUT, stderr=subprocess.DEVNULL)
            print(folder)


def wine(program, output):
    from wine_support import WineTarget
    with WineTarget() as target:
        root = target.make_root()
        shutil.copy2(program, root / program.name)
        for dpi in DPIS:
            target.set_scaling(dpi)
            pictures = root / f"wine-{dpi}"
            pictures.mkdir()
            target.display.run("wine", target.native_path(root / program.name),
                               target.native_path(pictures), timeout=RUN_TIMEOUT)
            shutil.copytree(pictures, output / f"wine-{dpi}", dirs_exist_ok=True)
            print(output / f"wine-{dpi}")


def main(output, program, windows_program=None):
    output.mkdir(parents=True, exist_ok=True)
    linux(program, output)
    if windows_program:
        wine(windows_program, output)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*(Path(argument) for argument in sys.argv[1:]))
