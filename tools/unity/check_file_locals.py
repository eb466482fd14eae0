#!/usr/bin/env python3
"""Finds file-local names that two source files of one folder both define.

A folder's .cpp files compile in unity batches (cmake/GameTargets.cmake), so what one file keeps to
itself (an anonymous namespace's names, static functions and variables, namespace-scope constants,
its macros) is seen by the next file of its batch. Two files of a folder defining the same name then
break or, worse, quietly pick the neighbour's. The check lists each such name with its files.

Known pairs listed in tools/unity/allowed ("<folder> <name>", one a line) are reported but do not
fail; an entry that no longer matches fails, so the list only shrinks.

    check_file_locals.py [--root DIR] [--allowed FILE] [--whole DIR]... [FOLDER...]

Each folder below FOLDER (default src, a library a folder) is checked on its own; each --whole DIR
(default tools/operator-sim, one library of several folders) is checked as one. The tests' unity
groups follow their labels and are not checked. Exit status: 0 when no folder repeats a name, 1 otherwise.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.cpp', '.cc', '.c')
IDENT = re.compile(r'[A-Za-z_]\w*')
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)', re.M)
UNDEF = re.compile(r'^\s*#\s*undef\s+([A-Za-z_]\w*)', re.M)
TYPE_KEYS = ('struct', 'class', 'union', 'enum')
# Words that stand before a declared name and are never the name.
NOT_NAMES = {
    'const', 'constexpr', 'constinit', 'static', 'inline', 'thread_local', 'volatile', 'unsigned',
    'signed', 'long', 'short', 'int', 'char', 'bool', 'float', 'double', 'void', 'auto', 'extern',
    'mutable', 'noexcept', 'override', 'final', 'typename', 'template', 'struct', 'class', 'enum',
    'union', 'operator', 'return', 'default', 'delete'
}


def strip_code(text):
    """The text without comments, string and character literals, or preprocessor lines, same length."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == '#':
            # A directive runs to its unescaped line end.
            j = i
            while j < n and (text[j] != '\n' or text[j - 1] == '\\'):
                j += 1
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
            continue
        if c == '\n':
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if not c.isspace():
            at_line_start = False
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(')' + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:j]))
            i = j
        elif c in '"\'':
            if c == '\'' and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                out.append(' ')
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else c)
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def declared_name(head):
    """The name a namespace-scope declaration's text (up to its '=', '{' or ';') declares, or None."""
    head = re.sub(r'\btemplate\s*<[^{};]*?>\s*(?=[A-Za-z_])', ' ', head).strip()
    if not head or head.startswith(('using namespace', 'static_assert', 'friend')):
        return None
    m = re.match(r'using\s+([A-Za-z_]\w*)\s*=', head + '=')
    if head.startswith('using'):
        return m.group(1) if m and '::' not in head.split('=')[0] else None
    if head.startswith('typedef'):
        names = IDENT.findall(head.split('(')[0])
        return names[-1] if names else None
    # A function's name stands before its first parenthesis outside template arguments.
    depth = 0
    cut = len(head)
    for i, c in enumerate(head):
        if c == '<':
            depth += 1
        elif c == '>' and depth:
            depth -= 1
        elif c == '(' and depth == 0:
            cut = i
            break
    before = head[:cut].rstrip()
    before = re.sub(r'\[[^\]]*\]\s*$', '', before).rstrip()
    m = re.search(r'(~?\b[A-Za-z_]\w*)\s*$', before)
    if not m:
        return None
    if re.search(r'::\s*~?[A-Za-z_]\w*\s*$', before) or re.search(r'\boperator\b', before):
        return None
    name = m.group(1)
    if cut < len(head) and re.fullmatch(r'[A-Z][A-Z0-9_]*', name):
        return None  # a macro's use, such as a test's
    return None if name in NOT_NAMES else name


def type_name(head):
    """The name a struct/class/union/enum definition's head gives, or None for another head."""
    head = re.sub(r'\btemplate\s*<[^{};]*?>\s*', ' ', head).strip()
    m = re.match(r'(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)', head)
    return m.group(1) if m else None


