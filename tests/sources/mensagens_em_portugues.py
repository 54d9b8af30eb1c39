#!/usr/bin/env python3
"""Every message that the libraries can hand to a host is Portuguese.

Scans the sources of korax, platform and jov (comments left out) for the
texts of the statements that make a message: an exception thrown, a log
record, a line on standard output or standard error. A text of two words or
more with an English word and no Portuguese one is reported with its file
and line, and so is a text of the C library's (strerror). The texts the
system itself gives in English (the fiscal model's
"invalid position" and "bad allocation", the item table's
"invalid vector<T> subscript", the Esc/POS identifiers) are listed below.

    mensagens_em_portugues.py ROOT      exit 1 and one line per text found
"""
import pathlib
import re
import sys

# Texts that the system's own documents give in English.
PROPRIOS_DO_SISTEMA = {
    "invalid position",
    "bad allocation",
    "invalid vector<T> subscript",
}

# Words that mark a text as English (none of them is a Portuguese word).
INGLES = set("""is not the of to and could cannot failed failure invalid missing found unknown error expected
already exists value type bad bounds valid read write written opened closed must too large unable denied allowed
refused timed timeout exceeded limit does did has have was were been with without from into this that than only
key file line printer model width argument reference unresolved convert index list prepare execute fetch column
count result bound allocated selected described next disconnect transaction ended statement connection""".split())

# Statements that hand a text to someone else: exceptions, the two logs,
# the standard streams.
MENSAGEM = re.compile(r"\bthrow\b|Error\s*\(|\bErro[A-Za-z]*\s*\(|_error\s*\(|\bcerr\b|\bcout\b|printf\s*\(|"
                      r"\bRegistrar[A-Za-z]*\s*\(|DefinirMensagem|DefinirFalha|\bAvisar\s*\(|reporter_|report_|\bCheck\s*\(")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def sem_comentarios(texto):
    """The text with its comments blanked, literals and line count kept."""
    saida = []
    i, n = 0, len(texto)
    while i < n:
        c = texto[i]
        if c == '"' or c == "'":
            fim = i + 1
            while fim < n and texto[fim] != c and texto[fim] != "\n":
                fim += 2 if texto[fim] == "\\" else 1
            saida.append(texto[i:fim + 1])
            i = fim + 1
        elif texto.startswith("//", i):
            fim = texto.find("\n", i)
            i = n if fim < 0 else fim
        elif texto.startswith("/*", i):
            fim = texto.find("*/", i + 2)
            fim = n if fim < 0 else fim + 2
            saida.append("\n" * texto.count("\n", i, fim))
            i = fim
        else:
            saida.append(c)
            i += 1
    return "".join(saida)


def ingles(literal):
    if re.search(r"\\x[89A-Fa-f][0-9A-Fa-f]|[^\x00-\x7f]", literal):
        return False  # an accented letter: Portuguese
    palavras = [p.lower() for p in re.findall(r"[A-Za-z]+", re.sub(r"\\x[0-9A-Fa-f]{2}|\\.", " ", literal))]
    return len(palavras) >= 2 and any(p in INGLES for p in palavras)


def achados(raiz):
    for pasta in ("korax", "platform", "jov"):
        for caminho in sorted((raiz / pasta).rglob("*")):
            if caminho.suffix not in (".cpp", ".hpp", ".h"):
                continue
            texto = sem_comentarios(caminho.read_text(encoding="utf-8", errors="replace"))
            # Preprocessor lines (includes, macros) hand nothing to a host.
            texto = re.sub(r"(?m)^[ \t]*#.*$", "", texto)
            inicio = 0
            for fim in [m.end() for m in re.finditer(r"[;{}]", texto)] + [len(texto)]:
                comando = texto[inicio:fim]
                if MENSAGEM.search(comando) and "static_assert" not in comando:
                    for m in LITERAL.finditer(comando):
                        if ingles(m.group(1)) and m.group(1) not in PROPRIOS_DO_SISTEMA:
                            linha = texto.count("\n", 0, inicio + m.start()) + 1
                            yield f"{caminho.relative_to(raiz)}:{linha}: \"{m.group(1)}\""
                inicio = fim
            # The C library's texts of an error number are English.
            for m in re.finditer(r"\bstrerror(_r)?\s*\(|\.code\(\)\.message\(\)", texto):
                linha = texto.count("\n", 0, m.start()) + 1
                yield f"{caminho.relative_to(raiz)}:{linha}: {m.group(0)} (platform::TextoErroSistema names it)"


def main():
    raiz = pathlib.Path(sys.argv[1])
    encontrados = list(achados(raiz))
    for a in encontrados:
        print(a)
    if encontrados:
        print(f"{len(encontrados)} English texts in messages", file=sys.stderr)
        return 1
    print("every message text is Portuguese")
    return 0


if __name__ == "__main__":
    sys.exit(main())
