#!/usr/bin/env python3
"""Report global accessors, global registrations and mutable globals.

Usage: global_accessors.py SRC_DIR [--allowed NAME ...]
In a header, at namespace scope (a line that starts a declaration without
indentation):
- a global accessor: a function with no parameters that returns a
  reference or a pointer to something that can be changed
  ("Window &main_window();", "Service *service();");
- a registration: a function that installs an object for everyone
  ("void set_service(Service *s);", "void set_viewer_link(...)");
- a mutable global: an "extern" variable that is not const.
What a window or a service needs is handed to it instead. Names listed in
ALLOWED (and --allowed) are what remains to move; exits 1 and lists the
others.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from code_limits import blank_out, report, source_texts  # noqa: E402

HEADERS = ('.h', '.hpp')
ACCESSOR = re.compile(r'^(?!const\b)(?:static\s+|inline\s+)?[A-Za-z_][\w:<>, ]*?\s*[&*]\s*(\w+)\s*\(\s*(?:void\s*)?\)\s*;',
                      re.M)
REGISTRATION = re.compile(r'^void\s+(set_\w+_link|set_\w+)\s*\(([^()]*)\)\s*;', re.M)
MUTABLE_GLOBAL = re.compile(r'^extern\s+(?!const\b|constexpr\b|"C")[^;()]*?(\w+)\s*(?:\[[^\]]*\])?\s*;', re.M)

# What is still reached through a global, until it is handed over too.
ALLOWED = {
    # The injection points of the platform and engine services that tests
    # replace (the file operations of writers and wipes).
    'output_file_ops', 'set_output_file_ops',
    'wipe_file_ops', 'set_wipe_file_ops',
    'shell_integration', 'set_shell_integration',
    'menu_look',
    # Windows and modules made once per process.
    'id3_set_frm', 'change_file_name_frm', 'app_lock_page', 'program_web_media', 'program_help',
    'offline_profile',
    # Program-wide values and flags.
    'app_exe_name', 'app_dir', 'temp_dir', 'thumbs_paused', 'startup_done', 'outlook_available',
    # The cipher's table of the key schedule, built once.
    'TwofishMDSBuilt',
}


def is_registration(name, params):
    if name.endswith('_link'):
        return True
    # One pointer handed over: the object everyone then reaches.
    parts = [p for p in params.split(',') if p.strip()]
    return len(parts) == 1 and '*' in parts[0] and 'const' not in parts[0].split('*')[0].split()


def findings(text):
    """(line, kind, name) of every global accessor, registration and
    mutable global in a header's text."""
    text = blank_out(text)
    found = []

    def line_of(match):
        return text.count('\n', 0, match.start()) + 1

    for m in ACCESSOR.finditer(text):
        found.append((line_of(m), 'global accessor', m.group(1)))
    for m in REGISTRATION.finditer(text):
        if is_registration(m.group(1), m.group(2)):
            found.append((line_of(m), 'registration', m.group(1)))
    for m in MUTABLE_GLOBAL.finditer(text):
        found.append((line_of(m), 'mutable global', m.group(1)))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    parser.add_argument('--allowed', nargs='*', default=None,
                        help='the names allowed (in place of the built-in list)')
    args = parser.parse_args()
    allowed = ALLOWED if args.allowed is None else set(args.allowed)
    over = []
    for path, text in source_texts(args.src, HEADERS):
        for line, kind, what in findings(text):
            if what not in allowed:
                over.append(f'{path}:{line}: {kind} {what}')
    return report(over)


if __name__ == '__main__':
    sys.exit(main())
