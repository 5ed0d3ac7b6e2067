#!/usr/bin/env python3
"""Report public fields of window classes.

Usage: public_fields.py SRC_DIR [--allowed CLASS ...] [--count]
A window class derives, directly or through other classes of SRC_DIR, from
a Qt widget class. Its widgets and its state are private: other code calls
a verb of the window. A public (or public slots) section may hold functions,
types, constants and static constexpr values; any other declaration there is
a public field. Classes listed in ALLOWED (and --allowed) are what remains to
close; exits 1 and lists the fields of the others. --count prints the number
of public fields per class, the largest first.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from code_limits import blank_out, report, source_texts  # noqa: E402

HEADERS = ('.h', '.hpp')
QT_WIDGETS = {
    'QWidget', 'QDialog', 'QMainWindow', 'QFrame', 'QScrollArea', 'QAbstractScrollArea', 'QGroupBox',
    'QTabWidget', 'QSplitter', 'QDockWidget', 'QToolBar', 'QStatusBar', 'QMenu', 'QMenuBar', 'QLabel',
    'QPushButton', 'QToolButton', 'QAbstractButton', 'QLineEdit', 'QTextEdit', 'QPlainTextEdit',
    'QTextBrowser', 'QListWidget', 'QTreeWidget', 'QTableWidget', 'QTreeView', 'QListView', 'QTableView',
    'QAbstractItemView', 'QGraphicsView', 'QStackedWidget', 'QComboBox', 'QCheckBox', 'QSlider',
    'QProgressBar', 'QSpinBox', 'QVideoWidget', 'QWebEngineView', 'QOpenGLWidget',
}
CLASS_HEAD = re.compile(r'\b(?:class|struct)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{')
ACCESS = re.compile(r'^\s*(public|protected|private)\s*(?:Q_SLOTS|slots)?\s*:(?!:)')
QT_ACCESS = re.compile(r'^\s*(signals|Q_SIGNALS)\s*:')
QT_MACRO_LINE = re.compile(r'^\s*Q_[A-Z_]+\s*$')
NOT_A_FIELD = re.compile(
    r'^\s*(?:using|typedef|friend|enum|class|struct|union|template|static_assert|Q_\w+|'
    r'static\s+constexpr|static\s+inline\s+constexpr|constexpr|explicit|virtual|~|operator\b)')
ALLOWED = {
    # Windows whose fields are still to be closed.
}


def strip_templates(text):
    """The text without what stands between template angle brackets."""
    out, depth = [], 0
    for c in text:
        if c == '<':
            depth += 1
        elif c == '>' and depth:
            depth -= 1
        elif not depth:
            out.append(c)
    return ''.join(out)


def class_bodies(text):
    """(name, bases, body, first line) of every class with bases."""
    found = []
    for m in CLASS_HEAD.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {'{': 1, '}': -1}.get(text[i], 0)
            i += 1
        bases = [b.split()[-1].split('::')[-1] for b in strip_templates(m.group(2)).split(',') if b.strip()]
        found.append((m.group(1), bases, text[m.end():i - 1], text.count('\n', 0, m.end()) + 1))
    return found


def public_fields(body, first_line):
    """(line, declaration) of every field in the body's public sections."""
    found = []
    access = 'private'
    depth = 0
    statement, start = '', None
    for n, line in enumerate(body.split('\n')):
        if depth == 0:
            m = ACCESS.match(line)
            if m:
                access = m.group(1)
                line = line[m.end():]
                statement, start = '', None
            elif QT_ACCESS.match(line):
                access = 'signals'
                statement, start = '', None
                continue
            elif QT_MACRO_LINE.match(line):
                continue
        for c in line:
            if c == '{':
                depth += 1
            elif c == '}':
                depth -= 1
                if depth == 0:
                    if statement.count('(') > statement.count(')') or '(' not in strip_templates(statement):
                        statement += '{}'  # a braced default argument or initializer
                    else:
                        statement, start = '', None  # an inline body ends the statement
                    continue
            if depth:
                continue
            if c == ';':
                if access == 'public' and start is not None and is_field(statement):
                    found.append((first_line + start, ' '.join(statement.split())))
                statement, start = '', None
            else:
                if start is None and not c.isspace():
                    start = n
                statement += c
        statement += ' '
    return found


def is_field(statement):
    s = statement.strip()
    if not s or NOT_A_FIELD.match(s):
        return False
    s = strip_templates(s.split('=')[0])
    return '(' not in s


def window_classes(classes):
    windows = set()
    changed = True
    while changed:
        changed = False
        for name, bases, _, _ in classes:
            if name not in windows and any(b in QT_WIDGETS or b in windows for b in bases):
                windows.add(name)
                changed = True
    return windows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    parser.add_argument('--allowed', nargs='*', default=None)
    parser.add_argument('--count', action='store_true')
    args = parser.parse_args()
    allowed = ALLOWED if args.allowed is None else set(args.allowed)
    classes = []
    for path, text in source_texts(args.src, HEADERS):
        classes += [(name, bases, body, line, path) for name, bases, body, line in class_bodies(blank_out(text))]
    windows = window_classes([c[:4] for c in classes])
    counts, over = {}, []
    for name, _, body, line, path in classes:
        if name not in windows:
            continue
        fields = public_fields(body, line)
        if fields:
            counts[f'{name} ({path})'] = len(fields)
        if name not in allowed:
            over += [f'{path}:{at}: public field of window class {name}: {decl}' for at, decl in fields]
    if args.count:
        for what, n in sorted(counts.items(), key=lambda kv: -kv[1]):
            print(f'{n:4} {what}')
        print(f'{sum(counts.values()):4} in {len(counts)} window classes')
        return 0
    return report(over)


if __name__ == '__main__':
    sys.exit(main())
