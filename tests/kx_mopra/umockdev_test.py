#!/usr/bin/env python3
"""kx_mopra run as a program against a USB printer class emulated by umockdev.

umockdev-run aborts when the program writes other bytes than its script
expects, so a passing run shows the exact bytes the board received.
"""
import os
import subprocess
import sys
import tempfile
import time

TOOL, DEVICES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
failures = []
passed = 0


def escape(data: bytes) -> str:
    """Bytes as umockdev's script format writes them."""
    out = []
    for b in data:
        if b == 0x5E:
            out.append("^`")
        elif b < 32:
            out.append("^" + chr(b + 64))
        else:
            out.append(chr(b))
    return "".join(out)


def run(name, device, script, args, expect, files=None, key_after=None):
    global passed
    with tempfile.TemporaryDirectory() as tmp:
        for file_name, content in (files or {}).items():
            with open(os.path.join(tmp, file_name), "wb") as f:
                f.write(content)
        script_path = os.path.join(tmp, "lp0.script")
        with open(script_path, "w", encoding="latin-1") as f:
            f.write(script)
        env = dict(os.environ)
        # umockdev's preload library comes before the sanitizer runtime.
        env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0"
        cmd = ["umockdev-run", "-d", os.path.join(DEVICES, device),
               "-s", "/dev/usb/lp0=" + script_path, "--", TOOL] + args
        p = subprocess.Popen(cmd, cwd=tmp, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if key_after is not None:
            time.sleep(key_after)
            p.stdin.write(b"q")
            p.stdin.flush()
        try:
            out, err = p.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            out, err = p.communicate()
        problems = []
        if p.returncode != 0:
            problems.append(f"exit {p.returncode}: {err.decode('latin-1')[-400:]}")
        if callable(expect):
            if not expect(out):
                problems.append(f"stdout {out!r} fails its check")
        elif out != expect:
            problems.append(f"stdout {out!r}, expected {expect!r}")
        if problems:
            failures.append(name)
            print("FAIL", name, *problems, sep="\n  ")
        else:
            passed += 1
            print("ok  ", name)


# Sending: every send opens and closes the board; its script goes on.
run("text line", "board-1781.umockdev", "w 0 hello^J\n", ["-d", "hello"], b"")
run("text three times, then another", "board-1781.umockdev",
    "w 0 ab^Jab^Jab^Jcd^J\n", ["-x", "3", "-d", "ab", "-d", "cd"], b"")
payload = bytes(range(256)) * 4
run("whole file, every byte value", "board-1781.umockdev", "w 0 " + escape(payload) + "\n",
    ["-f", "payload.bin"], b"", files={"payload.bin": payload})
run("missing file", "board-1781.umockdev", "", ["-f", "none.bin"], b"\nArquivo inexistente: none.bin\n")

# Status word.
run("status word", "board-1781.umockdev", "r 0 ABCD\n", ["-s"], b"\nStatus USB: 0x44434241.\n")
run("short status reply", "board-1781.umockdev", "r 0 ^A^B\n", ["-s"], b"\nStatus USB: 0x00000201.\n")
run("silent board", "board-1781.umockdev", "", ["-s"], b"\nStatus USB: 0d-4.\n")

# Vendor check.
run("other vendor: status", "board-1782.umockdev", "", ["-s"], b"\nStatus USB: 0d-2.\n")
run("other vendor: send", "board-1782.umockdev", "", ["-d", "x"],
    b"Nao foi poss\xedvel transmitir os dados para a impressora.")
run("last board listed is of another vendor", "two-boards.umockdev", "", ["-s"],
    b"\nStatus USB: 0d-2.\n")

# Monitor: the first reply is drawn, the silent polls after it draw the
# unknown line; a key ends it.
unknown = b"\r  [?]      [?]      [?]      [?]      [?]      [?]      [?]      [?]  :????????"
zeros = b"\r  [0]      [0]      [0]      [0]      [0]      [0]      [0]      [0]  :00000000"
run("monitor", "board-1781.umockdev", "r 0 ^@^@^@^@\n", [],
    lambda out: out.endswith(unknown + zeros + unknown + b"\n\n\n\n"), key_after=2.5)

print(f"{passed} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
