#!/usr/bin/env python3
"""The site writer (web/hash_site.py): scripts served without their comment
lines, and the names in them still changed to the hashed ones."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "..", "web", "hash_site.py")
TEMPLATE = os.path.join(HERE, "..", "..", "web", "service_worker.js.in")

SCRIPT = """// The module's own comment.
import { a } from './other.js';

  // An indented comment line.
const url = 'http://127.0.0.1:8000/';  // a comment after code stays
const message = `first line
// not a comment: inside the string
last line`;
const after = 1;
// The end.
"""

SERVED = """import { a } from './other.HASH.js';
const url = 'http://127.0.0.1:8000/';  // a comment after code stays
const message = `first line
// not a comment: inside the string
last line`;
const after = 1;
"""


class ScriptsServedWithoutCommentLines(unittest.TestCase):
    def test_comment_and_blank_lines_go_strings_and_names_stay(self):
        with tempfile.TemporaryDirectory() as work:
            files = os.path.join(work, "files")
            site = os.path.join(work, "site")
            os.makedirs(files)
            with open(os.path.join(files, "page.js"), "w", encoding="utf-8") as f:
                f.write(SCRIPT)
            with open(os.path.join(files, "other.js"), "w", encoding="utf-8") as f:
                f.write("// Only a comment and an export.\nexport const a = 1;\n")
            with open(os.path.join(files, "index.html"), "w", encoding="utf-8") as f:
                f.write('<script type="module" src="page.js"></script>\n')
            subprocess.run([sys.executable, WRITER, files, site, TEMPLATE], check=True)
            served = {name.split(".")[0]: name for name in os.listdir(site)}
            with open(os.path.join(site, served["other"]), encoding="utf-8") as f:
                self.assertEqual(f.read(), "export const a = 1;\n")
            with open(os.path.join(site, served["page"]), encoding="utf-8") as f:
                self.assertEqual(f.read(), SERVED.replace("other.HASH.js", served["other"]))
            with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
                self.assertIn(served["page"], f.read())


if __name__ == "__main__":
    unittest.main()
