#!/usr/bin/env python3
"""Report include cycles between the files of one folder.

A header and the source of the same name count as one unit (a.h + a.cpp).
Only includes that stay inside the folder are followed; a cycle across
folders is the layers' business and the build already refuses it.

Usage: include_cycles.py SRC_DIR [--known FOLDER:UNIT ...]
Exits 1 and lists the cycles if any. A cycle in FOLDER that holds UNIT and
is named with --known is listed as known and does not fail (a circle that
is still being taken apart).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.c')


def units_of(folder, root):
    """Map unit name -> set of unit names it includes within the folder."""
    units = {}
    for name in os.listdir(folder):
        stem, ext = os.path.splitext(name)
        if ext not in SOURCES or not os.path.isfile(os.path.join(folder, name)):
            continue
        units.setdefault(stem, set())
    rel_folder = os.path.relpath(folder, root).replace(os.sep, '/')
    for name in os.listdir(folder):
        stem, ext = os.path.splitext(name)
        if stem not in units or ext not in SOURCES:
            continue
        with open(os.path.join(folder, name), encoding='utf-8', errors='replace') as f:
            text = f.read()
        for inc in INCLUDE.findall(text):
            inc_folder, inc_name = os.path.split(inc)
            if inc_folder not in ('', rel_folder):
                continue
            target = os.path.splitext(inc_name)[0]
            if target in units and target != stem:
                units[stem].add(target)
    return units


def cycles_of(units):
    """Strongly connected components with more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(units[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(units):
        if v not in index:
            visit(v)
    return found


def main(argv):
    args = argv[1:]
    known = set()
    while '--known' in args:
        at = args.index('--known')
        if at + 1 >= len(args):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        known.add(args[at + 1])
        del args[at:at + 2]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(args[0])
    bad = 0
    for folder, _dirs, _files in sorted(os.walk(root)):
        rel = os.path.relpath(folder, root).replace(os.sep, '/')
        for component in cycles_of(units_of(folder, root)):
            names = ', '.join(component)
            if any(f"{rel}:{unit}" in known for unit in component):
                print(f"{rel}: known include cycle between {names}")
                continue
            bad += 1
            print(f"{rel}: include cycle between {names}")
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