def file_locals(text):
    """The names a source file defines for itself at namespace scope: {qualified name: line}."""
    code = strip_code(text)
    found = {}
    # The scopes open around the cursor: ('ns', name) for a namespace, ('anon',), ('block',).
    stack = []
    head_start = 0
    i, n = 0, len(code)

    def at_namespace_scope():
        return all(s[0] in ('ns', 'anon', 'extern', 'close') for s in stack)

    def local_scope():
        return any(s[0] == 'anon' for s in stack)

    def qualify(name):
        return '::'.join([s[1] for s in stack if s[0] == 'ns'] + [name])

    def note(name, pos, same=None):
        # `same`: the text that makes two files' declarations one (aliases, using-declarations).
        while pos < n and code[pos].isspace():
            pos += 1
        found.setdefault(qualify(name), (code.count('\n', 0, pos) + 1, same))

    def skip_braces(j):
        depth = 0
        while j < n:
            if code[j] == '{':
                depth += 1
            elif code[j] == '}':
                depth -= 1
                if depth == 0:
                    return j + 1
            j += 1
        return n

    while i < n:
        c = code[i]
        if c == '{' and at_namespace_scope():
            head = code[head_start:i].strip()
            ns = re.fullmatch(r'(?:inline\s+)?namespace\s*([\w:]*)\s*(?:\[\[[^\]]*\]\])?', head)
            if ns:
                if ns.group(1):
                    for part in ns.group(1).split('::'):
                        stack.append(('ns', part))
                    stack.append(('close', len(ns.group(1).split('::'))))
                else:
                    stack.append(('anon', ''))
                i += 1
                head_start = i
                continue
            if re.fullmatch(r'extern\s*"\s*"', head):
                stack.append(('extern', ''))
                i += 1
                head_start = i
                continue
            local = local_scope() or re.match(r'(template\s*<.*>\s*)?static\b', head, re.S)
            kind = type_name(head)
            if kind and '=' not in head:
                # A type's definition, maybe with declarators after its body.
                if local_scope():
                    note(kind, head_start)
                i = skip_braces(i)
                continue
            if '=' in head.split('(')[0] or not re.search(r'\)[^()]*$', head):
                # A variable with a braced initialiser: the statement runs to its ';'.
                i = skip_braces(i)
                continue
            # A function's body.
            name = declared_name(head)
            if name and local:
                note(name, head_start)
            i = skip_braces(i)
            head_start = i
            continue
        if c == '}' and stack:
            top = stack.pop()
            if top[0] == 'close':
                del stack[len(stack) - top[1]:]
            i += 1
            head_start = i
            continue
        if c == ';' and at_namespace_scope():
            head = code[head_start:i].strip()
            decl = head.split('=')[0] if '=' in head else head
            is_function = re.search(r'\)\s*(const|noexcept|override|->.*)?\s*$', decl) and not re.search(
                r'\bconst(expr|init)?\b', decl.split('(')[0])
            constant = re.search(r'\b(constexpr|const)\b', decl.split('(')[0]) and not re.search(
                r'\b(extern|inline)\b', decl)
            local = local_scope() or re.match(r'(template\s*<.*>\s*)?static\b', decl, re.S) or constant
            using = re.fullmatch(r'using\s+(?:typename\s+)?([\w:]*::\s*([A-Za-z_]\w*))', head)
            if head.startswith('namespace'):
                pass  # an alias may name the same namespace again
            elif using:
                if local_scope():
                    note(using.group(2), head_start, ' '.join(head.split()))
            elif re.match(r'(using\s+\w+\s*=|typedef\b)', head) and local:
                name = declared_name(head)
                if name:
                    note(name, head_start, ' '.join(head.split()))
            elif head and local and not head.startswith('}'):
                if type_name(head) and '{' not in head:
                    pass  # a forward declaration
                elif not (is_function and '{' not in head and not local_scope()):
                    name = declared_name(decl if '{' not in decl else decl.split('{')[0])
                    if name:
                        note(name, head_start)
            i += 1
            head_start = i
            continue
        i += 1
    undone = set(UNDEF.findall(text))
    for m in DEFINE.finditer(text):
        if m.group(1) not in undone:
            body = text[m.start():text.find('\n', m.start()) % (len(text) + 1)]
            found.setdefault('#' + m.group(1), (text.count('\n', 0, m.start()) + 1, ' '.join(body.split())))
    return found


def folders(root, tops, wholes=()):
    """(folder, its sources relative to it) for each folder under `tops`, and for each of `wholes`
    (a library built from the files of all its folders) every source below it as one."""
    for top in tops:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
            if len(sources) > 1:
                yield os.path.relpath(folder, root), sources
    for whole in wholes:
        base = os.path.join(root, whole)
        sources = []
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            sources += [os.path.relpath(os.path.join(folder, f), base) for f in sorted(files)
                        if f.endswith(SOURCE_SUFFIXES)]
        if len(sources) > 1:
            yield whole, sources


def read_allowed(path):
    allowed = set()
    if path and os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            for line in f:
                line = line.split('#', 1)[0].strip()
                if line:
                    folder, _, name = line.partition(' ')
                    allowed.add((folder.strip('/'), name.strip()))
    return allowed


def check(root, allowed_path, tops, out, wholes=()):
    allowed = read_allowed(allowed_path)
    seen_allowed = set()
    failed = False
    for folder, sources in folders(root, tops, wholes):
        owners = {}
        for name in sources:
            with open(os.path.join(root, folder, name), encoding='utf-8', errors='replace') as f:
                for local, (line, same) in file_locals(f.read()).items():
                    owners.setdefault(local, []).append((f'{name}:{line}', same))
        for local, found in sorted(owners.items()):
            if len(found) < 2 or (found[0][1] is not None and all(same == found[0][1] for _, same in found)):
                continue
            places = [place for place, _ in found]
            key = (folder, local)
            if key in allowed:
                seen_allowed.add(key)
                out.write(f'known: {folder}: {local} in {", ".join(places)}\n')
            else:
                failed = True
                out.write(f'{folder}: {local} is defined file-locally in {", ".join(places)}; '
                          f'share it from one header or rename one\n')
    for folder, name in sorted(allowed - seen_allowed):
        failed = True
        out.write(f'{allowed_path}: "{folder} {name}" no longer repeats: take it off the list\n')
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument('--root', default=os.path.abspath(os.path.join(here, '..', '..')))
    parser.add_argument('--allowed', default=os.path.join(here, 'allowed'))
    parser.add_argument('--whole', action='append', default=None,
                        help='a library made of every source below this folder (repeatable)')
    parser.add_argument('folders', nargs='*', default=['src'])
    args = parser.parse_args()
    wholes = ['tools/operator-sim'] if args.whole is None else args.whole
    return check(args.root, args.allowed, args.folders, sys.stdout, wholes)


if __name__ == '__main__':
    sys.exit(main())
