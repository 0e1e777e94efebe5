"""Settings on a share that several computers reach: two FUSE (sshfs) mounts of one folder over
this machine's loopback stand for two computers. Saves through both at once never mix their
values; a save waits for one that holds the lock, and is told who holds it and since when; the
lock of a holder that died is taken over.

    DBSETUP_CLI=<dbsetup-cli> python3 test_share.py

Needs root, /dev/fuse, sshd and sshfs (tools/test.sh installs them); skipped (77) without."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

sys.dont_write_bytecode = True

from e2e_support import cp1250, decode_password, encode_password, ini

SKIP = 77
COMPUTER_KEY = "Jméno počítače v hlavičce"
OTHER_COMPUTER = "UCTARNA-PC"


def missing():
    if os.geteuid() != 0:
        return "not root"
    for tool in ("sshfs", "ssh-keygen", "fusermount"):
        if shutil.which(tool) is None:
            return f"no {tool}"
    if not os.path.exists("/usr/sbin/sshd"):
        return "no sshd"
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse"
    return None


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Share:
    """A folder and two sshfs mounts of it, through an sshd of its own on the loopback."""

    def __init__(self, root):
        self.root = Path(root)
        self.folder = self.root / "share"
        self.mounts = [self.root / "computer-a", self.root / "computer-b"]
        self.sshd = None

    def __enter__(self):
        keys = self.root / "keys"
        keys.mkdir()
        for name in ("host", "user"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                            str(keys / name)], check=True)
        shutil.copy(keys / "user.pub", keys / "authorized_keys")
        self.port = free_port()
        config = keys / "sshd_config"
        config.write_text(f"Port {self.port}\nListenAddress 127.0.0.1\nHostKey {keys / 'host'}\n"
                          f"AuthorizedKeysFile {keys / 'authorized_keys'}\n"
                          "PermitRootLogin prohibit-password\nStrictModes no\nUsePAM no\n"
                          f"PidFile {keys / 'sshd.pid'}\nSubsystem sftp internal-sftp\n")
        Path("/run/sshd").mkdir(exist_ok=True)
        self.sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", str(config)],
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.folder.mkdir()
        for mount in self.mounts:
            mount.mkdir()
            subprocess.run(["sshfs", "-p", str(self.port), "-o",
                            f"IdentityFile={keys / 'user'},StrictHostKeyChecking=no,"
                            "UserKnownHostsFile=/dev/null,LogLevel=ERROR",
                            f"root@127.0.0.1:{self.folder}", str(mount)], check=True)
        return self

    def __exit__(self, *exception):
        for mount in self.mounts:
            subprocess.run(["fusermount", "-u", "-z", str(mount)], check=False)
        if self.sshd:
            self.sshd.terminate()
            self.sshd.wait()


class ShareTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = tempfile.TemporaryDirectory(prefix="dbsetup-share-")
        cls.share = Share(cls.temporary.name).__enter__()
        cls.cli = os.environ["DBSETUP_CLI"]

    @classmethod
    def tearDownClass(cls):
        cls.share.__exit__(None, None, None)
        cls.temporary.cleanup()

    def setUp(self):
        folder = self.share.folder
        for entry in folder.iterdir():
            entry.unlink()
        (folder / "dbsetup.ini").write_bytes(
            ini("[Ini]", "Adresa=DB.ini", "Passw=DB.dat", "Sekce=Databáze", "Bin=0",
                f"{COMPUTER_KEY}=0"))
        (folder / "DB.ini").write_bytes(ini("[Databáze]", "Host=old", "User=old", "Database=old"))
        (folder / "DB.dat").write_bytes(encode_password(7, b"old"))
        self.states = [tempfile.mkdtemp(prefix="dbsetup-share-state-") for _ in range(2)]

    def tearDown(self):
        for state in self.states:
            shutil.rmtree(state, ignore_errors=True)

    def start(self, computer, *arguments, password):
        """dbsetup-cli of one computer, through its mount, on that computer's state folder."""
        environment = dict(os.environ, LANG="C.UTF-8", XDG_STATE_HOME=self.states[computer])
        return subprocess.Popen([self.cli, "set", "--ini",
                                 str(self.share.mounts[computer] / "dbsetup.ini"),
                                 "--password-stdin", *arguments],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=environment)

    def saved(self):
        """Host, User and the password the files in the share hold."""
        database = (self.share.folder / "DB.ini").read_bytes().decode("cp1250")
        values = dict(line.split("=", 1) for line in database.splitlines() if "=" in line)
        password = decode_password((self.share.folder / "DB.dat").read_bytes())
        return values["Host"], values["User"], password.decode("cp1250")

    def test_saves_through_two_computers_never_mix(self):
        for round_ in range(6):
            runs = [self.start(computer, f"Host={name}{round_}", f"User={name}{round_}",
                               password=name)
                    for computer, name in ((0, "a"), (1, "b"))]
            said = [run.communicate(f"{name}{round_}\n".encode(), timeout=60)[1].decode()
                    for run, name in zip(runs, ("a", "b"))]
            codes = [run.returncode for run in runs]
            self.assertTrue(all(code in (0, 5) for code in codes), (codes, said))
            self.assertIn(0, codes)
            host, user, password = self.saved()
            self.assertEqual(host, user)
            self.assertEqual(host, password)
            # FUSE keeps a file that was replaced while open under a hidden name of its own until
            # its last opening is closed: that is sshfs's, not a leftover of a save.
            self.assertEqual(sorted(entry.name for entry in self.share.folder.iterdir()
                                    if not entry.name.startswith(".fuse_hidden")),
                             ["DB.dat", "DB.ini", "dbsetup.ini"])

    def test_a_save_waits_for_another_computers_and_takes_over_a_dead_ones_lock(self):
        lock = self.share.mounts[0] / ".dbsetup.lock"
        beating = threading.Event()
        beating.set()

        def holder():
            # In place and the same length, as a holder beats.
            with open(lock, "wb") as beats:
                beat = 0
                while beating.is_set():
                    beats.seek(0)
                    beats.write(f"dbsetup save lock\nuser=jana\ncomputer={OTHER_COMPUTER}\n"
                                f"process=4242 1\nsince=1766000000\nbeat={beat:020d}\n".encode())
                    beats.flush()
                    beat += 1
                    time.sleep(0.5)

        thread = threading.Thread(target=holder)
        thread.start()
        try:
            waiting = self.start(1, "Host=waited", password="x")
            _, error = waiting.communicate(b"x\n", timeout=60)
        finally:
            beating.clear()
            thread.join()
        self.assertEqual(waiting.returncode, 5, error.decode())
        self.assertIn(f'Soubory nastavení právě ukládá uživatel "jana" na počítači '
                      f'"{OTHER_COMPUTER}" (', error.decode())
        self.assertEqual(self.saved(), ("old", "old", "old"))

        # Its holder died: its beat stands still, and the next save takes the lock over.
        taking = self.start(1, "Host=taken", "User=taken", password="x")
        _, error = taking.communicate(b"taken\n", timeout=60)
        self.assertEqual(taking.returncode, 0, error.decode())
        self.assertIn(f'Soubory nastavení začal ukládat uživatel "jana" na počítači '
                      f'"{OTHER_COMPUTER}" (', error.decode())
        self.assertIn("jeho program však už neběží, a toto uložení proto na něj nečekalo.",
                      error.decode())
        self.assertEqual(self.saved(), ("taken", "taken", "taken"))
        self.assertFalse((self.share.folder / ".dbsetup.lock").exists())


if __name__ == "__main__":
    reason = missing()
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIP)
    unittest.main(verbosity=2)
