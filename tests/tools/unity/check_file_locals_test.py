#!/usr/bin/env python3
"""The file-local name check on small trees: which repeats it stops, which it lets through."""
import io
import os
import sys
import tempfile
import unittest

ROOT = os.environ.get('GAME_SOURCE_ROOT') or os.path.abspath(os.path.join(os.path.dirname(__file__), '../../..'))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(ROOT, 'tools', 'unity'))
import check_file_locals  # noqa: E402

# What a second file of the folder holds beside a.cpp; None: the pair passes.
A = '''#include "a.h"
namespace {
constexpr double kSide = 16;  // "a { string" and a brace in a comment: {
plat::Color hex(const char* text) { return fromHex(text); }
using Alias = int;
using Kit::accent;
struct Row { int kWidth = 1; void hex(); };
}  // namespace
namespace plat {
static int counter() { int kSide = 2; return kSide; }
const char* const kLog = "a";
}  // namespace plat
void Row2::hex() {}
#define STEP 1
#define DONE 1
#undef DONE
'''

CASES = [
    ('anonymous constant', 'namespace {\nconstexpr double kSide = 24;\n}\n', 'kSide'),
    ('anonymous function', 'namespace {\nplat::Color hex(const char* v) {\n  return {};\n}\n}\n', 'hex'),
    ('anonymous type', 'namespace {\nstruct Row {\n};\n}\n', 'Row'),
    ('static function in a namespace', 'namespace plat {\nstatic int counter() { return 1; }\n}\n',
     'plat::counter'),
    ('namespace-scope constant', 'namespace plat { constexpr std::string_view kLog = "b"; }\n', 'plat::kLog'),
    ('braced constant', 'namespace {\nconst Table kSide{1, 2};\n}\n', 'kSide'),
    ('another alias of the name', 'namespace {\nusing Alias = long;\n}\n', 'Alias'),
    ('another entity through using', 'namespace {\nusing Other::accent;\n}\n', 'accent'),
    ('a macro', '#define STEP 2\n', '#STEP'),
    ('the same alias again', 'namespace {\nusing Alias = int;\n}\n', None),
    ('the same using-declaration', 'namespace {\nusing Kit::accent;\n}\n', None),
    ('an undefined macro', '#define DONE 2\n#undef DONE\n', None),
    ('the name in another namespace', 'namespace other {\nconstexpr double kLog = 1;\n}\n', None),
    ('members, locals and strings', 'struct Box { static int kSide; void hex(); };\n'
     'int Box::kSide = 1;\nvoid Box::hex() { int counter = 0; (void)counter; }\n'
     'const char* text() { return "namespace { int kSide; }"; }\n', None),
    ('an external function', 'int counter();\nint kSideOf(int);\n', None),
]


class CheckFileLocalsTest(unittest.TestCase):
    def run_check(self, files, allowed=''):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            allowed_path = os.path.join(root, 'allowed')
            with open(allowed_path, 'w', encoding='utf-8') as f:
                f.write(allowed)
            out = io.StringIO()
            status = check_file_locals.check(root, allowed_path, ['src'], out)
            return status, out.getvalue()

    def test_repeats_fail_and_others_pass(self):
        for what, second, clash in CASES:
            with self.subTest(what):
                status, out = self.run_check({'src/lib/a.cpp': A, 'src/lib/b.cpp': second})
                if clash is None:
                    self.assertEqual((status, out), (0, ''))
                else:
                    self.assertEqual(status, 1, out)
                    self.assertIn(f'src/lib: {clash} is defined file-locally in a.cpp:', out)
                    self.assertIn(', b.cpp:', out)
                    self.assertEqual(out.count('\n'), 1, out)

    def test_the_same_name_in_two_folders_passes(self):
        status, out = self.run_check({'src/one/a.cpp': A, 'src/two/a.cpp': A, 'src/two/b.cpp': 'int x();\n'})
        self.assertEqual((status, out), (0, ''))

    def test_a_listed_repeat_is_told_and_a_stale_entry_fails(self):
        files = {'src/lib/a.cpp': A, 'src/lib/b.cpp': CASES[0][1]}
        status, out = self.run_check(files, '# known\nsrc/lib kSide\n')
        self.assertEqual(status, 0, out)
        self.assertIn('known: src/lib: kSide in a.cpp:3, b.cpp:2', out)
        status, out = self.run_check(files, 'src/lib kSide\nsrc/lib hex\n')
        self.assertEqual(status, 1, out)
        self.assertIn('"src/lib hex" no longer repeats', out)


if __name__ == '__main__':
    unittest.main()
