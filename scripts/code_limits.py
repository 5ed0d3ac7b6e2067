#!/usr/bin/env python3
"""Report source files and functions that have grown past their limits.

Usage: code_limits.py SRC_DIR [--file-lines N] [--function-lines N]
A file may hold at most 900 lines and a function body at most 120 (from
the line of its opening brace to the line of its closing one; lambdas and
local classes count with the function around them). Exits 1 and lists what
is over.
"""
import argparse
import os
import re
import sys

SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.inl')
FUNCTION_HEAD = re.compile(
    r'\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>,\s*&]+)?\s*$')
CONSTRUCTOR_HEAD = re.compile(r'\)\s*:\s')
CONTROL_HEAD = re.compile(r'\b(?:if|for|while|switch|catch)\s*\(')


def blank_out(text):
    """The text with comments, strings and character literals blanked,
    lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif text.startswith('R"', i) and re.match(r'R"([^(\s]*)\(', text[i:]):
            delim = re.match(r'R"([^(\s]*)\(', text[i:]).group(1)
            j = text.find(')' + delim + '"', i)
            j = n if j < 0 else j + len(delim) + 2
        elif text[i] in '"\'' and not (text[i] == '\'' and i > 0 and text[i - 1].isalnum()):
            quote, j = text[i], i + 1
            while j < n and text[j] != quote and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
        else:
            out.append(text[i])
            i += 1
            continue
        out.append(re.sub(r'[^\n]', ' ', text[i:j]))
        i = j
    return ''.join(out)


def source_texts(root, suffixes=SOURCES):
    """(path, text) of every file under root whose name ends with one of
    suffixes, folder by folder, names in order."""
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(suffixes):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    yield path, f.read()


def report(over):
    """Lists what is over, one a line: 1 when there is any, else 0."""
    for item in over:
        print(item)
    return 1 if over else 0


def long_functions(text, limit):
    """(first line, length) of every outermost function body over limit."""
    found = []
    stack = []  # (line, is_function)
    line = 1
    for i, c in enumerate(text):
        if c == '\n':
            line += 1
        elif c == '{':
            head = text[max(0, i - 400):i]
            head = head[max(head.rfind(';'), head.rfind('}'), head.rfind('{')) + 1:]
            is_function = bool(FUNCTION_HEAD.search(head) or CONSTRUCTOR_HEAD.search(head))
            is_function = is_function and not CONTROL_HEAD.search(head.split('\n')[-1])
            inside_function = any(f for _, f in stack)
            stack.append((line, is_function and not inside_function))
        elif c == '}' and stack:
            first, is_function = stack.pop()
            if is_function and line - first + 1 > limit:
                found.append((first, line - first + 1))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    parser.add_argument('--file-lines', type=int, default=900)
    parser.add_argument('--function-lines', type=int, default=120)
    args = parser.parse_args()
    over = []
    for path, text in source_texts(args.src):
        lines = text.count('\n') + (0 if text.endswith('\n') else 1)
        if lines > args.file_lines:
            over.append(f'{path}: {lines} lines (at most {args.file_lines})')
        for first, length in long_functions(blank_out(text), args.function_lines):
            over.append(f'{path}:{first}: a function of {length} lines (at most {args.function_lines})')
    return report(over)


if __name__ == '__main__':
    sys.exit(main())
