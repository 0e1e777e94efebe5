"""The windows at every scaling from 100 % to 200 % (scaling_cases.py):

    DBSETUP=<dbsetup> DBSETUP_COMPANION=<companion> python3 test_scaling.py linux
    DBSETUP=<dbsetup.exe> DBSETUP_COMPANION=<companion.exe> python3 test_scaling.py wine

Exits with 77 (skipped) when the target's tools are missing."""

import sys
import unittest

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import Dbsetup, run_on_target
from program_cases import LinuxTarget
from scaling_cases import ScalingCases


class ScaledDisplay:
    """The virtual display, with Qt told to scale the programs started on it."""

    def __init__(self, display, factor):
        self._display = display
        self.name = display.name
        self._factor = factor

    def environment(self):
        environment = self._display.environment()
        environment["QT_SCALE_FACTOR"] = f"{self._factor:g}"
        return environment

    def run(self, *command, check=True):
        return self._display.run(*command, check=check)


class ScaledLinuxTarget(LinuxTarget):
    """The Linux program, scaled by Qt as QT_SCALE_FACTOR asks, in the Fusion style and the
    DejaVu fonts that stand in for the form's."""

    name = "linux"

    def set_scaling(self, dpi):
        self._factor = dpi / 96

    def start(self, program, arguments, cwd, preexec_fn=None):
        return Dbsetup(ScaledDisplay(self.display, self._factor), program, arguments, cwd=cwd,
                       preexec_fn=preexec_fn)


class LinuxScalingTest(ScalingCases, unittest.TestCase):
    @staticmethod
    def make_target():
        return ScaledLinuxTarget()


if __name__ == "__main__":
    run_on_target(LinuxScalingTest, "WineScalingTest")
