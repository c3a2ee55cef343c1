#!/usr/bin/env python3
"""Differential check: generated scripts run before and after linking.

    check.py SHLINK FIRST LAST [-j JOBS] [--reduce N] [--known FILE]

For each seed from FIRST to LAST, gen.py writes a POSIX script and a bash
script. Each runs as it is under its shells (dash and bash, or bash), then
is linked in both grammars (default, --bash) and both modes (normal, -m) and
each linked script runs under the same shells. A run is judged by its
standard output, its standard error (line numbers dropped, since linking moves
lines), its status and the files it leaves in its folder; the linked script
must match the original. The default grammar may refuse a script with a
located error; --bash must link every script, since `bash -n` accepts them.

The first N failures (default 3) are shrunk by dropping lines, commands and words
while the script stays valid and fails the same way, and printed. A script
that the shell itself refuses when it runs it, or that does not do the same in
each of three runs, is skipped and counted.

With --known, FILE lists the scripts of faults found and not yet mended, one
"SEED" or "SEED --bash" per line, then a comment on the cause. Their failures
are printed but do not fail the check; a listed script that passes does, so
that the list is kept to what still fails.
"""
import argparse
import concurrent.futures
import os
import re
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen  # noqa: E402

SCRIPT = "script.sh"
LOCATED = re.compile(r"^[^:\n]+:\d+:\d+: error: ", re.M)
# Where the shells' messages name a line of the script.
LINE_NUMBER = re.compile(r"((?:script\.sh|command substitution): )(?:line )?\d+: ")
LINE_NUMBER_BYTES = re.compile(LINE_NUMBER.pattern.encode())
# The pieces a failing script is shrunk by, each with what ends it: lines,
# then commands of a list, then words.
LINES = re.compile(r"(?<=\n)")
COMMANDS = re.compile(r"(?<=; )|(?<=&& )|(?<=\|\| )|(?<=\| )|(?<=\n)")
WORDS = re.compile(r"(?<= )|(?<=\n)")


def run_alone(args, cwd, timeout):
    """Runs args in a session of its own and returns its status, output and
    errors; then ends what it left running in the background. On a timeout the
    whole process group is killed, its background jobs with it, and
    TimeoutExpired raised."""
    with subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, start_new_session=True) as p:
        try:
            out, err = p.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            kill_group(p.pid)
            p.communicate()
            raise
        kill_group(p.pid)
        return p.returncode, out, err


def kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # nothing of it runs any more


class Runner:
    def __init__(self, shlink, tmp):
        self.shlink = shlink
        self.tmp = tmp

    def run(self, shell, text):
        """Runs text as a script under shell in a fresh folder; returns what it did."""
        with tempfile.TemporaryDirectory(dir=self.tmp) as d:
            path = os.path.join(d, SCRIPT)
            work = os.path.join(d, "w")
            os.mkdir(work)
            with open(path, "w") as f:
                f.write(text)
            try:
                status, out, err = run_alone([shell, path], work, 5)
                err = err.decode(errors="replace")
            except subprocess.TimeoutExpired:
                status, out, err = "timeout", b"", ""
            err = LINE_NUMBER.sub(r"\1", err.replace(path, SCRIPT))
            files = {}
            for name in sorted(os.listdir(work)):
                # A shell's message that a script sends to a file names a line too.
                with open(os.path.join(work, name), "rb") as f:
                    files[name] = LINE_NUMBER_BYTES.sub(rb"\1", f.read().replace(path.encode(), SCRIPT.encode()))
            return (out, err, status, files)

    def link(self, text, flags):
        with tempfile.TemporaryDirectory(dir=self.tmp) as d:
            path = os.path.join(d, SCRIPT)
            with open(path, "w") as f:
                f.write(text)
            p = subprocess.run([self.shlink, "-C", *flags, path], cwd=d, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=30)
            return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")

    def valid(self, text, bash):
        """Whether the shells that are to run text accept its syntax."""
        checks = [["bash", "-O", "extglob", "-n"]] + ([] if bash else [["dash", "-n"]])
        for cmd in checks:
            if subprocess.run(cmd, input=text.encode(), capture_output=True).returncode != 0:
                return False
        return True

    def originals(self, text, bash, only=None):
        """What text does under each of its shells."""
        shells = [only[1]] if only else ["bash"] if bash else ["dash", "bash"]
        return {sh: self.run(sh, text) for sh in shells}

    def failures(self, text, bash, only=None, want=None):
        """The ways the links of text fail: (kind, shell, flags, detail) each."""
        want = want or self.originals(text, bash, only)
        if any(w[2] == "timeout" for w in want.values()):
            return [("timeout", None, (), "the original script runs too long")]
        found = []
        for flags in ([], ["-m"], ["--bash"], ["--bash", "-m"]):
            if only and tuple(flags) != only[2]:
                continue
            status, linked, err = self.link(text, flags)
            if status != 0:
                if "--bash" in flags or status != 1 or not LOCATED.search(err):
                    found.append(("refused", None, tuple(flags), err))
                continue
            for sh in want:
                got = self.run(sh, linked)
                if got != want[sh]:
                    found.append(("differs", sh, tuple(flags), describe(want[sh], got, linked)))
        return found


