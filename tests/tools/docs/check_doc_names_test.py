#!/usr/bin/env python3
"""The docs' names check on small trees: names that exist pass, each kind of stale name fails."""
import os
import sys
import tempfile
import unittest

ROOT = os.environ.get('GAME_SOURCE_ROOT') or os.path.abspath(os.path.join(os.path.dirname(__file__), '../../..'))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(ROOT, 'tools', 'docs'))
import check_doc_names  # noqa: E402

TREE = {
    'src/ui/input_view.h': 'class TNInputView {\n  void clearText();\n};\nnamespace plat { class ScrollView; }\n',
    'src/ui/CMakeLists.txt': 'game_add_library(ui_lib)\n',
    'tests/ui/CMakeLists.txt': 'game_add_tests_per_file(ui LABELS unit)\n'
                               'game_add_test(ui_roads SOURCES roads_test.cpp LABELS roads display DISPLAY)\n'
                               'set_tests_properties(ui_roads PROPERTIES LABELS "roads;keyring")\n',
    'src/ui/tool.h': 'class Tool {\n    static Tool& sharedInstance();\n    static void resetForTesting();\n};\n',
    'src/ui/vale.h': 'class Vale {\n    static std::shared_ptr<Vale> sharedInstance();\n};\n',
    'src/platform/app.h': 'class App {\n    static App& shared();\n};\n',
    'docs/areas/tests.md': '- Each test (`game_add_test`, ui_roads_test) carries labels: `unit`, `roads`,\n'
                           '  `display`, `keyring`.\n',
    'docs/areas/conventions.md': '- Singletons (`sharedInstance()`) have `resetForTesting()`, except\n  `Vale`.\n',
    'tests/ui/input_test.cpp': '',
    'tests/ui/roads_test.cpp': '',
    'tests/kit/clock_test.cpp': '',
    'cmake/Targets.cmake': 'function(game_add_test name)\nendfunction()\n',
    'bench/web/idle_bench.cpp': '',
    'docs/glossary.md': '| `TNIn` | a prefix, shown by a name on its line | `TNInputView` |\n',
    'docs/a.md': (
        '# Names\n'
        'The bar `TNInputView` (`TNInputView::clearText`, `plat::ScrollView`) in `src/ui/input_view.h`,\n'
        'also `ui/input_view.h`; tests `ui_input_test`, input_test, roads_test (label `unit`);\n'
        '`game_add_test` makes them. Built into `build/dev/screens/`, timed with `/usr/bin/time`,\n'
        'measured by `web/web_idle_bench`; pictures `<class>-<state>.png`, `*_screens_test.cpp`.\n'
        '| feature | tests |\n|---|---|\n| bar | tests/ui: input_test; kit: clock_test |\n'
        '```\nTNNotInTheTree in a code block is an example\n```\n'),
}


class CheckDocNamesTest(unittest.TestCase):
    def run_check(self, changes=None):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**TREE, **(changes or {})}.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            return check_doc_names.problems(root)

    def test_names_that_exist_pass(self):
        self.assertEqual(self.run_check(), [])

    def test_each_kind_of_stale_name_fails_with_file_and_line(self):
        a, tests, conventions = 'docs/a.md', 'docs/areas/tests.md', 'docs/areas/conventions.md'
        cases = [
            ('a class renamed', a, 'bar `TNInputView` (', 'bar `TNInputBar` (',
             'docs/a.md:2: `TNInputBar` names code that does not exist (TNInputBar)'),
            ('a member gone', a, '`TNInputView::clearText`', '`TNInputView::emptyText`',
             'docs/a.md:2: `TNInputView::emptyText` names code that does not exist (emptyText)'),
            ('a file moved', a, '`src/ui/input_view.h`', '`src/ui/input_bar.h`',
             'docs/a.md:2: `src/ui/input_bar.h` names a file that does not exist'),
            ('a test gone', a, 'roads_test (label', 'bar_test (label',
             'docs/a.md:3: bar_test names a test that does not exist'),
            ('a test in another folder', a, 'kit: clock_test', 'tests/ui: clock_test',
             'docs/a.md:8: clock_test names a test that tests/ui does not have'),
            ('a label given but not listed', tests, '`roads`,', 'roads,',
             'docs/areas/tests.md:1: label `roads` is given to tests but not listed'),
            ('a label listed that no test carries', tests, '`keyring`.', '`keyring`, `once`.',
             'docs/areas/tests.md:1: label `once` is listed but no test carries it'),
            ('a singleton without a reset not named', conventions, '`Vale`.', 'none.',
             'docs/areas/conventions.md:1: singleton `Vale` has no resetForTesting() and is not named as one without'),
            ('a singleton named that has a reset', conventions, '`Vale`.', '`Vale`, `Tool`.',
             'docs/areas/conventions.md:1: singleton `Tool` is named as one without resetForTesting() but has one'),
        ]
        for what, doc, old, new, message in cases:
            with self.subTest(what):
                text = TREE[doc]
                self.assertIn(old, text)
                self.assertEqual(self.run_check({doc: text.replace(old, new)}), [message])

    def test_the_project_docs_name_what_exists(self):
        self.assertEqual(check_doc_names.problems(ROOT), [])


if __name__ == '__main__':
    unittest.main()
