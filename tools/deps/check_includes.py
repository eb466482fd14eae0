#!/usr/bin/env python3
"""Checks the includes under src/ against the layer rules in tools/deps/rules.

Each include that names a file under src/ must lie in the including file's own folder or in a
folder its rule allows (and, through them, what those allow). A library header a header rule names
("<cairo.h>: ...", quoted or in angle brackets) may be included only under the folders that rule
names. Known violations listed in tools/deps/allowed are reported but do not fail. A rule may only
name folders whose libraries the folder's own library links in CMake.

    check_includes.py [--root DIR] [--rules FILE] [--allowed FILE]

Exit status: 0 when the tree keeps the rules, 1 when it does not, 2 when the rules are unusable.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
LIBRARY = re.compile(r'game_add_library\(\s*(\w+)([^)]*)\)', re.S)
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')


class RulesError(Exception):
    pass


def read_rules(path):
    """The folder rules (folder -> the folders it names) and the header rules (header patterns ->
    the folders that may include them)."""
    rules, headers = {}, []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if line.startswith('<'):
                headers.append(read_header_rule(path, number, line))
                continue
            folder, sep, deps = line.partition(':')
            folder = folder.strip().strip('/')
            if not sep or not folder:
                raise RulesError(f'{path}:{number}: expected "<folder>: <folders...>"')
            if folder in rules:
                raise RulesError(f'{path}:{number}: a second rule for {folder}')
            rules[folder] = [d.strip('/') for d in deps.split()]
    return rules, headers


def read_header_rule(path, number, line):
    """'<a.h> <dir/> <pre*>: folder...' as ([(kind, text)], [folders])."""
    names, sep, folders = line.partition(':')
    patterns = re.findall(r'<([^<>\s]+)>', names)
    if not sep or not patterns or re.sub(r'<[^<>\s]+>', '', names).strip():
        raise RulesError(f'{path}:{number}: expected "<header> ...: <folders...>"')
    return patterns, [d.strip('/') for d in folders.split()]


def header_matches(pattern, header):
    """"dir/" is every header under dir/, "pre*" every header starting with pre, else the name."""
    if pattern.endswith('*'):
        return header.startswith(pattern[:-1])
    if pattern.endswith('/'):
        return header.startswith(pattern)
    return header == pattern


def header_rule(headers, include):
    """The header rule naming `include`, or None."""
    for patterns, folders in headers:
        if any(header_matches(p, include) for p in patterns):
            return patterns, folders
    return None


def under(path, folder):
    return path == folder or path.startswith(folder + '/')


def read_allowed(path):
    allowed = set()
    if not path or not os.path.exists(path):
        return allowed
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                source, _, include = line.partition(' ')
                allowed.add((source, include.strip()))
    return allowed


def subfolders(src, folder):
    base = os.path.join(src, folder)
    if not os.path.isdir(base):
        return []
    return sorted(f'{folder}/{d}' for d in os.listdir(base) if os.path.isdir(os.path.join(base, d)))


def expand(src, name):
    """A rule name as folders: "a/*" is each folder directly under a/."""
    if name.endswith('/*'):
        return subfolders(src, name[:-2])
    return [name]


class Layers:
    def __init__(self, src, rules):
        self.src = src
        self.rules = {}  # folder -> the folders it names
        for key, deps in rules.items():
            named = [f for d in deps for f in expand(src, d)]
            for folder in expand(src, key):
                self.rules.setdefault(folder, named)
        self._reach = {}

    def owner(self, path):
        """The folder whose rule covers `path` (relative to src), or None."""
        parts = path.split('/')[:-1]
        while parts:
            folder = '/'.join(parts)
            if folder in self.rules:
                return folder
            parts.pop()
        return None

    def reach(self, folder, stack=()):
        """Every folder `folder` may include, itself among them."""
        if folder in self._reach:
            return self._reach[folder]
        if folder in stack:
            raise RulesError('the rules go round in a circle: ' + ' -> '.join(stack + (folder,)))
        found = {folder}
        for dep in self.rules.get(folder, []):
            found |= self.reach(dep, stack + (folder,))
        self._reach[folder] = found
        return found


def read_libraries(src):
    """folder -> (library, the libraries it links), from each folder's CMakeLists.txt."""
    libraries = {}
    for directory, _, files in os.walk(src):
        if 'CMakeLists.txt' not in files:
            continue
        with open(os.path.join(directory, 'CMakeLists.txt'), encoding='utf-8') as f:
            match = LIBRARY.search(f.read())
        if match:
            words = [w for w in match.group(2).split() if w not in ('DEPS', 'PUBLIC_DEPS')]
            libraries[os.path.relpath(directory, src)] = (match.group(1), words)
    return libraries


