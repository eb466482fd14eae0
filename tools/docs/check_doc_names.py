#!/usr/bin/env python3
"""Checks that the names docs/ and README.md give in backticks still exist in the tree.

Three kinds of name are checked:
- a file: a backticked path with a folder or a known extension (`platform/ui/text.h`,
  `settings/account.json`) must be the tail of some path of the tree;
- a class or other code name: a backticked identifier that starts upper case and has a lower-case
  letter (`TNInputView`, `plat::ScrollView`, `DWOHelperBtn.show`, `KXJHLuckyCardPage<Base>`)
  must appear as a word in the code (each part of a qualified name);
- a test: every word that ends in `_test` (backticked or not, as in the features table) must be a
  test file's stem under tests/ or a test name the tests' CMake files give; after a folder
  ("purchase: time_limit_test, screens_test"), a file of that folder under tests/.
Names with placeholders (`<…>`, `*`, `…`, `$VAR`), paths outside the tree (`build/…`, `/usr/…`)
and a name that is part of a found name on its line (the glossary's prefixes) are left alone.

Two lists the docs keep are checked against the tree whole:
- the labels docs/areas/tests.md lists (its item that "carries labels:") are the labels the tests'
  CMake files give, none missing and none extra;
- the singletons docs/areas/conventions.md names (its item on "Singletons") as having no
  `resetForTesting()` are those of src/ outside src/platform that have none: a class whose header
  gives it a static `shared…()`, `share…()` or `default…()` accessor of its own type.

    check_doc_names.py [--root DIR]

Exit status: 0 when every name is found, 1 when one is not (each listed as file:line: name).
"""
import argparse
import os
import re
import sys

CODE_DIRS = ('src', 'tests', 'tools', 'cmake', 'scripts', 'bench', 'resources', 'data', '.ci')
CODE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.py', '.sh', '.txt', '.cmake', '.json', '.in', '.js', '.html',
                 '.css', '.plist', '.supp')
FILE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.py', '.sh', '.txt', '.cmake', '.json', '.md', '.png', '.plist',
                 '.in', '.js', '.html', '.css', '.supp', '.svg', '.ttf', '.otf')
SELF = ('tools/docs/', 'tests/tools/docs/')
SKIP_DIRS = ('.git', 'build', '__pycache__', 'node_modules')

BACKTICKED = re.compile(r'`([^`\n]+)`')
CLASS_NAME = re.compile(r'^[A-Z][A-Za-z0-9_]*(?:(?:::|\.)[A-Za-z_][A-Za-z0-9_]*)*(?:<[A-Za-z_:, ]+>)?(?:\(\))?$')
TEST_WORD = re.compile(r'(?<![\w*/.-])([a-z][a-z0-9_]*_test)(?![\w*])')
WORD = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
# game_add_test(<name> ...) and add_test(NAME <name> ...); game_add_tests_per_file(<prefix> ...).
TEST_DEFINITION = re.compile(r'(?:game_add_test\(\s*|add_test\(\s*NAME\s+)(\w+)')
FUNCTION = re.compile(r'^\s*function\(\s*(\w+)', re.M)
PER_FILE = re.compile(r'game_add_tests_per_file\(\s*(\w+)')
# "folder: a_test, b_test" (the features table's test column).
FOLDER_TESTS = re.compile(r'([\w./-]+): ((?:[a-z][a-z0-9_]*_test(?:, |; |$| \|))+)')


def walk(root, top):
    base = os.path.join(root, top)
    for folder, dirs, files in os.walk(base):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith('build')]
        for name in files:
            yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def doc_files(root):
    out = [p for p in walk(root, 'docs') if p.endswith('.md')]
    if os.path.isfile(os.path.join(root, 'README.md')):
        out.append('README.md')
    return sorted(out)


