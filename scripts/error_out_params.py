#!/usr/bin/env python3
"""Report functions declared in headers that hand back an error text through
a parameter.

Usage: error_out_params.py SRC_DIR
A parameter "QString *error", "QString *why", "std::string *error" or
"std::string *why" (or a non-const reference of those types, or a name that
begins with "error" or "why") is an out-parameter for the text of a failure.
A function that can fail returns platform::Status (platform/plain/status.h),
a platform::Result holding its value and status, or an engine::Outcome.
Exits 1 and lists every such parameter.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from code_limits import blank_out, report, source_texts  # noqa: E402

HEADERS = ('.h', '.hpp')
# A parameter begins after "(" or ","; one that begins with "const" is read
# only and passes.
ERROR_PARAMETER = re.compile(
    r'[(,]\s*((?:QString|std::string)\s*[*&]\s*(?:error|why)\w*)\s*(?:=[^,()]*(?:\(\s*\))?)?\s*[,)]')


def findings(text):
    """(line, parameter) of every error-text out-parameter in a header's
    text."""
    text = blank_out(text)
    return [(text.count('\n', 0, m.start(1)) + 1, ' '.join(m.group(1).split()))
            for m in ERROR_PARAMETER.finditer(text)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('src')
    args = parser.parse_args()
    over = []
    for path, text in source_texts(args.src, HEADERS):
        for line, parameter in findings(text):
            over.append(f'{path}:{line}: error text handed back through "{parameter}"')
    return report(over)


if __name__ == '__main__':
    sys.exit(main())
