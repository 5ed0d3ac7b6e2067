#!/usr/bin/env python3
"""Report global accessors, global registrations and mutable globals.

Usage: global_accessors.py SRC_DIR [--allowed NAME ...]
In a header, at namespace scope (a line that starts a declaration without
indentation):
- a global accessor: a function with no parameters that returns a
  reference or a pointer to something that can be changed
  ("Window &main_window();", "std::function<void()> &opener();");
- a registration: a "void set_..." function of one parameter, which can only
  store what it is handed for everyone ("void set_service(Service *s);",
  "void set_check(std::function<bool()> check);"), and any
  "void set_..._link(...)";
- a mutable global: an "extern" variable that is not const.
In any source:
- a mutable global: a variable at namespace scope (named or anonymous
  namespace, static or not) that is not const or constexpr, and a static
  local of a function that is not const or constexpr (a table built once
  is const).
What a window or a service needs is handed to it instead. Names listed in
ALLOWED (and --allowed) are what remains to move, each with its reason; a
variable of a source may be named "file.cpp:name". Exits 1 and lists the
others.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from code_limits import blank_out, report, source_texts  # noqa: E402

HEADERS = ('.h', '.hpp')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.inl')
ACCESSOR = re.compile(
    r'^(?!const\b)(?:static\s+|inline\s+)?[A-Za-z_][\w:<>,() ]*?\s*[&*]\s*(\w+)\s*\(\s*(?:void\s*)?\)\s*;', re.M)
REGISTRATION = re.compile(r'^(?:static\s+|inline\s+)?void\s+(set_\w+)\s*\(((?:[^()]|\([^()]*\))*)\)\s*;', re.M)
MUTABLE_GLOBAL = re.compile(r'^extern\s+(?!const\b|constexpr\b|"C")[^;()]*?(\w+)\s*(?:\[[^\]]*\])?\s*;', re.M)

# What is still reached through a global, until it is handed over too: the
# name, and why it is still there.
ALLOWED = {
    # The run's leftover record for the writers still handed no ops that
    # carry it: the settings store and the other small files written with
    # write_file_atomically (registry, associations, shell actions, address
    # book, lock file, saved texts).
    'set_leftover_record': 'the record of outputs handed no ops',
    'output_file.cpp:g_default_record': 'the record of outputs handed no ops',
    # Stand-ins that hold nothing, for callers that hand none.
    'output_file.cpp:real': 'the real file operations, stateless',
    'wipe_core.cpp:real': 'the real file operations, stateless',
    'viewer_set.cpp:stand_in': 'a viewer link that shows nothing, stateless',
    'output_file.cpp:device': 'the random source of part names, one per thread',
    'file_list_model.cpp:db': "Qt's shared MIME database, read only",
    'folder_listing.cpp:db': "Qt's shared MIME database, read only",
    # Caches of what does not change while the program runs.
    'image_list.cpp:cache': 'drawn pictures of the image list, by index and size',
    'folder_listing.cpp:cache': 'type names by extension, shared by the listing threads',
    'folder_listing.cpp:lock': 'guards that cache',
    'compressed_file.cpp:pool': 'spare chunk buffers reused by the compressor jobs',
    # Process-wide by nature.
    'window_messages.cpp:t': 'the window-handle table of the message service',
    'prompter.cpp:order': 'the order in which windows were active, fed by an event filter on the application',
    'registry.cpp:c': 'the registry files shared by every reader and writer of the process',
    'registry.cpp:open_change_sets': 'change sets of this thread',
    'registry.cpp:keeping_change_sets': 'change sets of this thread',
    'help_entry.cpp:module': 'the entry object a loaded module hands out',
    'web_media_entry.cpp:module': 'the entry object a loaded module hands out',
    'password_input.cpp:saved_terminal': 'restored by the signal handler',
    'password_input.cpp:echo_off': 'read by the signal handler',
}

PREPROCESSOR = re.compile(r'^[ \t]*#(?:[^\n]*\\\n)*[^\n]*', re.M)
NAMESPACE_HEAD = re.compile(r'(?:^|\s)(?:inline\s+)?namespace(?:\s+[\w:]+)?\s*$|^extern\s*$')
CLASS_HEAD = re.compile(r'(?:^|[\s;])(?:class|struct|union|enum(?:\s+class)?)(?:\s+\w+)*(?:\s+[\w:<>]+)?\s*(?:final\s*)?(?::[^=(){};]*)?$')
FUNCTION_HEAD = re.compile(r'(?:\)|\})\s*(?:(?:const|noexcept|override|final|mutable)\b\s*|->\s*[^{;=]+)*$')
SKIPPED_FIRST_WORDS = {'using', 'typedef', 'template', 'namespace', 'static_assert', 'extern', 'friend', 'class',
                       'struct', 'union', 'enum', 'return', 'Q_DECLARE_METATYPE'}


def top_level(text, chars):
    """Index of the first of chars outside (), <> and [] in text, or -1."""
    depth = 0
    for i, c in enumerate(text):
        if c in '([<':
            depth += 1
        elif c in ')]>':
            depth = max(0, depth - 1)
        elif depth == 0 and c in chars:
            return i
    return -1


def mutable_variable(statement):
    """The name a declaration statement (without its ";") defines as a
    variable that can be changed, or None."""
    statement = ' '.join(statement.split())
    words = statement.split(' ', 1)
    if not statement or words[0] in SKIPPED_FIRST_WORDS and not re.match(r'(?:struct|union)\s+\w+\s+\w+$', statement):
        return None
    if statement.startswith('Q_GLOBAL_STATIC'):
        m = re.match(r'Q_GLOBAL_STATIC\w*\s*\(\s*[^,]+,\s*(\w+)', statement)
        return m.group(1) if m else None
    end = top_level(statement, '={')
    declaration = statement if end < 0 else statement[:end]
    # Template arguments say nothing about the variable itself.
    while re.search(r'<[^<>]*>', declaration):
        declaration = re.sub(r'<[^<>]*>', ' ', declaration)
    if '(' in declaration or re.search(r'\bconstexpr\b', declaration):
        return None
    declaration = re.sub(r'\[[^\]]*\]', ' ', declaration).strip()
    name = re.search(r'([\w:]+)\s*$', declaration)
    if not name or name.group(1) in ('const', 'static', 'inline'):
        return None
    specifiers = declaration[:name.start()]
    if '*' in specifiers:
        specifiers = specifiers[specifiers.rfind('*'):]
    if re.search(r'\bconst\b', specifiers) or specifiers.strip() == '':
        return None
    return name.group(1)


def mutable_statics(text):
    """(line, name) of every variable at namespace scope and every static
    local of a function that can be changed, in a source's text."""
    text = PREPROCESSOR.sub(lambda m: re.sub(r'[^\n]', ' ', m.group(0)), blank_out(text))
    found = []
    # Each open brace: its kind ('namespace', 'class' or 'code') and whether
    # a statement ends with its closing brace.
    stack = []
    start = 0  # where the statement being read began

    def check(statement, at):
        name = mutable_variable(statement)
        if name:
            found.append((text.count('\n', 0, at) + 1, name))

    for i, c in enumerate(text):
        if c not in '{};':
            continue
        at_namespace = all(kind == 'namespace' for kind, _ in stack)
        in_code = bool(stack) and stack[-1][0] == 'code'
        statement = text[start:i].strip()
        at = start + len(text[start:i]) - len(text[start:i].lstrip())
        local_static = in_code and re.match(r'static\s', statement)
        if c == '{':
            if NAMESPACE_HEAD.search(statement):
                stack.append(('namespace', True))
            elif CLASS_HEAD.search(statement) and top_level(statement, '=') < 0:
                stack.append(('class', True))
            else:
                if local_static:
                    check(statement[len('static'):], at)
                # At namespace scope an initializer's braces belong to the
                # statement; a function's body ends it.
                ends = not at_namespace or (top_level(statement, '=') < 0 and bool(FUNCTION_HEAD.search(statement)))
                stack.append(('code', ends))
            if stack[-1][1]:
                start = i + 1
        elif c == '}':
            _, ends = stack.pop() if stack else ('namespace', True)
            if ends:
                start = i + 1
        else:
            if at_namespace:
                check(statement, at)
            elif local_static:
                check(statement[len('static'):], at)
            start = i + 1
    return found


def is_registration(name, params):
    if name.endswith('_link'):
        return True
    # One thing handed over: stored for everyone to reach.
    params = params.strip()
    return bool(params) and params != 'void' and top_level(params, ',') < 0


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


def is_allowed(path, name, allowed):
    return name in allowed or f'{os.path.basename(path)}:{name}' in allowed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    parser.add_argument('--allowed', nargs='*', default=None,
                        help='the names allowed (in place of the built-in list)')
    args = parser.parse_args()
    allowed = ALLOWED if args.allowed is None else set(args.allowed)
    over = []
    for path, text in source_texts(args.src, SOURCES):
        found = findings(text) if path.endswith(HEADERS) else []
        found += [(line, 'mutable global', name) for line, name in mutable_statics(text)]
        for line, kind, what in sorted(found):
            if not is_allowed(path, what, allowed):
                over.append(f'{path}:{line}: {kind} {what}')
    return report(over)


if __name__ == '__main__':
    sys.exit(main())
