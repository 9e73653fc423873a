#!/usr/bin/env python3
"""Writes the packages of tests/support/zip/packages/ with the two writers packages come from in the field:
Info-ZIP's `zip` (Debian package "zip") and Python's zipfile. Run it from anywhere; it rewrites every file.

Each writer makes the same set, named "<writer>_<kind>.zip":
  stored       every entry stored
  deflate      every entry deflated where that makes it smaller
  bzip2        the entries compressed with bzip2 (12), a method the client does not read
  zip64        64-bit sizes in the zip64 extra field and the zip64 end of the central directory
  overfolder   "x/data.json", then a file "fold" where the target already has a folder, then "z.txt"
  photo        "xml/guide.json" and an entry in the player's photos, "photo/12_ico.png"
The texts are those of `kGuide` and `kTiny` in tests/src/res/ZipArchiveTest.cpp.
"""

import os
import subprocess
import tempfile
import zipfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "packages")
GUIDE = '{"guide":[' + ",".join(str(i) for i in range(200)) + "]}\n"
TINY = "hi\n"
CONTENT = [("xml/guide.json", GUIDE), ("ui/tiny.txt", TINY)]
KINDS = {
    "stored": CONTENT,
    "deflate": CONTENT,
    "bzip2": CONTENT,
    "zip64": CONTENT,
    "overfolder": [("x/data.json", GUIDE), ("fold", TINY), ("z.txt", TINY)],
    "photo": [("xml/guide.json", GUIDE), ("photo/12_ico.png", TINY)],
}
STAMP = 1700000000  # a fixed time for every file, so the archives come out the same each run


def info_zip(kind, entries, out):
    flags = {"stored": ["-0"], "deflate": ["-9"], "bzip2": ["-Z", "bzip2"], "zip64": ["-9", "-fz"]}.get(kind, [])
    with tempfile.TemporaryDirectory() as work:
        for name, text in entries:
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
            os.utime(path, (STAMP, STAMP))
        # -X: no extra attributes, -D: no folder entries, names in the order given.
        subprocess.run(["zip", "-q", "-X", "-D", *flags, out, *[name for name, _ in entries]], cwd=work, check=True)


def python_zip(kind, entries, out):
    method = {"stored": zipfile.ZIP_STORED, "bzip2": zipfile.ZIP_BZIP2}.get(kind, zipfile.ZIP_DEFLATED)
    limits = (zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT)
    if kind == "zip64":
        # Past these every size and offset goes to the zip64 extra field, and the directory's end to its zip64 record.
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 0, 0
    try:
        with zipfile.ZipFile(out, "w", method) as z:
            for name, text in entries:
                info = zipfile.ZipInfo(name, date_time=(2023, 11, 14, 22, 13, 20))
                info.compress_type = method
                z.writestr(info, text)
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits


def main():
    os.makedirs(HERE, exist_ok=True)
    for kind, entries in KINDS.items():
        for writer, make in (("infozip", info_zip), ("python", python_zip)):
            out = os.path.join(HERE, f"{writer}_{kind}.zip")
            if os.path.exists(out):
                os.remove(out)
            make(kind, entries, out)


if __name__ == "__main__":
    main()
