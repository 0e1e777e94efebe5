"""The same end-to-end cases for every build of dbsetup (program_cases.py):

    DBSETUP=<dbsetup> DBSETUP_COMPANION=<companion> python3 test_program.py linux
    DBSETUP=<dbsetup.exe> DBSETUP_COMPANION=<companion.exe> python3 test_program.py wine

Exits with 77 (skipped) when the target's tools are missing."""

import sys
import unittest
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import FORM_TITLE, run_on_target
from program_cases import LinuxTarget, ProgramCases


class LinuxProgramTest(ProgramCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return LinuxTarget()

    def test_no_image_or_icon_plugin_is_loaded(self):
        # The pictures are drawn in code; the program loads no plugin to show them.
        session = self.start()
        session.window(FORM_TITLE)
        mapped = Path(f"/proc/{session.process.pid}/maps").read_text()
        for plugins in ("/imageformats/", "/iconengines/"):
            self.assertNotIn(plugins, mapped)
        session.key("Escape")
        self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    run_on_target(LinuxProgramTest, "WineProgramTest")
