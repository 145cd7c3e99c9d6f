#!/usr/bin/env python3
"""The layer check over small made-up trees: a README with a Layout table,
a few folders with a source file and a CMakeLists.txt each. Every case starts
from a tree that follows its table and breaks it in one way; the check must
name the file, what was used and the folder that may not use it.

    python3 tools/check_layers_test.py
"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import check_layers  # noqa: E402

README = """\
# Made up

## Layout

| folder | may use | Qt | what lives there |
|---|---|---|---|
| `base/` | — | no | text rules |
| `platform/` | `base` | no | interfaces |
| `platform/qt/` | `base`, `platform` | yes | real forms on Qt |
| `ui/` | `base`, `platform` | yes | the window |
{extra_rows}
## Tests

| label | what |
|---|---|
| `unit` | not a folder |
"""

# folder: (library, the libraries it links, the header it includes)
TREE = {
    "base": ("korvane_base", "", ""),
    "platform": ("korvane_platform", "PUBLIC korvane_base", '#include "base/rules.h"'),
    "platform/qt": ("korvane_platform_qt", "PUBLIC korvane_platform Qt6::Core util",
                    '#include "platform/port.h"\n#include <QObject>'),
    "ui": ("korvane_ui", "PUBLIC korvane_platform Qt6::Widgets", '#include "platform/port.h"\n#include <QWidget>'),
}


def make_tree(root, extra_rows="", extra_folders=None):
    (root / "README.md").write_text(README.format(extra_rows=extra_rows), encoding="utf-8")
    folders = dict(TREE, **(extra_folders or {}))
    for folder, (library, links, include) in folders.items():
        path = root / folder
        path.mkdir(parents=True, exist_ok=True)
        name = folder.replace("/", "_")
        (path / f"{name}.h").write_text(include + "\n", encoding="utf-8")
        cmake = f"add_library({library} STATIC {name}.h)\n"
        if links:
            cmake += f"target_link_libraries({library} {links})\n"
        (path / "CMakeLists.txt").write_text(cmake, encoding="utf-8")
    # The header names the tree's includes point at.
    (root / "base" / "rules.h").write_text("\n", encoding="utf-8")
    (root / "platform" / "port.h").write_text('#include "base/rules.h"\n', encoding="utf-8")


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self._dir.name)

    def tearDown(self):
        self._dir.cleanup()

    def problems(self):
        return check_layers.check(self.root)

    def assertNamed(self, *parts):
        """Some problem names every one of `parts`."""
        problems = self.problems()
        self.assertTrue(any(all(part in problem for part in parts) for problem in problems),
                        "no problem names all of %r; found %r" % (parts, problems))

    def test_a_tree_that_follows_its_table_passes(self):
        make_tree(self.root)
        self.assertEqual(self.problems(), [])

    def test_each_wrong_include_or_link_is_named(self):
        # (what is changed, the file and its new text, what the problem must name)
        cases = [
            ("an include of a folder the row does not name", "ui/ui.h", '#include "platform/qt/platform_qt.h"\n',
             ["ui/ui.h:1", "platform/qt/platform_qt.h", "ui/ may not use platform/qt/"]),
            ("an include going down the table the wrong way", "base/base.h", '#include "platform/port.h"\n',
             ["base/base.h:1", "platform/port.h", "base/ may not use platform/"]),
            ("a Qt include in a folder without Qt", "platform/platform.h", "#include <QString>\n",
             ["platform/platform.h:1", "QString", "platform/ is built without Qt"]),
            ("a link to a folder the row does not name", "ui/CMakeLists.txt",
             "add_library(korvane_ui STATIC ui.h)\n"
             "target_link_libraries(korvane_ui PUBLIC korvane_platform korvane_platform_qt Qt6::Widgets)\n",
             ["ui/CMakeLists.txt:2", "korvane_ui links korvane_platform_qt", "ui/ may not use platform/qt/"]),
            ("a link spread over lines, with comments", "platform/CMakeLists.txt",
             "add_library(korvane_platform STATIC platform.h) # the interfaces\n"
             "target_link_libraries(korvane_platform # what it needs:\n"
             "  PUBLIC korvane_base\n"
             "  PRIVATE \"korvane_ui\")\n",
             ["platform/CMakeLists.txt:2", "korvane_platform links korvane_ui", "platform/ may not use ui/"]),
            ("a Qt library linked by a folder without Qt", "platform/CMakeLists.txt",
             "add_library(korvane_platform STATIC platform.h)\n"
             "target_link_libraries(korvane_platform PUBLIC korvane_base Qt6::Core)\n",
             ["platform/CMakeLists.txt:2", "Qt6::Core", "platform/ is built without Qt"]),
            ("a korvane library that no folder builds", "ui/CMakeLists.txt",
             "add_library(korvane_ui STATIC ui.h)\ntarget_link_libraries(korvane_ui PUBLIC korvane_gone)\n",
             ["ui/CMakeLists.txt:2", "korvane_gone", "no folder of the table builds"]),
        ]
        for what, file, text, parts in cases:
            with self.subTest(what):
                make_tree(self.root)
                (self.root / file).write_text(text, encoding="utf-8")
                self.assertNamed(*parts)

    def test_a_library_belongs_to_the_folder_that_defines_it(self):
        # A second library of platform/qt, named unlike its folder, is still
        # platform/qt's; one defined nowhere is read from its name.
        make_tree(self.root)
        with open(self.root / "platform/qt/CMakeLists.txt", "a", encoding="utf-8") as cmake:
            cmake.write("add_library(serial_glue STATIC platform_qt.h)\n")
        (self.root / "ui/CMakeLists.txt").write_text(
            "add_library(korvane_ui STATIC ui.h)\ntarget_link_libraries(korvane_ui PRIVATE serial_glue)\n",
            encoding="utf-8")
        self.assertNamed("korvane_ui links serial_glue", "ui/ may not use platform/qt/")

        make_tree(self.root)
        (self.root / "platform/qt/CMakeLists.txt").write_text("# built elsewhere\n", encoding="utf-8")
        (self.root / "ui/CMakeLists.txt").write_text(
            "add_library(korvane_ui STATIC ui.h)\ntarget_link_libraries(korvane_ui PRIVATE korvane_platform_qt)\n",
            encoding="utf-8")
        self.assertNamed("korvane_ui links korvane_platform_qt", "ui/ may not use platform/qt/")

    def test_folders_that_use_each_other_are_a_cycle_even_where_the_table_allows_it(self):
        rows = "| `left/` | `right` | no | one |\n| `right/` | `left` | no | other |\n"
        make_tree(self.root, rows, {
            "left": ("korvane_left", "PUBLIC korvane_right", ""),
            "right": ("korvane_right", "", '#include "left/left.h"'),
        })
        problems = self.problems()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("cycle", problems[0])
        self.assertIn("left", problems[0])
        self.assertIn("right", problems[0])

    def test_a_new_row_is_read_from_the_table(self):
        rows = "| `receiver/` | `base` | no | a receiver model |\n"
        make_tree(self.root, rows, {"receiver": ("korvane_receiver", "PUBLIC korvane_base", '#include "base/rules.h"')})
        self.assertEqual(self.problems(), [])

        (self.root / "receiver/CMakeLists.txt").write_text(
            "add_library(korvane_receiver STATIC receiver.h)\n"
            "target_link_libraries(korvane_receiver PUBLIC korvane_base korvane_platform)\n", encoding="utf-8")
        self.assertNamed("receiver/CMakeLists.txt:2", "korvane_receiver links korvane_platform",
                              "receiver/ may not use platform/")

        make_tree(self.root, rows, {"receiver": ("korvane_receiver", "PUBLIC korvane_base", '#include "base/rules.h"')})
        (self.root / "receiver/receiver.h").write_text('#include "ui/ui.h"\n', encoding="utf-8")
        self.assertNamed("receiver/receiver.h:1", "ui/ui.h", "receiver/ may not use ui/")

    def test_the_command_line_fails_and_names_the_problem(self):
        make_tree(self.root)
        (self.root / "ui/CMakeLists.txt").write_text(
            "add_library(korvane_ui STATIC ui.h)\ntarget_link_libraries(korvane_ui PUBLIC korvane_platform_qt)\n",
            encoding="utf-8")
        done = subprocess.run([sys.executable, str(HERE / "check_layers.py"), str(self.root)],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("ui/CMakeLists.txt:2: korvane_ui links korvane_platform_qt, but ui/ may not use platform/qt/",
                      done.stdout)

        make_tree(self.root)
        done = subprocess.run([sys.executable, str(HERE / "check_layers.py"), str(self.root)],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
