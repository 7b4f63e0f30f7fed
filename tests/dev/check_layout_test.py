#!/usr/bin/env python3
"""dev/check-layout on small trees of its own: the layout table is obeyed,
and each kind of breach is found and named."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "dev" / "check-layout"

TABLE = """# Development

## Layout

| folder | layer | holds | knows nothing of |
|---|---|---|---|
| `src/low/` | 0 | the bottom | netCDF (`<netcdf.h>`) |
| `src/mid/` | 1 | the middle | the top (`top`), pictures (`<cairo.h>`), the inside of low (`low/inside.h`) |
| `src/top/` | 2 | the top | |
| `src/side/` | 2 | beside the top | netCDF (`<netcdf.h>`) |
| `apps/` | | mains | |

## Next
"""


def tree(files, table=TABLE):
    d = pathlib.Path(tempfile.mkdtemp())
    (d / "docs").mkdir()
    (d / "docs" / "development.md").write_text(table)
    for name, text in files.items():
        (d / name).parent.mkdir(parents=True, exist_ok=True)
        (d / name).write_text(text)
    return d


def check(root):
    r = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
    return r.returncode, r.stderr


GOOD = {
    "src/low/a.h": "#pragma once\n#include <vector>\n",
    "src/low/inside.h": "#pragma once\n",
    "src/mid/b.h": '#include "low/a.h"\n',
    "src/top/c.cpp": '#include "mid/b.h"\n#include <cairo.h>\n',
    "src/side/d.cpp": '#include "mid/b.h"\n',
}


class CheckLayout(unittest.TestCase):
    def test_a_tree_that_keeps_the_table_passes(self):
        self.assertEqual(check(tree(GOOD)), (0, ""))

    def test_each_breach_is_named(self):
        cases = [
            ("an include upward", {"src/low/a.h": '#include "mid/b.h"\n'}, "low (layer 0) includes mid (layer 1)"),
            ("an include sideways", {"src/side/d.cpp": '#include "top/c.h"\n'}, "side (layer 2) includes top (layer 2)"),
            ("a module without a row", {"src/new/e.h": "#pragma once\n"}, "module 'new' has no row"),
            ("a header reached indirectly", {"src/low/a.h": "#include <netcdf.h>\n"},
             "side knows nothing of <netcdf.h>, but reaches it: side -> mid -> low includes <netcdf.h>"),
            ("a module header included", {"src/mid/b.h": '#include "low/inside.h"\n'},
             "mid knows nothing of low/inside.h, but includes it"),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                status, err = check(tree({**GOOD, **change}))
                self.assertEqual(status, 1, err)
                self.assertIn(message, err)

    def test_a_forbidden_module_reached_is_named_with_its_path(self):
        table = TABLE.replace("| `src/side/` | 2 | beside the top | netCDF (`<netcdf.h>`) |",
                              "| `src/side/` | 2 | beside the top | the bottom (`low`) |")
        status, err = check(tree(GOOD, table))
        self.assertEqual(status, 1)
        self.assertIn("side knows nothing of low, but reaches it: side -> mid -> low", err)

    def test_a_row_without_a_layer_or_with_an_unknown_name_is_a_fault(self):
        table = TABLE.replace("| `src/top/` | 2 | the top | |", "| `src/top/` | the top | |")
        status, err = check(tree(GOOD, table))
        self.assertEqual(status, 1)
        self.assertIn("the row of top needs four cells", err)
        table = TABLE.replace("| `src/top/` | 2 | the top | |", "| `src/top/` | 2 | the top | `nothing` |")
        status, err = check(tree(GOOD, table))
        self.assertIn("'nothing' in the row of top is no module and no <header>", err)


if __name__ == "__main__":
    unittest.main()
