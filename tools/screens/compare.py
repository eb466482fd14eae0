#!/usr/bin/env python3
"""Compares two screen catalogue folders byte for byte.

Usage: compare.py <before> <after>

Lists the files only in <before> (missing), only in <after> (extra) and in both with different
bytes (different). Exits 0 when the folders hold the same files with the same bytes, 1 otherwise,
2 on a usage error.
"""
import hashlib
import sys
from pathlib import Path


def digests(root: Path) -> dict[str, str]:
    out = {}
    for path in sorted(root.rglob("*")):
        if path.is_file():
            out[path.relative_to(root).as_posix()] = hashlib.sha256(path.read_bytes()).hexdigest()
    return out


def main(argv: list[str]) -> int:
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    before, after = Path(argv[1]), Path(argv[2])
    for folder in (before, after):
        if not folder.is_dir():
            print(f"not a folder: {folder}", file=sys.stderr)
            return 2
    old, new = digests(before), digests(after)
    missing = sorted(old.keys() - new.keys())
    extra = sorted(new.keys() - old.keys())
    different = sorted(name for name in old.keys() & new.keys() if old[name] != new[name])
    for label, names in (("missing", missing), ("extra", extra), ("different", different)):
        for name in names:
            print(f"{label}: {name}")
    same = len(old.keys() & new.keys()) - len(different)
    print(f"{same} identical, {len(missing)} missing, {len(extra)} extra, {len(different)} different")
    return 0 if not (missing or extra or different) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
