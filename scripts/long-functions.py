#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Lists the functions whose body is longer than a limit (80 lines unless
given), longest first, with file and line:

    scripts/long-functions.py                every source outside tests/
    scripts/long-functions.py --limit 60 FILE...

Counts the lines between a body's opening and closing brace. The braces are
matched on the text with comments, strings and character literals blanked
out; a block headed by namespace, class, struct, enum or union, or by an
initializer ("= {"), is not a function. Lambdas count inside the function
that holds them. Exits 1 when anything is listed, so it can guard a branch.
"""
import re
import subprocess
import sys


def blank(text):
    """The text with comments and literals replaced by spaces (newlines kept)."""
    out = []
    i, n = 0, len(text)

    def spaces(piece):
        return re.sub(r"[^\n]", " ", piece)

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == "R" and text.startswith('R"', i) and not (i and (text[i - 1].isalnum() and text[i - 1] not in "uUL8")):
            m = re.match(r'R"([^(\s]{0,16})\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = ")" + m.group(1) + '"'
            j = text.find(end, i + m.end())
            j = n if j < 0 else j + len(end)
        elif c == '"' or (c == "'" and not (i and text[i - 1].isdigit())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j += 1
        else:
            out.append(c)
            i += 1
            continue
        out.append(spaces(text[i:j]))
        i = j
    return "".join(out)


NOT_A_FUNCTION = re.compile(r"\b(namespace|class|struct|enum|union)\b|=\s*$|^\s*$")


def long_blocks(path, limit):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    found, stack, line = [], [], 1
    outermost = []  # depth at which the enclosing function's body opened
    for k, ch in enumerate(text):
        if ch == "\n":
            line += 1
        elif ch == "{":
            head = re.split(r"[;{}]", text[max(0, k - 400):k])[-1]
            is_function = not NOT_A_FUNCTION.search(head) and ")" in head
            stack.append((line, " ".join(head.split()), is_function and not outermost))
            if is_function and not outermost:
                outermost.append(len(stack))
        elif ch == "}" and stack:
            start, head, counted = stack.pop()
            if counted:
                outermost.pop()
                body = line - start - 1
                if body > limit:
                    found.append((body, path, start, head[-90:]))
    return found


def main(argv):
    limit = 80
    if argv[:1] == ["--limit"]:
        limit = int(argv[1])
        argv = argv[2:]
    files = argv or [
        f
        for f in subprocess.check_output(["git", "ls-files", "*.cpp", "*.h"], text=True).split()
        if not f.startswith("tests/")
    ]
    found = []
    for path in files:
        found += long_blocks(path, limit)
    for body, path, start, head in sorted(found, reverse=True):
        print(f"{body:5d}  {path}:{start}  {head}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
