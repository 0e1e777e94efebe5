"""An Ansible playbook (Debian's ansible package) sets the database host through the built
dbsetup-cli: its first run reports the task "changed", its second "ok", and the second leaves the
files exactly as the first did.

    DBSETUP_CLI=<dbsetup-cli> python3 test_ansible.py

Exits with 77 (skipped) when ansible-playbook is missing."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import encode_password, ini, read_files, skip_without, write_files

PLAYBOOK = Path(__file__).resolve().parent / "ansible" / "set_host.yml"
# Ansible is slow to start; a loaded two-core machine is slower still.
TIMEOUT = 300


class AnsibleTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="dbsetup-ansible-")).resolve()
        self.addCleanup(shutil.rmtree, self.root)
        self.folder = self.root / "program"
        self.folder.mkdir()
        shutil.copy2(os.environ["DBSETUP_CLI"], self.folder / "dbsetup-cli")
        write_files(self.folder, {
            "dbsetup.ini": ini("[Ini]", "Adresa=DB.ini", "Passw=DB.dat", "Bin=0"),
            "DB.ini": ini("[Databáze]", "Host=old-host", "User=ucetni", "Database=firma"),
            "DB.dat": encode_password(7, b"heslo"),
        })

    def play(self, host):
        """Runs the playbook; its recap for localhost as a dict (ok, changed, failed, ...)."""
        home = self.root / "home"
        environment = dict(
            os.environ, HOME=str(home), ANSIBLE_LOCAL_TEMP=str(home / "tmp"),
            ANSIBLE_NOCOLOR="1", ANSIBLE_RETRY_FILES_ENABLED="0",
            XDG_STATE_HOME=str(self.root / "state"), LANG="C.UTF-8", LC_ALL="C.UTF-8")
        result = subprocess.run(
            ["ansible-playbook", "-i", "localhost,", str(PLAYBOOK),
             "-e", f"dbsetup_cli={self.folder / 'dbsetup-cli'}",
             "-e", f"dbsetup_ini={self.folder / 'dbsetup.ini'}", "-e", f"db_host={host}"],
            capture_output=True, text=True, env=environment, cwd=self.root, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        recap = re.search(r"^localhost\s*:\s*(.*)$", result.stdout, re.M)
        self.assertIsNotNone(recap, result.stdout)
        return {key: int(value) for key, value in re.findall(r"(\w+)=(\d+)", recap[1])}

    def test_first_run_changed_second_ok(self):
        first = self.play("db.firma.cz")
        self.assertEqual((first["changed"], first["failed"]), (1, 0))
        after_first = {entry.name: entry.stat().st_mtime_ns for entry in self.folder.iterdir()}
        files = read_files(self.folder, skip=("dbsetup-cli",))
        self.assertIn(b"\r\nHost=db.firma.cz\r\n", files["DB.ini"])

        second = self.play("db.firma.cz")
        self.assertEqual((second["ok"], second["changed"], second["failed"]), (1, 0, 0))
        self.assertEqual(read_files(self.folder, skip=("dbsetup-cli",)), files)
        self.assertEqual({entry.name: entry.stat().st_mtime_ns
                          for entry in self.folder.iterdir()}, after_first)


if __name__ == "__main__":
    skip_without([tool for tool in ("ansible-playbook",) if shutil.which(tool) is None])
    unittest.main(verbosity=2)
