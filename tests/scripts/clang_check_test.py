#!/usr/bin/env python3
"""The analyses of scripts/clang_check.py over sources of their own, with the
script's own flags and the tree's headers: each case is a function that
breaks a rule, with the diagnostic clang must give at it, and its twin that
keeps the rule, which must pass. The refusals show that the annotations are
live (a lock the analysis no longer sees, or a macro that lost its meaning,
would let a case through); the twins show that each refusal is for the rule
alone.

    clang_check_test.py ROOT BUILD-DIR
"""
import os
import re
import subprocess
import sys

ROOT, BUILD = sys.argv[1], sys.argv[2]
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import clang_check  # noqa: E402  (the check under test, from the tree's scripts/)

PROLOGUE = """#include "jov/reports/Jov00001.hpp"
#include "korax/api/exports/Exportacao.hpp"
#include "korax/printer/Driver.hpp"
using namespace PALVO_KORAX;
"""

# name | what breaks the rule | clang's diagnostic there | the twin that keeps it
CASES = [
    ("a session member read without the API mutex",
     "int F(ContextoBiblioteca& c) { return c.tamanhoModuloQR; }",
     "reading variable 'tamanhoModuloQR' requires holding mutex 'c.mutexApi'",
     "int F(ContextoBiblioteca& c) { platform::LockGuard l(c.mutexApi); return c.tamanhoModuloQR; }"),
    ("a service called without the API mutex",
     "void F(ContextoBiblioteca& c) { c.InterpretarMarcacao(\"x\", 1); }",
     "calling function 'InterpretarMarcacao' requires holding mutex 'c.mutexApi'",
     "void F(ContextoBiblioteca& c) { platform::LockGuard l(c.mutexApi); c.InterpretarMarcacao(\"x\", 1); }"),
    ("the raster thread read under the API mutex alone",
     "bool F(ContextoBiblioteca& c) { platform::LockGuard l(c.mutexApi); return c.threadRaster != nullptr; }",
     "reading variable 'threadRaster' requires holding mutex 'c.mutexCriacaoThread'",
     "bool F(ContextoBiblioteca& c) { platform::LockGuard l(c.mutexCriacaoThread); return c.threadRaster != nullptr; }"),
    ("the API mutex taken inside the creation mutex",
     "void F(ContextoBiblioteca& c) { platform::LockGuard a(c.mutexCriacaoThread); platform::LockGuard b(c.mutexApi); }",
     "mutex 'mutexApi' must be acquired before 'mutexCriacaoThread'",
     "void F(ContextoBiblioteca& c) { platform::LockGuard b(c.mutexApi); platform::LockGuard a(c.mutexCriacaoThread); }"),
    ("an export body that does not say it holds the library's API mutex",
     "int F() { return Exportar([](EntradaLog& r) { return RetornarNumero(r, Contexto.tamanhoModuloQR); }); }",
     "reading variable 'tamanhoModuloQR' requires holding mutex 'Contexto.mutexApi'",
     "int F() { return Exportar([](EntradaLog& r) REQUIRES(Contexto.mutexApi) {"
     " return RetornarNumero(r, Contexto.tamanhoModuloQR); }); }"),
    ("a frame body that reaches another context than the frame's",
     "int F(ContextoBiblioteca& a, ContextoBiblioteca& b) { return ExecutarExportacao(a,"
     " [&](ContextoBiblioteca& c, EntradaLog& r) REQUIRES(c.mutexApi) { return RetornarNumero(r, b.larguraPendente); }); }",
     "reading variable 'larguraPendente' requires holding mutex 'b.mutexApi'",
     "int F(ContextoBiblioteca& a, ContextoBiblioteca&) { return ExecutarExportacao(a,"
     " [&](ContextoBiblioteca& c, EntradaLog& r) REQUIRES(c.mutexApi) { return RetornarNumero(r, c.larguraPendente); }); }"),
    ("the call's drop record read without the API mutex",
     "bool F(ContextoBiblioteca& c) { return c.descartes.Vazio(); }",
     "reading variable 'descartes' requires holding mutex 'c.mutexApi'",
     "bool F(ContextoBiblioteca& c) { platform::LockGuard l(c.mutexApi); return c.descartes.Vazio(); }"),
    ("the host's device list outside an export",
     "bool F() { return ListaDispositivos.empty(); }",
     "reading variable 'ListaDispositivos' requires holding mutex 'Contexto.mutexApi'",
     "bool F() { platform::LockGuard l(Contexto.mutexApi); return ListaDispositivos.empty(); }"),
    ("jov's report data module without its lock",
     "bool F() { return jov::ModuloRelatorios() != nullptr; }",
     "calling function 'ModuloRelatorios' requires holding mutex 'Exportacoes()'",
     "bool F() { const jov::VezExportacao l(jov::Exportacoes()); return jov::ModuloRelatorios() != nullptr; }"),
    # GCC 12 lets this one through: the result of a virtual call, whose
    # type (bool) is not [[nodiscard]] itself.
    ("a virtual call's result dropped",
     "void F(Palvo::Printer::Driver& d) { d.Identify(); }",
     "ignoring return value of function declared with 'nodiscard' attribute",
     "void F(Palvo::Printer::Driver& d) { (void)d.Identify(); }"),
]


def compile_cases(bodies):
    """clang's diagnostics on the prologue and the bodies, each in a namespace
    of its own: (exit status, {case index: [error texts]}, other errors)."""
    text = PROLOGUE
    lines = {}
    for i, body in enumerate(bodies):
        lines[text.count("\n") + 1] = i
        text += "namespace case%d { %s }\n" % (i, body)
    command = (["clang++", "-std=c++20", "-I" + ROOT, "-I" + BUILD] + clang_check.COMMON + clang_check.THREAD_SAFETY
               + ["-x", "c++", "-"])
    result = subprocess.run(command, input=text, capture_output=True, text=True)
    found, other = {}, []
    for line in result.stderr.splitlines():
        m = re.match(r"<stdin>:(\d+):\d+: error: (.*)", line)
        if m and int(m.group(1)) in lines:
            found.setdefault(lines[int(m.group(1))], []).append(m.group(2))
        elif ": error: " in line:
            other.append(line)
    return result.returncode, found, other


def main():
    failures = 0
    status, found, other = compile_cases([c[1] for c in CASES])
    for i, (name, _, expected, _) in enumerate(CASES):
        errors = found.get(i, [])
        if not any(expected in e for e in errors):
            print("FAIL %s: expected \"%s\", got %s" % (name, expected, errors or "nothing"))
            failures += 1
    if status == 0 or other:
        print("FAIL the refused cases: status %d, errors outside the cases: %s" % (status, other))
        failures += 1
    status, found, other = compile_cases([c[3] for c in CASES])
    for i, (name, _, _, _) in enumerate(CASES):
        if found.get(i):
            print("FAIL the twin of %s: %s" % (name, found[i]))
            failures += 1
    if status != 0 or other:
        print("FAIL the twins: status %d, %s" % (status, other))
        failures += 1
    print("%d cases, %d failures" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
