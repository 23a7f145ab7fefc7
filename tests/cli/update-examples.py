#!/usr/bin/env python3
"""Rewrites the output shown under each example of veltrano-table in the
README and in docs/*.md (an indented "$ build/cli/veltrano-table ARGS" or
"$ ./run.sh table ARGS" and the lines at its indentation after it, as
examples_test.cpp reads them) with what the given program prints, under the
C locale. Examples whose shown lines elide ("...") are left alone and named,
to be mended by hand; so are examples that show nothing, refusals and the
manual page.

    tests/cli/update-examples.py build/cli/veltrano-table

What this changes is a change of veltrano-table's output: review it with git
diff before committing it."""
import glob
import os
import subprocess
import sys

PROMPTS = ("$ build/cli/veltrano-table ", "$ ./run.sh table ")


def indent(line):
    return len(line) - len(line.lstrip(" ")) if line.strip() else len(line)


def prompt_of(text):
    return next((p for p in PROMPTS if text.startswith(p)), None)


def documents(root):
    """The README and docs/*.md, as examples_test.cpp reads them."""
    return [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))


def rewrite(path, program, root):
    text = open(path, encoding="utf-8").read()
    lines = text.split("\n")
    out, i, changed = [], 0, 0
    env = dict(os.environ, LC_ALL="C")
    name = os.path.relpath(path, root)
    while i < len(lines):
        line = lines[i]
        out.append(line)
        at = indent(line)
        prompt = prompt_of(line[at:])
        if prompt is None:
            i += 1
            continue
        shown_end = i + 1
        while shown_end < len(lines) and lines[shown_end] and indent(lines[shown_end]) >= at:
            shown_end += 1
        shown = lines[i + 1:shown_end]
        run = subprocess.run([program] + line[at + len(prompt):].split(), env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if any(s[at:] == "..." or s[at:].endswith("...") or s[at:].startswith("... ") for s in shown):
            print(f"{name}:{i + 1}: elided, left as it is", file=sys.stderr)
            out.extend(shown)
        elif not shown or run.returncode != 0 or not run.stdout:
            out.extend(shown)
        else:
            printed = [" " * at + s for s in run.stdout.rstrip("\n").split("\n")]
            changed += printed != shown
            out.extend(printed)
        i = shown_end
    new = "\n".join(out)
    if new != text:
        open(path, "w", encoding="utf-8").write(new)
    return changed


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: update-examples.py VELTRANO_TABLE")
    program = os.path.realpath(sys.argv[1])
    root = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..")
    for path in documents(root):
        changed = rewrite(path, program, root)
        if changed:
            print(f"{os.path.relpath(path, root)}: {changed} example(s) rewritten", file=sys.stderr)


main()
