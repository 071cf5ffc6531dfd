#!/usr/bin/env python3
"""Writes the site: every file the page loads named by its content hash.

    hash_site.py FILES_DIR SITE_DIR WORKER_TEMPLATE

FILES_DIR holds the page's files under their own names (index.html,
page.css, the modules, nuvo.js, nuvo.wasm, the manifest and icons). SITE_DIR
is emptied and gets index.html and service-worker.js under their own names
and every other file as NAME.HASH.EXT, with each mention of a file's name in
the others' text (a quoted name: "page.css", './keys.js') changed to its
hashed name. A page can then only ever load
the files of its own build, however long a host lets browsers keep them.
The worker lists the files and names its cache by the hash of them all;
index.html carries the same hash (its "@NUVO_SITE_HASH@", hashed as it
stands), so that the page knows its build from a newer worker's.

Beside every file but the pictures the site holds it compressed, NAME.gz
(gzip) and NAME.br (brotli, by the brotli command where Python has no
brotli module), made the same way each time, for a host that serves a
precompressed file to a browser that accepts it. The worker lists neither.

A file is hashed after the files it names, so the names must not run in a
circle; a circle is an error.

The scripts are served without their lines of comment (a line that is a
// comment and nothing else, outside a string written over several lines)
and without blank lines: the comments are for whoever reads the sources,
and the page is the smaller for it. A comment after code stays.
"""
import gzip
import hashlib
import os
import re
import shutil
import subprocess
import sys

UNHASHED = {"index.html"}
TEXT = (".html", ".js", ".css", ".webmanifest")
COMPRESSED = TEXT + (".wasm",)
HASH_LENGTH = 12


def brotli_of(data):
    try:
        import brotli  # pylint: disable=import-outside-toplevel
        return brotli.compress(data, quality=11)
    except ImportError:
        pass
    try:
        return subprocess.run(["brotli", "--stdout", "--best", "-"], input=data, check=True,
                              stdout=subprocess.PIPE).stdout
    except FileNotFoundError:
        sys.exit("hash_site.py: no brotli: install Debian's brotli package (./build.sh web does)")


def write_compressed(path, data):
    with open(path + ".gz", "wb") as f:
        f.write(gzip.compress(data, compresslevel=9, mtime=0))
    with open(path + ".br", "wb") as f:
        f.write(brotli_of(data))


def hashed_name(name, digest):
    stem, dot, ext = name.partition(".")
    return f"{stem}.{digest[:HASH_LENGTH]}{dot}{ext}"


def mention(name):
    # The name as a string of its own, in quotes, as a reference is written
    # ("page.css", './program.js'); a name in a comment is not one.
    return re.compile(r"(?<=['\"])(\./)?" + re.escape(name) + r"(?=['\"])")


def without_comment_lines(text):
    kept = []
    in_template = False  # inside a `...` string that runs over several lines
    for line in text.split("\n"):
        bare = line.strip()
        if not in_template and (bare == "" or bare.startswith("//")):
            continue
        kept.append(line)
        if line.count("`") % 2:
            in_template = not in_template
    return "\n".join(kept) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    files_dir, site_dir, template = argv[1:]
    names = sorted(n for n in os.listdir(files_dir) if os.path.isfile(os.path.join(files_dir, n)))
    content = {}
    for name in names:
        with open(os.path.join(files_dir, name), "rb") as f:
            content[name] = f.read()
        if name.endswith(".js"):
            content[name] = without_comment_lines(content[name].decode("utf-8")).encode("utf-8")
    patterns = {name: mention(name) for name in names if name not in UNHASHED}
    needs = {}
    for name in names:
        if not name.endswith(TEXT):
            needs[name] = set()
            continue
        text = content[name].decode("utf-8")
        needs[name] = {other for other, p in patterns.items() if other != name and p.search(text)}

    final = {}  # name -> the name it is served under
    done = set()

    def visit(name, path):
        if name in done:
            return
        if name in path:
            sys.exit("hash_site.py: the files name each other in a circle: " + " -> ".join(path + [name]))
        for other in sorted(needs[name]):
            visit(other, path + [name])
        data = content[name]
        if needs[name]:
            text = data.decode("utf-8")
            for other in sorted(needs[name], key=len, reverse=True):
                text = patterns[other].sub(lambda m, to=final[other]: (m.group(1) or "") + to, text)
            data = content[name] = text.encode("utf-8")
        final[name] = name if name in UNHASHED else hashed_name(name, hashlib.sha256(data).hexdigest())
        done.add(name)

    for name in names:
        visit(name, [])

    site_hash = hashlib.sha256("".join(f"{final[n]} {hashlib.sha256(content[n]).hexdigest()}\n"
                                       for n in names).encode()).hexdigest()[:16]
    if "index.html" in content:
        content["index.html"] = content["index.html"].replace(b"@NUVO_SITE_HASH@", site_hash.encode())

    if os.path.isdir(site_dir):
        shutil.rmtree(site_dir)
    os.makedirs(site_dir)
    written = {final[n]: content[n] for n in names}
    listed = ", ".join(["'./'"] + [f"'{final[n]}'" for n in names if n != "index.html"])
    with open(template, encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@NUVO_SITE_HASH@", site_hash).replace("@NUVO_SITE_FILES@", listed)
    written["service-worker.js"] = worker.encode("utf-8")
    for name, data in written.items():
        path = os.path.join(site_dir, name)
        with open(path, "wb") as f:
            f.write(data)
        if name.endswith(COMPRESSED):
            write_compressed(path, data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
