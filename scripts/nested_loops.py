#!/usr/bin/env python3
"""Report nested event loops that carry no reason.

Usage: nested_loops.py DIR
In every source file under DIR, a call of processEvents, a QEventLoop or a
call of process_messages() must have a comment holding "Reason:" on its own
line or on one of the 5 lines above it. Exits 1 and lists the others.
"""
import os
import re
import sys

SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.inl')
LOOP = re.compile(r'\bprocessEvents\s*\(|\bQEventLoop\b|(?:\.|->|::|\{)\s*process_messages\s*\(\s*\)\s*;')
REASON = re.compile(r'//.*\bReason:|/\*.*\bReason:')
REACH = 5


def code_of(line):
    """The line without its // comment and its string literals."""
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    cut = line.find('//')
    return line if cut < 0 else line[:cut]


def bare_loops(lines):
    """The 1-based numbers of the lines with a loop and no reason near."""
    found = []
    for i, line in enumerate(lines):
        if line.lstrip().startswith('#include') or not LOOP.search(code_of(line)):
            continue
        if not any(REASON.search(lines[j]) for j in range(max(0, i - REACH), i + 1)):
            found.append(i + 1)
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip())
        return 2
    bare = []
    for folder, _, names in os.walk(sys.argv[1]):
        for name in sorted(names):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                lines = f.read().split('\n')
            bare += [f'{path}:{n}: a nested event loop without a "Reason:" comment' for n in bare_loops(lines)]
    for item in bare:
        print(item)
    return 1 if bare else 0


if __name__ == '__main__':
    sys.exit(main())
