#!/usr/bin/env python3
"""The include check on small trees: what it lets through and what it stops, with the message."""
import io
import os
import sys
import tempfile
import unittest

ROOT = os.environ.get('GAME_SOURCE_ROOT') or os.path.abspath(os.path.join(os.path.dirname(__file__), '../../..'))
sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(ROOT, 'tools', 'deps'))
import check_includes  # noqa: E402

RULES = """
base:
mid: base
top: mid
shop/frame: mid
shop/pages/*: shop/frame
<paint.h> <paint-*>: base/draw top
<toolkit/>: top
"""

# A three-layer tree; each library links the one below, and two activity folders sit side by side.
TREE = {
    'base/CMakeLists.txt': 'game_add_library(base_lib PUBLIC_DEPS Threads::Threads)',
    'base/base.h': '#pragma once\n#include <string>\n',
    'mid/CMakeLists.txt': 'game_add_library(mid_lib PUBLIC_DEPS base_lib)',
    'mid/mid.h': '#pragma once\n#include "base/base.h"\n',
    'top/CMakeLists.txt': 'game_add_library(top_lib PUBLIC_DEPS mid_lib)',
    'top/top.cpp': '#include "mid/mid.h"\n#include "base/base.h"\n#include "generated/version.h"\n',
    'shop/frame/CMakeLists.txt': 'game_add_library(frame_lib PUBLIC_DEPS mid_lib)',
    'shop/frame/frame.h': '#pragma once\n#include "mid/mid.h"\n',
    'shop/pages/a/CMakeLists.txt': 'game_add_library(a_lib PUBLIC_DEPS frame_lib)',
    'shop/pages/a/a.h': '#pragma once\n#include "shop/frame/frame.h"\n',
    'shop/pages/b/CMakeLists.txt': 'game_add_library(b_lib PUBLIC_DEPS a_lib frame_lib)',
    'shop/pages/b/b.cpp': '#include "shop/pages/b/b.h"\n',
    'shop/pages/b/b.h': '#pragma once\n',
    # The library headers where their rules allow them: under a folder named, and the folders under it.
    'base/draw/canvas.cpp': '#include <paint.h>\n#include <paint-xlib.h>\n#include <vector>\n',
    'top/window/window.cpp': '#include <toolkit/toolkit.h>\n#include <paint.h>\n',
}


