"""Checks the installed man pages as an admin reads them (man <name>), against their one source
each:
- dbsetup-cli(1) says every line of dbsetup-cli's --help, and of each command's own help, so
  every option, exit code and JSON key the help names (test_cli.py checks that the help names
  all that the README shows and the program prints);
- dbsetup(1), made from packaging/dbsetup.1.md, gives the exit codes of the README's table with
  the same messages, and names no file that the README does not name.

    python3 check_man_pages.py <installed dbsetup-cli>"""

import os
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# The modules beside this script and the page maker are imported from the source tree: no
# __pycache__ there.
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "packaging"))

from help_to_man import helps  # noqa: E402

# What groff draws in place of the help's plain characters in a UTF-8 terminal.
TYPESET = str.maketrans({"\u2010": "-", "\u2011": "-", "\u2212": "-", "\u2018": "'",
                         "\u2019": "'", "\u201c": '"', "\u201d": '"'})


def plain(text):
    """Text with the typesetter's characters as typed and every run of blanks one space."""
    return " ".join(text.translate(TYPESET).split())


def shown(name):
    """The page as man shows it in a terminal."""
    result = subprocess.run(["man", name], capture_output=True, text=True, timeout=60,
                            env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="100"))
    if result.returncode != 0 or not result.stdout:
        sys.exit(f"man {name} ended with {result.returncode}: {result.stderr}")
    return plain(result.stdout)


def section(text, heading):
    """The part of a Markdown text from its heading to the next heading of that level or a higher
    one."""
    level = heading.split(" ")[0]
    start = text.index(f"\n{heading}\n")
    ends = [m.start() for m in re.finditer(r"^#{1,%d} " % len(level), text[start + 1:], re.M)]
    return text[start:start + 1 + ends[1]] if len(ends) > 1 else text[start:]


def check_cli_page(program):
    page = shown("dbsetup-cli")
    missing = []
    for command, text in helps(program):
        for line in text.splitlines():
            # Headings become the page's own (SYNOPSIS, a subsection without the colon).
            if not line.strip() or (not line.startswith(" ") and line.endswith(":")):
                continue
            if plain(line) not in page:
                missing.append(f"{command or '--help'}: {line.strip()}")
    if missing:
        sys.exit("man dbsetup-cli lacks these lines of the help:\n" + "\n".join(missing) +
                 f"\n\nIt shows:\n{page}")


def check_dialog_page():
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    source = (ROOT / "packaging" / "dbsetup.1.md").read_text(encoding="utf-8")
    page = shown("dbsetup")

    readme_codes = section(readme, "### Exit codes")
    rows = re.findall(r"^\| (\d+) \| (.*) \|$", readme_codes, re.M)
    entries = re.findall(r"^`(\d+)`\n:   (.*)$", section(source, "# EXIT STATUS"), re.M)
    if not rows or sorted(code for code, _ in rows) != sorted(code for code, _ in entries):
        sys.exit(f"dbsetup.1.md gives the exit codes {entries}, the README {rows}")
    said = set(re.findall(r"`(dbsetup: [^`]*)`", readme_codes))
    told = set(re.findall(r"`(dbsetup: [^`]*)`", section(source, "# EXIT STATUS")))
    if not said or said != told:
        sys.exit(f"the README's exit codes say {sorted(said)}, dbsetup.1.md {sorted(told)}")
    unseen = [message for message in said if plain(message) not in page]
    if unseen:
        sys.exit(f"man dbsetup lacks {unseen}; it shows:\n{page}")

    # A file's name: a path, a hidden file, or a name with an extension.
    named = set(re.findall(r"`([^`\s]+)`", readme))
    files = {token for token in re.findall(r"`([^`\s]+)`", section(source, "# FILES"))
             if re.match(r"[/.$~]|\w+\.\w+$", token)}
    unknown = sorted(files - named)
    if not files or unknown:
        sys.exit(f"dbsetup.1.md names files the README does not: {unknown}")


def main():
    check_cli_page(sys.argv[1])
    check_dialog_page()
    print("the man pages of dbsetup and dbsetup-cli say what their sources say")


if __name__ == "__main__":
    main()
