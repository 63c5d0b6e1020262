"""Runs the Python session of the user's guide: every fenced ```python block of the guide, in the
order they come, in one namespace, in the folder given (files the session writes land there).
Exits 0 when every block ran; otherwise prints the failing block's number and the error, and
exits 1.

Usage: run_guide_session.py <guide.md> <work folder>
"""
import os
import sys
import traceback


def python_blocks(text):
    """The code of every ```python block of a Markdown text, in order."""
    blocks, current = [], None
    for line in text.splitlines(keepends=True):
        stripped = line.strip()
        if current is None:
            if stripped == "```python":
                current = []
        elif stripped == "```":
            blocks.append("".join(current))
            current = None
        else:
            current.append(line)
    if current is not None:
        raise ValueError("a ```python block is not closed")
    return blocks


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 64
    with open(argv[1], encoding="utf-8") as f:
        blocks = python_blocks(f.read())
    if not blocks:
        print("no ```python block in " + argv[1])
        return 1
    os.makedirs(argv[2], exist_ok=True)
    os.chdir(argv[2])
    namespace = {"__name__": "__guide__"}
    for number, code in enumerate(blocks, 1):
        try:
            exec(compile(code, "%s, block %d" % (argv[1], number), "exec"), namespace)
        except Exception:
            print("Block %d of %s failed:" % (number, argv[1]))
            traceback.print_exc()
            return 1
    print("%d blocks of %s ran" % (len(blocks), argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
