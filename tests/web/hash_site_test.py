#!/usr/bin/env python3
"""The site writer (web/hash_site.py): scripts served without their comment
lines, and the names in them still changed to the hashed ones; every file
but a picture beside its gzip and brotli forms, which the worker does not
list; the page and the worker named by one build."""
import gzip
import os
import re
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
            served = {name.split(".")[0]: name for name in os.listdir(site) if not name.endswith((".gz", ".br"))}
            with open(os.path.join(site, served["other"]), encoding="utf-8") as f:
                self.assertEqual(f.read(), "export const a = 1;\n")
            with open(os.path.join(site, served["page"]), encoding="utf-8") as f:
                self.assertEqual(f.read(), SERVED.replace("other.HASH.js", served["other"]))
            with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
                self.assertIn(served["page"], f.read())


def brotli_decompressed(data):
    try:
        import brotli  # pylint: disable=import-outside-toplevel
        return brotli.decompress(data)
    except ImportError:
        return subprocess.run(["brotli", "--decompress", "--stdout", "-"], input=data, check=True,
                              stdout=subprocess.PIPE).stdout


class PrecompressedAndOneBuild(unittest.TestCase):
    def test_each_file_beside_its_compressed_forms_and_the_page_knows_its_build(self):
        with tempfile.TemporaryDirectory() as work:
            files = os.path.join(work, "files")
            site = os.path.join(work, "site")
            os.makedirs(files)
            sources = {
                "index.html": b'<meta name="nuvo-build" content="@NUVO_SITE_HASH@"><script src="page.js"></script>\n',
                "page.js": b"export const page = 'page';\n" * 40,
                "nuvo.wasm": bytes(range(256)) * 8,
                "icon-192.png": b"\x89PNG not really",
            }
            for name, data in sources.items():
                with open(os.path.join(files, name), "wb") as f:
                    f.write(data)
            subprocess.run([sys.executable, WRITER, files, site, TEMPLATE], check=True)
            names = sorted(os.listdir(site))
            plain = [n for n in names if not n.endswith((".gz", ".br"))]
            for name in plain:
                with open(os.path.join(site, name), "rb") as f:
                    data = f.read()
                if name.endswith(".png"):
                    self.assertNotIn(name + ".gz", names)
                    self.assertNotIn(name + ".br", names)
                    continue
                with self.subTest(name=name):
                    with open(os.path.join(site, name + ".gz"), "rb") as f:
                        self.assertEqual(gzip.decompress(f.read()), data)
                    with open(os.path.join(site, name + ".br"), "rb") as f:
                        self.assertEqual(brotli_decompressed(f.read()), data)
            with open(os.path.join(site, "service-worker.js"), encoding="utf-8") as f:
                worker = f.read()
            self.assertNotRegex(worker, r"\.(gz|br)'")
            with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
                build = re.search(r'name="nuvo-build" content="([0-9a-f]{16})"', f.read())
            self.assertIsNotNone(build)
            self.assertIn(f"const cacheName = 'nuvo-{build.group(1)}';", worker)

            # Made again from the same files: the same bytes.
            again = os.path.join(work, "again")
            subprocess.run([sys.executable, WRITER, files, again, TEMPLATE], check=True)
            for name in names:
                with open(os.path.join(site, name), "rb") as a, open(os.path.join(again, name), "rb") as b:
                    self.assertEqual(a.read(), b.read(), name)


if __name__ == "__main__":
    unittest.main()
