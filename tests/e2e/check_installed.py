"""Checks an installed dbsetup: started from the PATH, it reads and writes its settings files in
its program folder, and leaves none beside the link it was started through or in its working
directory. With a third argument, the same for the installed dbsetup-cli, whose second identical
set changes nothing.

    python3 check_installed.py <command on the PATH> <program folder> [<dbsetup-cli on the PATH>]

The program folder's settings files are put back as they were afterwards."""

import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The modules beside this script are imported from the source tree: no __pycache__ there.
sys.dont_write_bytecode = True

from e2e_support import (CONFIRMATION_TITLE, FORM_TITLE, INFORMATION_TITLE, Dbsetup,
                         VirtualDisplay, encode_password, ini, read_files, write_files)

SETTINGS_FILES = ("dbsetup.ini", "DB.ini", "DB.dat")


def check(command, folder, workdir):
    stored = {"DB.ini": ini("[Databáze]", "Host=installed-host", "User=installed-user",
                            "Database=installed"),
              "DB.dat": encode_password(7, b"installed")}
    write_files(folder, stored)
    with VirtualDisplay() as display:
        session = Dbsetup(display, command, cwd=workdir)
        try:
            # Nothing typed: a save succeeds only with the database name read from the folder.
            session.window(FORM_TITLE)
            session.key("Return")
            session.window(CONFIRMATION_TITLE)
            session.key("Return")
            session.window(INFORMATION_TITLE)
            session.key("Return")
            status = session.wait_for_exit()
        finally:
            session.close()
    if status != 0:
        sys.exit(f"the installed dbsetup ended with {status}")

    files = read_files(folder)
    if files.get("DB.ini") != stored["DB.ini"] or files.get("DB.dat") != stored["DB.dat"]:
        sys.exit(f"the program folder's DB.ini and DB.dat changed: {files}")
    if "dbsetup.ini" not in files:
        sys.exit(f"the save wrote no dbsetup.ini into {folder}")
    strays = [path for path in (command.parent / name for name in SETTINGS_FILES)
              if path.exists()] + list(Path(workdir).iterdir())
    if strays:
        sys.exit(f"settings files outside the program folder: {strays}")


def check_cli(command, folder, workdir):
    write_files(folder, {"DB.ini": ini("[Databáze]", "Host=installed-host", "Database=installed")})
    outcomes = []
    for _ in range(2):
        result = subprocess.run([str(command), "set", "--json", "Host=cli-host"], cwd=workdir,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=60)
        if result.returncode != 0:
            sys.exit(f"the installed dbsetup-cli ended with {result.returncode}: {result.stderr}")
        outcomes.append(json.loads(result.stdout)["result"])
    if outcomes != ["changed", "unchanged"]:
        sys.exit(f"the installed dbsetup-cli reported {outcomes}")
    if b"\r\nHost=cli-host\r\n" not in read_files(folder).get("DB.ini", b""):
        sys.exit(f"the installed dbsetup-cli did not write {folder / 'DB.ini'}")
    strays = [path for path in (command.parent / name for name in SETTINGS_FILES)
              if path.exists()] + list(Path(workdir).iterdir())
    if strays:
        sys.exit(f"settings files outside the program folder: {strays}")


def main():
    command, folder = Path(sys.argv[1]), Path(sys.argv[2])
    cli = Path(sys.argv[3]) if len(sys.argv) > 3 else None
    saved = tempfile.mkdtemp(prefix="dbsetup-settings-")
    kept = [name for name in SETTINGS_FILES if (folder / name).exists()]
    for name in kept:
        shutil.copy2(folder / name, saved)
    try:
        with tempfile.TemporaryDirectory(prefix="dbsetup-workdir-") as workdir:
            check(command, folder, workdir)
        if cli:
            with tempfile.TemporaryDirectory(prefix="dbsetup-workdir-") as workdir:
                check_cli(cli, folder, workdir)
    finally:
        for name in SETTINGS_FILES:
            (folder / name).unlink(missing_ok=True)
        for name in kept:
            shutil.copy2(Path(saved) / name, folder)
        shutil.rmtree(saved)
    print(f"the installed {command} reads and writes its files in {folder}")
    if cli:
        print(f"so does the installed {cli}")


if __name__ == "__main__":
    main()
