#!/usr/bin/env python3
"""Links every shell script under a folder in both modes and checks, with shfmt
as the judge, that the output means what the input meant.

    compare.py SHLINK DIR [FLAG...]

FLAGs go to every link, such as --bash for the whole bash language. With
--list it only prints the scripts it would judge, as absolute paths each
ended by a NUL byte.

Meaning is compared on syntax trees: `shfmt --to-json` of the input and of the
output, less positions and comments, with adjacent literal parts merged and
the flags that only record notation dropped. A script that shlink rejects
with an error counts as rejected; one whose tree changed fails the check, and
so does one that --bash rejects although `bash -O extglob -n` accepts it.
"""
import collections
import concurrent.futures
import hashlib
import json
import os
import re
import subprocess
import sys

SHEBANG = re.compile(rb"^#! ?(/usr)?/bin/(env +)?(ba|da)?sh\b")
# Linker commands would run at link time; such scripts are not linked.
LINKER_WORD = re.compile(rb"%(include|resolve)")
# How a construct was spelled, not what it does.
NOTATION = {"Short", "Backquotes", "RsrvWord", "Parens", "Braces", "Bracket"}
TIMEOUT = 60


def is_script(path):
    if os.path.islink(path) or not os.path.isfile(path):
        return False
    if "/debootstrap/scripts/" in path or path.endswith(".sh"):
        return True
    with open(path, "rb") as f:
        return SHEBANG.match(f.readline()) is not None


def is_position(value):
    return isinstance(value, dict) and set(value) == {"Offset", "Line", "Col"}


def is_comments(key):
    # Comments, and those at the end of a body: Last, ThenLast, DoLast, ...
    return key == "Comments" or key.endswith("Last")


def normalize(node):
    if isinstance(node, list):
        return merge_literals([normalize(n) for n in node])
    if not isinstance(node, dict):
        return node
    return {k: normalize(v) for k, v in node.items()
            if k not in NOTATION and not is_comments(k) and not is_position(v)}


def merge_literals(parts):
    out = []
    for part in parts:
        if (out and isinstance(part, dict) and part.get("Type") == "Lit"
                and isinstance(out[-1], dict) and out[-1].get("Type") == "Lit"):
            out[-1] = {**out[-1], "Value": out[-1]["Value"] + part["Value"]}
        else:
            out.append(part)
    return out


def tree(text):
    """The normalized tree of `text`, or None when shfmt cannot parse it."""
    run = subprocess.run(["shfmt", "--to-json"], input=text, capture_output=True,
                         timeout=TIMEOUT)
    if run.returncode != 0:
        return None
    return normalize(json.loads(run.stdout))


def first_difference(a, b, where="$"):
    if type(a) is not type(b):
        return where
    if isinstance(a, dict):
        for k in sorted(set(a) | set(b)):
            if k not in a or k not in b:
                return f"{where}.{k}"
            d = first_difference(a[k], b[k], f"{where}.{k}")
            if d:
                return d
        return None
    if isinstance(a, list):
        for i, (x, y) in enumerate(zip(a, b)):
            d = first_difference(x, y, f"{where}[{i}]")
            if d:
                return d
        return f"{where} (length {len(a)} vs {len(b)})" if len(a) != len(b) else None
    return None if a == b else f"{where}: {a!r} vs {b!r}"


def error_message(stderr):
    line = stderr.decode(errors="replace").strip().splitlines()[:1]
    # "FILE:LINE:COL: error: MESSAGE" -> "MESSAGE"
    return re.sub(r"^.*?:\d+:\d+: error: ", "", line[0]) if line else "(no message)"


def bash_accepts(path):
    """Whether bash, with extended globs, parses the script."""
    run = subprocess.run(["bash", "-O", "extglob", "-n", path], capture_output=True,
                         stdin=subprocess.DEVNULL)
    return run.returncode == 0


def check(shlink, path, expected, grammar):
    """(mode, verdict, detail) for both modes of one script."""
    results = []
    for mode, flags in (("normal", []), ("min", ["-m"])):
        try:
            run = subprocess.run([shlink, "-C", *grammar, *flags, path], capture_output=True,
                                 timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            results.append((mode, "changed", "shlink timed out"))
            continue
        if run.returncode != 0:
            results.append((mode, "rejected", error_message(run.stderr)))
            continue
        got = tree(run.stdout)
        if got is None:
            results.append((mode, "changed", "output does not parse"))
        elif got != expected:
            results.append((mode, "changed", first_difference(expected, got)))
        else:
            results.append((mode, "same", ""))
    return results


def main():
    shlink, root, grammar = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    scripts, seen, skipped, unjudged = [], set(), 0, 0
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            path = os.path.join(folder, name)
            if not is_script(path):
                continue
            with open(path, "rb") as f:
                text = f.read()
            digest = hashlib.sha1(text).digest()
            if digest in seen:
                continue
            seen.add(digest)
            if LINKER_WORD.search(text):
                skipped += 1
                continue
            scripts.append((path, text))
    if "--list" in grammar:
        # The scripts that would be judged, for other checks to take.
        for path, _ in sorted(scripts):
            sys.stdout.write(os.path.abspath(path) + "\0")
        return 0

    def judge(item):
        path, text = item
        expected = tree(text)
        if expected is None:
            return path, None
        return path, check(shlink, path, expected, grammar)

    counts = {m: collections.Counter() for m in ("normal", "min")}
    rejected = {m: collections.Counter() for m in ("normal", "min")}
    changed, refused = [], []
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        for path, results in pool.map(judge, sorted(scripts)):
            if results is None:
                unjudged += 1
                continue
            for mode, verdict, detail in results:
                counts[mode][verdict] += 1
                if verdict == "rejected":
                    rejected[mode][detail] += 1
                    if "--bash" in grammar and bash_accepts(path):
                        refused.append(f"{mode}: {os.path.relpath(path, root)}: {detail}")
                elif verdict == "changed":
                    changed.append(f"{mode}: {os.path.relpath(path, root)}: {detail}")

    judged = len(scripts) - unjudged
    print(f"corpus{' ' + ' '.join(grammar) if grammar else ''}: {judged} scripts judged ({unjudged} that shfmt cannot parse and "
          f"{skipped} with linker command words left out)")
    for mode in ("normal", "min"):
        c = counts[mode]
        print(f"  {mode}: {c['same']} unchanged in meaning, {c['rejected']} rejected, "
              f"{c['changed']} changed")
        for message, n in rejected[mode].most_common():
            print(f"    rejected {n:4}: {message}")
    for line in sorted(changed):
        print(f"  CHANGED {line}")
    for line in sorted(refused):
        print(f"  REFUSED, although bash accepts it: {line}")
    return 1 if changed or refused else 0


if __name__ == "__main__":
    sys.exit(main())
