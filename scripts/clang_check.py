#!/usr/bin/env python3
"""The clang check of a tree: every translation unit of the tree's compile
database (compile_commands.json), compiled by clang with -fsyntax-only, so
that what GCC does not see fails the run:

- a dropped [[nodiscard]] result anywhere (-Werror=unused-result): GCC 12
  does not warn of one that a virtual call returns unless the result's type
  is [[nodiscard]] too, clang does;
- the lock annotations (platform/thread/ThreadSafety.hpp) checked by clang's
  thread-safety analysis, the lock order among them, as errors, in the
  libraries, the programs, the tools and the fuzz targets; the tests and the
  benchmarks drive the libraries' objects from one thread, outside the
  exports' frame, and are not analysed.

Nothing is compiled to code: semantic analysis only, the preprocessor's and
the analyses' work without the optimiser's, with each unit's own flags (the
tree's, GCC's, which clang takes). The test framework's header, which every
test unit reads, is precompiled once for the units that share their flags.

    scripts/clang_check.py [-j JOBS] [BUILD-DIR]   (default build/release)

Prints each failing unit's diagnostics and exits 1 when one fails; prints the
wall and CPU time it took.
"""
import argparse
import json
import os
import resource
import shlex
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Beyond the unit's own flags. -fconstexpr-steps: the PDF417 generator
# polynomials are multiplied out at compile time, past clang's default
# budget (korax/printer/CMakeLists.txt gives the clang trees the same).
COMMON = ["-fsyntax-only", "-ferror-limit=0", "-Wno-unknown-warning-option", "-Werror=unused-result",
          "-fconstexpr-steps=8000000"]
THREAD_SAFETY = ["-Wthread-safety", "-Wthread-safety-beta", "-Werror=thread-safety",
                 "-Werror=thread-safety-beta"]
NOT_ANALYSED = ("tests", "bench")

# Arguments of GCC's command that clang needs not (the outputs, the
# precompiled header's own) or does not take; each with the number of words
# it spans.
DROPPED = {"-o": 2, "-c": 1, "-MD": 1, "-MMD": 1, "-MT": 2, "-MF": 2, "-MQ": 2, "-Winvalid-pch": 1, "-x": 2}
PCH_HEADER = "cmake_pch.hxx"
# What the test units all read first, and how many units must share their
# flags for the precompiled header to pay for itself.
TEST_FRAMEWORK = "gtest/gtest.h"
PCH_UNITS = 8


def words_of(entry):
    return shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])


def source_folder(entry, build):
    """The tree folder a unit belongs to: its source's first folder, or for a
    unit the build made (a unity batch, a precompiled header's), the first
    folder of its place in the build tree."""
    path = os.path.realpath(entry["file"])
    for base in (build, ROOT):
        if path.startswith(base + os.sep):
            return os.path.relpath(path, base).split(os.sep)[0]
    return ""


def flags_of(entry):
    """The unit's own flags, without its source and outputs; and the header
    it takes precompiled (GCC's, the tree's cmake_pch.hxx), None if none."""
    words = words_of(entry)
    flags, header = [], None
    i = 1
    while i < len(words):
        word = words[i]
        if word == "-include" and i + 1 < len(words) and words[i + 1].endswith(PCH_HEADER):
            header = words[i + 1]
            i += 2
            continue
        if word in DROPPED:
            i += DROPPED[word]
            continue
        if word.startswith("-fdiagnostics-color") or os.path.realpath(word) == os.path.realpath(entry["file"]):
            i += 1
            continue
        flags.append(word)
        i += 1
    return flags, header


def compiler_of(entry):
    return "clang" if entry["file"].endswith(".c") else "clang++"


def make_pch(entries, build, folder):
    """clang's precompiled test framework for the test units: one for each
    set of flags that many of them share (a precompiled header is taken only
    with the flags it was made with), by those flags. Every test unit reads
    the framework's header first; a set whose header does not build is left
    out, and its units read the header as text."""
    groups = {}
    for entry in entries:
        if source_folder(entry, build) == "tests":
            flags, _ = flags_of(entry)
            groups.setdefault((compiler_of(entry), tuple(flags)), []).append(entry)
    made = {}
    for (compiler, flags), members in groups.items():
        if compiler != "clang++" or len(members) < PCH_UNITS:
            continue
        pch = os.path.join(folder, "%d.pch" % len(made))
        header = os.path.join(folder, "%d.hpp" % len(made))
        with open(header, "w") as f:
            f.write("#include <%s>\n" % TEST_FRAMEWORK)
        result = subprocess.run(["clang++"] + list(flags) + COMMON[1:] + ["-x", "c++-header", header, "-o", pch],
                                cwd=members[0]["directory"], capture_output=True, text=True)
        if result.returncode == 0:
            made[flags] = pch
        else:
            sys.stderr.write(result.stderr)
    return made


def clang_command(entry, build, pchs):
    flags, header = flags_of(entry)
    command = [compiler_of(entry)] + flags
    if compiler_of(entry) == "clang++" and tuple(flags) in pchs and source_folder(entry, build) == "tests":
        command += ["-include-pch", pchs[tuple(flags)]]
    if header is not None:
        command += ["-include", header]
    command += COMMON
    if source_folder(entry, build) not in NOT_ANALYSED:
        command += THREAD_SAFETY
    return command + [entry["file"]]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "release"))
    args = parser.parse_args()
    build = os.path.realpath(args.build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    start = time.time()
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kx-clang-check.") as folder:
        pchs = make_pch(entries, build, folder)
        units = [e for e in entries if not e["file"].endswith(PCH_HEADER + ".cxx")]

        def check(entry):
            result = subprocess.run(clang_command(entry, build, pchs), cwd=entry["directory"],
                                    capture_output=True, text=True)
            return entry["file"], result.returncode, result.stderr

        with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for source, status, diagnostics in pool.map(check, units):
                if status != 0:
                    failures += 1
                    print("clang check: %s failed:" % os.path.relpath(source, ROOT))
                    sys.stdout.write(diagnostics)
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    print("clang check: %d units, %d failed, %d s (CPU %d s)"
          % (len(units), failures, time.time() - start, used.ru_utime + used.ru_stime))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