class Tree:
    def __init__(self, root):
        self.paths = set()
        for top in os.listdir(root):
            if top in SKIP_DIRS or top.startswith('build'):
                continue
            if os.path.isdir(os.path.join(root, top)):
                self.paths.update(walk(root, top))
            else:
                self.paths.add(top)
        self.dirs = {'/'.join(p.split('/')[:i]) for p in self.paths for i in range(1, p.count('/') + 1)}
        self.words = set()
        self.test_names = set()
        self.functions = set()  # CMake functions ("game_add_test" is not a test)
        for path in sorted(self.paths):
            top = path.split('/', 1)[0]
            name = os.path.basename(path)
            if ('/' in path and top not in CODE_DIRS) or not (path.endswith(CODE_SUFFIXES) or name == 'CMakeLists.txt'):
                continue
            # The check and its own test name stale names on purpose.
            if path.startswith(SELF) and name != 'CMakeLists.txt':
                continue
            try:
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    text = f.read()
            except OSError:
                continue
            self.words.update(WORD.findall(text))
            self.functions.update(FUNCTION.findall(text))
            if not path.startswith('tests/'):
                continue
            stem = os.path.splitext(name)[0]
            if stem.endswith('_test'):
                self.test_names.add(stem)
            if name == 'CMakeLists.txt':
                folder = os.path.dirname(path)
                self.test_names.update(TEST_DEFINITION.findall(text))
                for prefix in PER_FILE.findall(text):
                    self.test_names.update(prefix + '_' + os.path.splitext(os.path.basename(p))[0]
                                           for p in self.paths
                                           if os.path.dirname(p) == folder and p.endswith('_test.cpp'))

    def has_path(self, name):
        name = name[2:] if name.startswith('./') else name
        name = name.strip('/')
        for known in (self.paths, self.dirs):
            if name in known or any(p.endswith('/' + name) for p in known):
                return True
        return False

    def test_folders(self, folder):
        """The folders under tests/ a features-table folder names ("purchase", "tests/app")."""
        folder = folder.strip('/')
        return [d for d in self.dirs
                if d.startswith('tests/') and (d == folder or d.endswith('/' + folder))]

    def test_in(self, folders, test):
        return any(p.startswith(d + '/') and os.path.splitext(os.path.basename(p))[0] == test
                   for d in folders for p in self.paths)


def is_pattern(name):
    return any(mark in name for mark in ('<', '>', '*', '…', '$', '{', ' ', '%', '?', '=', '"', "'", '@'))


def outside_tree(name):
    return name.startswith(('/', 'build/', 'build-', '~', '-', '#', 'http:', 'https:')) or '://' in name


def file_like(name):
    if outside_tree(name) or is_pattern(name):
        return False
    if '/' in name:
        return re.fullmatch(r'[\w./+-]+', name) is not None and not re.fullmatch(r'[\d/.]+', name)
    return re.fullmatch(r'[\w.+-]+', name) is not None and name.lower().endswith(FILE_SUFFIXES)


def missing_file(tree, name):
    if tree.has_path(name):
        return False
    # A folder-qualified target or benchmark ("web/web_idle_bench", "HopOnly/DelegateQueue") names
    # code, not a file: its parts must be words of the code.
    if not name.lower().endswith(FILE_SUFFIXES):
        parts = name.split('/')
        # A program made per file ("foundation/foundation_json_bench" from foundation/json_bench.cpp).
        if len(parts) == 2 and parts[1].startswith(parts[0] + '_'):
            stem = parts[1][len(parts[0]) + 1:]
            if any(tree.has_path(f'{parts[0]}/{stem}{suffix}') for suffix in ('.cpp', '.c')):
                return False
        return any(p not in tree.words for p in parts if WORD.fullmatch(p))
    return True


def missing_code(tree, name):
    bare = re.sub(r'<[^>]*>|\(\)', '', name)
    return [part for part in re.split(r'::|\.', bare) if part not in tree.words]


# `LABELS unit net` (up to the next keyword) or `LABELS "display;keyring"`.
LABELS = re.compile(r'\bLABELS\s+(?:"([a-z0-9_;]+)"|((?:[a-z][a-z0-9_]*\b\s*)+))')
BACKTICKED_WORD = re.compile(r'`([a-z][a-z0-9_]*)`')
BACKTICKED_NAME = re.compile(r'`([A-Za-z_]\w*)`')
SINGLETON = re.compile(r'static\s+(?:std::shared_ptr<(\w+)>|(\w+)\s*&)\s+(?:share|default)\w*\s*\(\s*\)')


