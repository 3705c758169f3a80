#!/usr/bin/env python3
"""Writes archives the way other programs write them, for the archive tests.

    make_foreign_archives.py OUT_DIR

Every archive comes from a Debian program (Info-ZIP zip, 7-Zip, GNU tar, bsdtar, gzip)
or from Python's zipfile and tarfile, over one source tree with non-ASCII, long and
nested names, an empty file and folder, a link and incompressible data. OUT_DIR gets
the archives and manifest.json: one record per archive with its file name, its
password (or null), and "compare": whether the tests compare it with what bsdtar
extracts. No RAR: no free program in Debian writes RAR.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import zipfile
import zlib

PASSWORD = "Secret-123"


def noise(size, seed):
    state = seed
    out = bytearray(size)
    for i in range(size):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        out[i] = state >> 24
    return bytes(out)


def make_tree(root):
    files = {
        "readme.txt": b"plain text\n" * 50,
        "ünïcödé.txt": "héllo wörld\n".encode() * 20,
        "表だよ/新規テキスト.txt": "日本語のテキスト\n".encode() * 30,
        "Ελληνικά/κείμενο.txt": b"greek\n",
        "deep/a/b/c/d/leaf.txt": b"leaf\n",
        "data/noise.bin": noise(150_000, 7),
        "data/zeros.bin": bytes(60_000),
        "empty.txt": b"",
        "with space & (brackets).txt": b"odd name\n",
        ("n" * 150) + "/" + ("long-name-" * 18) + ".txt": b"long\n",
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    os.makedirs(os.path.join(root, "empty folder"), exist_ok=True)
    os.symlink("readme.txt", os.path.join(root, "link-to-readme"))


def run(args, cwd, env=None):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


class LegacyNameInfo(zipfile.ZipInfo):
    """An entry whose name is stored in a legacy code page without the UTF-8 flag."""

    raw_name = b""

    def _encodeFilenameFlags(self):
        return self.raw_name, self.flag_bits


def unicode_path_zip(path):
    # Names in CP932 and CP437 with the Info-ZIP Unicode Path field (0x7075) in both
    # headers, as Info-ZIP writes it.
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, code_page, data in (("表だよ/新規テキスト.txt", "cp932", b"japanese\n"), ("ünïcödé.txt", "cp437", b"hello\n")):
            info = LegacyNameInfo(name)
            info.raw_name = name.encode(code_page)
            utf8 = name.encode()
            info.extra = struct.pack("<HHBI", 0x7075, 5 + len(utf8), 1, zlib.crc32(info.raw_name)) + utf8
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)


def padded_zip(path, tree):
    # Padding between entries, as aligning writers leave: the central directory
    # points past it.
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in ("readme.txt", "ünïcödé.txt", "data/noise.bin"):
            archive.write(os.path.join(tree, name), name)
            archive.fp.write(b"\0" * 37)
            archive.start_dir = archive.fp.tell()


def streamed_zip(path, tree):
    # Written to a pipe: sizes and CRCs follow the data in data descriptors.
    class Pipe:
        def __init__(self, out):
            self.out = out

        def write(self, data):
            return self.out.write(data)

        def flush(self):
            self.out.flush()

    with open(path, "wb") as out:
        with zipfile.ZipFile(Pipe(out), "w", zipfile.ZIP_DEFLATED) as archive:
            for name in ("readme.txt", "表だよ/新規テキスト.txt", "data/noise.bin"):
                with open(os.path.join(tree, name), "rb") as source:
                    archive.writestr(name, source.read())


def size_off_by_4gib_zip(path, method):
    # Sizes in Zip64 fields 4 GiB above the data's, in both headers, as writers of large
    # files got them wrong: the data and its CRC are right.
    data = b"four gigabytes off\n" * 200
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = compressor.compress(data) + compressor.flush() if method == 8 else data
    name = b"off.txt"
    zip64 = struct.pack("<HHQQ", 1, 16, len(data) + (1 << 32), len(packed))
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, method, 0, 0x21, zlib.crc32(data), 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(zip64)) + name + zip64
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x031E, 45, 0, method, 0, 0x21, zlib.crc32(data), 0xFFFFFFFF, 0xFFFFFFFF, len(name),
                          len(zip64), 0, 0, 0, 0o100644 << 16, 0) + name + zip64
    body = local + packed
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(body), 0)
    with open(path, "wb") as out:
        out.write(body + central + end)


def stub():
    return b"#!/bin/sh\necho 'self-extractor'\nexit 0\n" + noise(5000, 3)


def main():
    out = os.path.abspath(sys.argv[1])
    os.makedirs(out, exist_ok=True)
    tree = os.path.join(out, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    make_tree(tree)
    utf8 = dict(os.environ, LC_ALL="C.UTF-8")
    records = []

    def add(name, password=None, compare=True, volumes=None):
        records.append({"file": name, "password": password, "compare": compare, "volumes": volumes or []})

    def dest(name):
        path = os.path.join(out, name)
        if os.path.exists(path):
            os.remove(path)
        return path

    # Info-ZIP.
    run(["zip", "-qry", dest("infozip-deflate.zip"), "."], tree, utf8)
    add("infozip-deflate.zip")
    run(["zip", "-qry0", dest("infozip-store.zip"), "."], tree, utf8)
    add("infozip-store.zip")
    run(["zip", "-qry", "-Z", "bzip2", dest("infozip-bzip2.zip"), "."], tree, utf8)
    add("infozip-bzip2.zip")
    # Encrypted archives leave the link out: libarchive (and so bsdtar) cannot decrypt a
    # link's target and writes an empty file instead.
    run(["zip", "-qry", "-P", PASSWORD, dest("infozip-zipcrypto.zip"), ".", "-x", "link-to-readme"], tree, utf8)
    add("infozip-zipcrypto.zip", PASSWORD)

    # 7-Zip's zips: every method it writes, and both encryptions.
    for method in ("Deflate", "Deflate64", "BZip2", "LZMA", "PPMd", "XZ", "Copy"):
        name = "7z-%s.zip" % method.lower()
        run(["7z", "a", "-bd", "-tzip", "-snl", "-mm=" + method, dest(name), "."], tree, utf8)
        add(name)
    no_link = "-x!link-to-readme"
    run(["7z", "a", "-bd", "-tzip", "-mem=AES256", "-p" + PASSWORD, dest("7z-aes256.zip"), ".", no_link], tree, utf8)
    add("7z-aes256.zip", PASSWORD)
    run(["7z", "a", "-bd", "-tzip", "-mem=AES128", "-mm=LZMA", "-p" + PASSWORD, dest("7z-aes128-lzma.zip"), ".", no_link], tree, utf8)
    add("7z-aes128-lzma.zip", PASSWORD)
    run(["7z", "a", "-bd", "-tzip", "-mem=ZipCrypto", "-p" + PASSWORD, dest("7z-zipcrypto.zip"), ".", no_link], tree, utf8)
    add("7z-zipcrypto.zip", PASSWORD)

    # Python's zipfile.
    for label, method in (("deflate", zipfile.ZIP_DEFLATED), ("bzip2", zipfile.ZIP_BZIP2), ("lzma", zipfile.ZIP_LZMA), ("store", zipfile.ZIP_STORED)):
        name = "python-%s.zip" % label
        with zipfile.ZipFile(dest(name), "w", method) as archive:
            for folder, _, files in sorted(os.walk(tree)):
                for file in sorted(files):
                    full = os.path.join(folder, file)
                    if not os.path.islink(full):
                        archive.write(full, os.path.relpath(full, tree))
        add(name)
    unicode_path_zip(dest("python-unicode-path.zip"))
    add("python-unicode-path.zip")
    padded_zip(dest("python-padded.zip"), tree)
    add("python-padded.zip")
    streamed_zip(dest("python-streamed.zip"), tree)
    add("python-streamed.zip")
    # bsdtar extends the file to the size field (a 4 GiB file of zeros after the data):
    # the tests check these against the data instead.
    size_off_by_4gib_zip(dest("size-off-store.zip"), 0)
    add("size-off-store.zip", compare=False)
    size_off_by_4gib_zip(dest("size-off-deflate.zip"), 8)
    add("size-off-deflate.zip", compare=False)

    # Self-extractors: a stub before the zip, with offsets moved (zip -A) and without.
    zipped = open(os.path.join(out, "infozip-deflate.zip"), "rb").read()
    with open(dest("sfx-raw.zip"), "wb") as sfx:
        sfx.write(stub() + zipped)
    add("sfx-raw.zip")
    with open(dest("sfx-adjusted.zip"), "wb") as sfx:
        sfx.write(stub() + zipped)
    run(["zip", "-qA", "sfx-adjusted.zip"], out)
    add("sfx-adjusted.zip")

    # 7z: solid and not, other coders, and in volumes.
    for label, options in (("solid", []), ("nonsolid", ["-ms=off"]), ("lzma", ["-m0=LZMA"]), ("ppmd", ["-m0=PPMd"]), ("bzip2", ["-m0=BZip2"]),
                           ("deflate", ["-m0=Deflate"]), ("bcj", ["-mf=BCJ"])):
        name = "7z-%s.7z" % label
        run(["7z", "a", "-bd", "-snl"] + options + [dest(name), "."], tree, utf8)
        add(name)
    for old in [f for f in os.listdir(out) if f.startswith("7z-volumes.7z.")]:
        os.remove(os.path.join(out, old))
    run(["7z", "a", "-bd", "-snl", "-v60k", os.path.join(out, "7z-volumes.7z"), "."], tree, utf8)
    volumes = sorted(f for f in os.listdir(out) if f.startswith("7z-volumes.7z."))
    add(volumes[0], volumes=volumes)
    run(["7z", "a", "-bd", "-snl", "-mhe=on", "-p" + PASSWORD, dest("7z-encrypted.7z"), "."], tree, utf8)
    add("7z-encrypted.7z", PASSWORD, compare=False)

    # Tar: GNU tar in the formats that hold long names, bsdtar's, Python's, and gzipped.
    for fmt in ("gnu", "posix", "oldgnu"):
        name = "gnutar-%s.tar" % fmt
        run(["tar", "--format=" + fmt, "-cf", dest(name), "."], tree, utf8)
        add(name)
    run(["tar", "--format=posix", "-czf", dest("gnutar.tar.gz"), "."], tree, utf8)
    add("gnutar.tar.gz")
    run(["tar", "--format=gnu", "-czf", dest("gnutar.tgz"), "."], tree, utf8)
    add("gnutar.tgz")
    run(["bsdtar", "--format=pax", "-cf", dest("bsdtar-pax.tar"), "."], tree, utf8)
    add("bsdtar-pax.tar")
    run(["bsdtar", "--format=gnutar", "-cf", dest("bsdtar-gnu.tar"), "."], tree, utf8)
    add("bsdtar-gnu.tar")
    for label, fmt in (("pax", tarfile.PAX_FORMAT), ("gnu", tarfile.GNU_FORMAT)):
        name = "python-%s.tar" % label
        with tarfile.open(dest(name), "w", format=fmt) as archive:
            archive.add(tree, arcname=".")
        add(name)
    with tarfile.open(dest("python.tar.gz"), "w:gz", format=tarfile.PAX_FORMAT) as archive:
        archive.add(tree, arcname=".")
    add("python.tar.gz")

    with open(os.path.join(out, "manifest.json"), "w") as manifest:
        json.dump(records, manifest, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
