"""Writes a program's man page from what the program itself says: its --help, its --version, and
the help of each of its commands, so that the page says what the help says and nothing else.

    python3 help_to_man.py <program> <page> [<related page>...]

The help is read by its layout alone, so that whatever a later help adds comes into the page:
- its first line says what the program is: the page's NAME;
- a paragraph (lines between blank lines) that starts with an unindented line "Heading:" is
  headed so; where its lines start with the program's name they are the usage, the page's
  SYNOPSIS;
- a line indented by blanks is a term with its text after two blanks or more ("--json  výstup v
  JSON"), and a line indented further than the one before it goes on with that one's text;
- every other line is running text.
Each command that the usage names (its first word that is neither an option nor in brackets),
whose "<program> <command> --help" says something other than the program's help, gets a section
of its own, read by the same rules. The footer is the first line of --version, "<program>
<version>". The related pages go into SEE ALSO, all in section 1."""

import re
import subprocess
import sys
from pathlib import Path

TIMEOUT = 60


def output_of(arguments):
    """The exit code and standard output (UTF-8) of a run of the program."""
    result = subprocess.run(arguments, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=TIMEOUT, check=False)
    return result.returncode, result.stdout.decode("utf-8")


def paragraphs(text):
    """The text's paragraphs, each a list of its lines."""
    found = [[]]
    for line in text.splitlines():
        if line.strip():
            found[-1].append(line.rstrip())
        elif found[-1]:
            found.append([])
    return [paragraph for paragraph in found if paragraph]


def heading(paragraph):
    """The paragraph's heading, if it has one, and its other lines."""
    first = paragraph[0]
    if not first.startswith(" ") and first.endswith(":"):
        return first[:-1], paragraph[1:]
    return None, paragraph


def entries(lines):
    """The lines as entries of (indent, text): a line indented further than an indented entry
    goes on with it."""
    found = []
    for line in lines:
        indent = len(line) - len(line.lstrip(" "))
        if found and 0 < found[-1][0] < indent:
            found[-1] = (found[-1][0], found[-1][1] + " " + line.strip())
        else:
            found.append((indent, line.strip()))
    return found


def is_usage(lines, program):
    """Whether the lines each start, indented, with the program's name."""
    return bool(lines) and all(indent > 0 and (text == program or text.startswith(program + " "))
                               for indent, text in entries(lines))


def usage_of(text, program):
    """The lines of the help's usage paragraph, without its heading; none where it has none."""
    for paragraph in paragraphs(text):
        _, lines = heading(paragraph)
        if is_usage(lines, program):
            return lines
    return []


def commands(usage, program):
    """The commands the usage lines name, in their order."""
    found = []
    for _, text in entries(usage):
        depth = 0
        for word in text[len(program):].split():
            if depth == 0 and re.fullmatch(r"[a-z][a-z0-9-]*", word):
                if word not in found:
                    found.append(word)
                break
            depth += word.count("[") - word.count("]")
    return found


def roff(text):
    """Text as a line of roff: backslashes and hyphens escaped, no request at its start."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def quoted(text):
    """Text as a quoted argument of a roff request."""
    return '"' + roff(text).replace('"', "\\(dq") + '"'


def term(text):
    """A term of a list, its options in bold."""
    return " ".join(f"\\fB{roff(word)}\\fR" if word.startswith("-") else roff(word)
                    for word in text.split(" "))


def usage_roff(lines, program):
    made = []
    for _, text in entries(lines):
        made += [".br"] if made else []
        made += [f".B {roff(program)}", roff(text[len(program):].strip())]
    return made


def body_roff(text, program, skip_usage):
    """The help's paragraphs as roff; the usage paragraph left out where skip_usage."""
    made = []
    for paragraph in paragraphs(text):
        title, lines = heading(paragraph)
        usage = is_usage(lines, program)
        if usage and skip_usage:
            continue
        if title:
            made.append(f".SS {quoted(title)}")
        if usage:
            made += [".PP"] + usage_roff(lines, program)
            continue
        running = False
        for indent, line in entries(lines):
            if indent == 0:
                made += [] if running else [".PP"]
                made.append(roff(line))
                running = True
                continue
            running = False
            parts = re.split(r"\s{2,}", line, maxsplit=1)
            if len(parts) == 2:
                made += [".TP", term(parts[0]), roff(parts[1])]
            else:
                made += [".IP", roff(line)]
    return made


def helps(program):
    """The program's help, then each command's own help that says something else, as pairs of
    the command (None for the program) and the text."""
    code, text = output_of([program, "--help"])
    if code != 0 or not text.strip():
        sys.exit(f"{program} --help ended with {code} and said: {text!r}")
    found = [(None, text)]
    name = Path(program).name
    for command in commands(usage_of(text, name), name):
        code, own = output_of([program, command, "--help"])
        if code == 0 and own.strip() and own != text:
            found.append((command, own))
    return found


def page(program, related):
    name = Path(program).name
    code, version = output_of([program, "--version"])
    if code != 0 or not version.startswith(name + " "):
        sys.exit(f"{program} --version ended with {code} and said: {version!r}")
    texts = helps(program)
    main = texts[0][1]
    summary = paragraphs(main)[0][0].rstrip(".")
    usage = usage_of(main, name)
    made = ['.\\" -*- coding: utf-8 -*-',
            f'.\\" Made by help_to_man.py from "{name} --help"; edit the help, not this page.',
            f".TH {quoted(name.upper())} 1 \"\" {quoted(version.splitlines()[0])} "
            '"User Commands"',
            ".nh", ".ad l", ".SH NAME", f"{roff(name)} \\- {roff(summary)}"]
    if usage:
        made += [".SH SYNOPSIS"] + usage_roff(usage, name)
    made += [".SH DESCRIPTION"] + body_roff(main, name, skip_usage=bool(usage))
    for command, text in texts[1:]:
        made += [f".SH {quoted(f'{name} {command}'.upper())}"] + body_roff(text, name, False)
    if related:
        made += ['.SH "SEE ALSO"', ",\n".join(f".BR {roff(other)} (1)" for other in related)]
    return "\n".join(made) + "\n"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, target = sys.argv[1], Path(sys.argv[2])
    target.write_text(page(program, sys.argv[3:]), encoding="utf-8")


if __name__ == "__main__":
    main()