def doc_item(root, doc, marker):
    """The list item of `doc` whose first line holds `marker`: (its line number, its text)."""
    path = os.path.join(root, doc)
    if not os.path.isfile(path):
        return None, ''
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for start, line in enumerate(lines):
        if line.startswith('- ') and marker in line:
            end = start + 1
            while end < len(lines) and lines[end].startswith('  '):
                end += 1
            return start + 1, '\n'.join(lines[start:end])
    return None, ''


def tree_text(root, tree, accept):
    for path in sorted(tree.paths):
        if accept(path):
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                yield path, f.read()


def label_problems(root, tree):
    doc = 'docs/areas/tests.md'
    line, item = doc_item(root, doc, 'carries labels:')
    if line is None:
        return []
    named = set(BACKTICKED_WORD.findall(item)) - tree.functions - tree.test_names
    used = set()
    cmake = lambda p: p.split('/', 1)[0] in CODE_DIRS and (p.endswith('/CMakeLists.txt') or p.endswith('.cmake'))
    for _, text in tree_text(root, tree, cmake):
        for quoted, bare in LABELS.findall(text):
            used.update(quoted.split(';') if quoted else bare.split())
    return ([f'{doc}:{line}: label `{label}` is given to tests but not listed' for label in sorted(used - named)] +
            [f'{doc}:{line}: label `{label}` is listed but no test carries it' for label in sorted(named - used)])


def singleton_problems(root, tree):
    doc = 'docs/areas/conventions.md'
    line, item = doc_item(root, doc, 'Singletons')
    if line is None:
        return []
    named = set(BACKTICKED_NAME.findall(item))
    singletons = {}  # class: has resetForTesting()
    header = lambda p: p.startswith('src/') and not p.startswith('src/platform/') and p.endswith(('.h', '.hpp'))
    for _, text in tree_text(root, tree, header):
        for pointed, referred in SINGLETON.findall(text):
            name = pointed or referred
            if re.search(r'\b(?:class|struct)\s+' + name + r'\b[^;]*\{', text):
                singletons[name] = 'resetForTesting()' in text
    found = []
    for name, resets in sorted(singletons.items()):
        if not resets and name not in named:
            found.append(f'{doc}:{line}: singleton `{name}` has no resetForTesting() and is not named as one without')
        elif resets and name in named:
            found.append(f'{doc}:{line}: singleton `{name}` is named as one without resetForTesting() but has one')
    return found


def problems(root):
    tree = Tree(root)
    found = label_problems(root, tree) + singleton_problems(root, tree)
    for doc in doc_files(root):
        with open(os.path.join(root, doc), encoding='utf-8') as f:
            lines = f.read().split('\n')
        in_code_block = False
        for number, line in enumerate(lines, 1):
            if line.lstrip().startswith('```'):
                in_code_block = not in_code_block
                continue
            if in_code_block:
                continue
            names = [n.strip() for n in BACKTICKED.findall(line)]
            found_here = [n for n in names if not (file_like(n) and missing_file(tree, n)) and
                          not (CLASS_NAME.match(n) and missing_code(tree, n))]
            for name in names:
                if any(name != other and name in other for other in found_here):
                    continue
                if file_like(name):
                    if missing_file(tree, name):
                        found.append(f'{doc}:{number}: `{name}` names a file that does not exist')
                elif CLASS_NAME.match(name) and re.search('[a-z]', name):
                    missing = missing_code(tree, name)
                    if missing:
                        found.append(f'{doc}:{number}: `{name}` names code that does not exist ({", ".join(missing)})')
            scoped = set()
            for folder, tests in FOLDER_TESTS.findall(line):
                folders = tree.test_folders(folder)
                if not folders:
                    continue
                for test in TEST_WORD.findall(tests):
                    scoped.add(test)
                    if not tree.test_in(folders, test):
                        found.append(f'{doc}:{number}: {test} names a test that {folder} does not have')
            for test in TEST_WORD.findall(line):
                if test not in scoped and test not in tree.test_names and test not in tree.functions:
                    found.append(f'{doc}:{number}: {test} names a test that does not exist')
    return found


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--root', default=os.environ.get('GAME_SOURCE_ROOT') or
                        os.path.abspath(os.path.join(os.path.dirname(__file__), '../..')))
    args = parser.parse_args(argv)
    found = problems(args.root)
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} name(s) in the docs name nothing in the tree', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