def describe(want, got, linked):
    lines = []
    for what, a, b in zip(("stdout", "stderr", "status", "files"), want, got):
        if a != b:
            lines.append(f"  {what}: wanted {a!r}\n  {' ' * len(what)}  got    {b!r}")
    shown = linked.splitlines(keepends=True)
    more = f"    ({len(shown) - 40} more lines)\n" if len(shown) > 40 else ""
    return "\n".join(lines) + "\n  linked script:\n" + indent("".join(shown[:40])) + more


def indent(text):
    return "".join("    | " + line + "\n" for line in text.splitlines())


def diagnostics(runs):
    return {line for run in runs.values() for line in run[1].splitlines() if SCRIPT + ":" in line}


def reduce(runner, text, bash, failure):
    """Drops lines, then commands, then words, while text stays valid and fails as before.

    A candidate whose original run has shell diagnostics that the whole
    script had not (a command not found, a bad number) is not kept: such
    noise may come out in another order from the parts of a pipeline."""
    kind, shell, flags, _ = failure
    only = (kind, shell or "bash", flags) if kind == "differs" else None
    allowed = diagnostics(runner.originals(text, bash, only))

    budget = [400]  # candidates to try at most

    def still_fails(candidate):
        budget[0] -= 1
        if budget[0] < 0 or not candidate.strip() or not runner.valid(candidate, bash):
            return False
        want = runner.originals(candidate, bash, only)
        if not diagnostics(want) <= allowed:
            return False
        return any(f[0] == kind and f[2] == flags
                   for f in runner.failures(candidate, bash, only, want))

    for split in (LINES, COMMANDS, WORDS):
        pieces = split.split(text)
        size = max(1, len(pieces) // 2)
        while size >= 1:
            i = 0
            while i < len(pieces):
                candidate = pieces[:i] + pieces[i + size:]
                if still_fails("".join(candidate)):
                    pieces = candidate
                else:
                    i += size
            size //= 2
        text = "".join(pieces)
    return text


def check_seed(runner, seed, bash):
    text = gen.generate(seed, bash)
    if not runner.valid(text, bash):
        return text, [("invalid", None, (), "gen.py wrote a script that the shells refuse")]
    want = runner.originals(text, bash)
    # bash reads a command substitution again when it runs it, and may then
    # refuse what it accepted before; such a script proves nothing.
    if any("syntax error" in w[1] for w in want.values()):
        return text, "the shell refuses it when run"
    # A script whose background jobs or pipes race may do one thing or
    # another; only one that does the same each time can judge a link.
    for _ in range(2):
        if runner.originals(text, bash) != want:
            return text, "its own runs differ"
    return text, runner.failures(text, bash, None, want)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("shlink")
    ap.add_argument("first", type=int)
    ap.add_argument("last", type=int)
    ap.add_argument("-j", type=int, default=2)
    ap.add_argument("--reduce", type=int, default=3)
    ap.add_argument("--known")
    args = ap.parse_args()
    known = set()
    if args.known:
        with open(args.known) as f:
            for line in f:
                entry = line.split("#", 1)[0].split()
                if entry:
                    known.add((int(entry[0]), entry[1:] == ["--bash"]))
    shlink = os.path.abspath(args.shlink)
    failed = reduced = checked = skipped = known_failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        runner = Runner(shlink, tmp)
        jobs = [(seed, bash) for seed in range(args.first, args.last + 1) for bash in (False, True)]
        with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
            results = pool.map(lambda job: (job, check_seed(runner, *job)), jobs)
            for (seed, bash), (text, found) in results:
                checked += 1
                if isinstance(found, str):
                    skipped += 1
                    print(f"skipped seed {seed}{' --bash' if bash else ''}: {found}")
                    continue
                what = f"seed {seed}{' --bash' if bash else ''} (gen.py {seed}{' --bash' if bash else ''})"
                if (seed, bash) in known:
                    if found:
                        known_failed += 1
                        print(f"known fault {what}: {len(found)} failing links")
                    else:
                        failed += 1
                        print(f"FAIL {what}: listed as a known fault, but passes: take it off the list")
                    continue
                for failure in found:
                    failed += 1
                    kind, shell, flags, detail = failure
                    print(f"FAIL {what}: {kind}" + (f" under {shell}" if shell else "")
                          + (f" when linked with {' '.join(flags) or 'no flags'}" if flags or kind != "invalid" else ""))
                    print(detail.rstrip("\n"))
                    if reduced < args.reduce and kind in ("differs", "refused"):
                        reduced += 1
                        print("  reduced script:")
                        print(indent(reduce(runner, text, bash, failure)), end="")
    print(f"differential: {checked} scripts, {skipped} skipped, {known_failed} known faults, "
          f"{failed} failures")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