def check_links(layers, libraries):
    """A rule naming a folder whose library is not linked is a rule CMake does not keep."""
    links = {name: deps for name, deps in libraries.values()}
    library_of = {folder: name for folder, (name, _) in libraries.items()}

    def linked(name, seen=None):
        seen = set() if seen is None else seen
        for dep in links.get(name, []):
            if dep not in seen:
                seen.add(dep)
                linked(dep, seen)
        return seen

    problems = []
    for folder, named in sorted(layers.rules.items()):
        own = library_of.get(folder)
        if own is None:
            continue
        reachable = linked(own)
        for dep in named:
            lib = library_of.get(dep)
            if lib is not None and lib not in reachable:
                problems.append(f'rule for {folder} names {dep}, but {own} does not link {lib}')
    return problems


def sources(src):
    for directory, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), src).replace(os.sep, '/')


def check(root, rules_path, allowed_path, out=sys.stdout):
    src = os.path.join(root, 'src')
    rules, headers = read_rules(rules_path)
    layers = Layers(src, rules)
    allowed = read_allowed(allowed_path)
    failures, known, seen_known = [], [], set()

    for problem in check_links(layers, read_libraries(src)):
        failures.append(f'tools/deps/rules: {problem}')
    for patterns, folders in headers:
        for folder in folders:
            if not os.path.isdir(os.path.join(src, folder)):
                named = ' '.join(f'<{p}>' for p in patterns)
                failures.append(f'tools/deps/rules: the rule for {named} names {folder}, which is no folder')

    for path in sources(src):
        folder = layers.owner(path)
        if folder is None:
            failures.append(f'src/{path}: no rule covers its folder')
            continue
        may = layers.reach(folder)
        with open(os.path.join(src, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                include = match.group(1) or match.group(2)
                if match.group(1) and os.path.isfile(os.path.join(src, include)):
                    target = layers.owner(include)
                    if target in may:
                        continue
                    message = (f'src/{path}:{number}: includes "{include}" ({target}), '
                               f'which the rule for {folder} does not allow')
                else:
                    # A library's header (or a generated one): only where its header rule allows.
                    rule = header_rule(headers, include)
                    if rule is None or any(under(path, f) for f in rule[1]):
                        continue
                    named = ' '.join(f'<{p}>' for p in rule[0])
                    message = (f'src/{path}:{number}: includes <{include}>, which the rule for {named} '
                               f'allows only in {" ".join(rule[1])}')
                if (f'src/{path}', include) in allowed:
                    seen_known.add((f'src/{path}', include))
                    known.append(message)
                else:
                    failures.append(message)

    for message in known:
        print(f'known: {message}', file=out)
    for source, include in sorted(allowed - seen_known):
        print(f'note: tools/deps/allowed lists {source} {include}, which no longer happens', file=out)
    for message in failures:
        print(message, file=out)
    if failures:
        print(f'{len(failures)} include(s) break the layer rules in tools/deps/rules', file=out)
        return 1
    print(f'layers kept ({len(known)} known exception(s) in tools/deps/allowed)', file=out)
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument('--rules', default=os.path.join(here, 'rules'))
    parser.add_argument('--allowed', default=os.path.join(here, 'allowed'))
    args = parser.parse_args()
    try:
        return check(args.root, args.rules, args.allowed)
    except RulesError as error:
        print(error, file=sys.stderr)
        return 2


if __name__ == '__main__':
    sys.exit(main())