class CheckIncludesTest(unittest.TestCase):
    def run_check(self, changes=None, rules=RULES, allowed=''):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**TREE, **(changes or {})}.items():
                full = os.path.join(root, 'src', path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, 'w', encoding='utf-8') as f:
                    f.write(text)
            paths = {}
            for name, text in (('rules', rules), ('allowed', allowed)):
                paths[name] = os.path.join(root, name)
                with open(paths[name], 'w', encoding='utf-8') as f:
                    f.write(text)
            out = io.StringIO()
            status = check_includes.check(root, paths['rules'], paths['allowed'], out)
            return status, out.getvalue()

    def test_a_tree_that_keeps_the_rules_passes(self):
        status, out = self.run_check()
        self.assertEqual(status, 0, out)

    def test_forbidden_includes_fail_with_file_line_include_and_rule(self):
        cases = [
            # a lower layer reaching up
            ('base/base.h', '#pragma once\n\n#include "top/top.h"\n', 'top/top.h',
             'src/base/base.h:3: includes "top/top.h" (top), which the rule for base does not allow'),
            # an activity reaching into its sibling, though CMake links it
            ('shop/pages/b/b.cpp', '#include "shop/pages/a/a.h"\n', 'shop/pages/a/a.h',
             'src/shop/pages/b/b.cpp:1: includes "shop/pages/a/a.h" (shop/pages/a), '
             'which the rule for shop/pages/b does not allow'),
            # a sideways reach between folders of one layer
            ('shop/frame/frame.h', '#pragma once\n#include "top/top.h"\n', 'top/top.h',
             'src/shop/frame/frame.h:2: includes "top/top.h" (top), which the rule for shop/frame does not allow'),
        ]
        for path, text, include, message in cases:
            with self.subTest(path=path):
                changes = {path: text, 'top/top.h': '#pragma once\n'}
                status, out = self.run_check(changes)
                self.assertEqual(status, 1, out)
                self.assertIn(message, out)
                # Listed as known, the same include is reported and no longer fails.
                status, out = self.run_check(changes, allowed=f'# known\nsrc/{path} {include}\n')
                self.assertEqual(status, 0, out)
                self.assertIn('known: ' + message, out)

    def test_library_headers_fail_outside_the_folders_their_rule_names(self):
        cases = [
            # a layer the folder rules let reach the painting, but the header rule does not
            ('mid/mid.cpp', '#include <paint.h>\n', 'paint.h', '<paint.h> <paint-*>', 'base/draw top'),
            # a name the prefix pattern covers, in a folder beside the one named
            ('base/base.cpp', '#include <vector>\n#  include <paint-xlib.h>\n', 'paint-xlib.h', '<paint.h> <paint-*>',
             'base/draw top'),
            # any header under a directory pattern, quoted as well as in angle brackets
            ('shop/frame/frame.cpp', '#include "toolkit/widgets/button.h"\n', 'toolkit/widgets/button.h',
             '<toolkit/>', 'top'),
        ]
        for path, text, include, named, folders in cases:
            with self.subTest(path=path):
                status, out = self.run_check({path: text})
                self.assertEqual(status, 1, out)
                line = text.count('\n', 0, text.index(include)) + 1
                self.assertIn(f'src/{path}:{line}: includes <{include}>, which the rule for {named} allows only in '
                              f'{folders}', out)
                status, out = self.run_check({path: text}, allowed=f'src/{path} {include}\n')
                self.assertEqual(status, 0, out)
        # Names the patterns only look like are no library's: "paintbrush.h", "toolkits/x.h".
        status, out = self.run_check({'mid/mid.cpp': '#include <paintbrush.h>\n#include <toolkits/x.h>\n'})
        self.assertEqual(status, 0, out)

    def test_header_rules_must_name_folders_and_headers(self):
        status, out = self.run_check(rules=RULES + '<paint.h>: base/drawing\n')
        self.assertEqual(status, 1, out)
        self.assertIn('tools/deps/rules: the rule for <paint.h> names base/drawing, which is no folder', out)
        for line in ('<paint.h> base/draw\n', '<paint.h> paint-*: top\n', '<>: top\n'):
            with self.subTest(line=line), self.assertRaisesRegex(check_includes.RulesError, 'expected "<header>'):
                self.run_check(rules=RULES + line)

    def test_rules_must_match_what_cmake_links(self):
        changes = {'top/CMakeLists.txt': 'game_add_library(top_lib PUBLIC_DEPS base_lib)'}
        status, out = self.run_check(changes)
        self.assertEqual(status, 1, out)
        self.assertIn('rule for top names mid, but top_lib does not link mid_lib', out)

    def test_a_folder_without_a_rule_fails(self):
        status, out = self.run_check({'stray/stray.cpp': '#include "base/base.h"\n'})
        self.assertEqual(status, 1, out)
        self.assertIn('src/stray/stray.cpp: no rule covers its folder', out)

    def test_rules_that_go_round_are_refused(self):
        with self.assertRaisesRegex(check_includes.RulesError, 'circle'):
            self.run_check(rules=RULES + 'loop/a: loop/b\nloop/b: loop/a\n',
                           changes={'loop/a/x.h': '#include "top/top.cpp"\n'})

    def test_stale_allowed_entries_are_noted(self):
        status, out = self.run_check(allowed='src/top/top.cpp shop/pages/a/a.h\n')
        self.assertEqual(status, 0, out)
        self.assertIn('note: tools/deps/allowed lists src/top/top.cpp shop/pages/a/a.h, which no longer happens', out)


if __name__ == '__main__':
    unittest.main()
