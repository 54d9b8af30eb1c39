#!/usr/bin/env python3
"""Checks the check digits of fiscal documents: the access key (mod 11 over
its 43 first characters), every CNPJ and every CPF. Keys and CNPJs may hold
capital letters where a CNPJ's first 12 characters stand: each character
counts as its ASCII code less 48 (a digit its own value, "A" 17); the check
digits are digits.

    verificar_digitos.py FILE.xml...

Prints one line per number checked and exits with 1 when one is wrong."""
import re
import sys
import xml.etree.ElementTree as ET


def valor(c):
    return ord(c) - 48


def mod11(texto):
    """Weights 2 to 9 from the right, round again; 0 where the sum leaves 0
    or 1 over 11, else 11 less what it leaves."""
    soma = sum(valor(c) * (2 + i % 8) for i, c in enumerate(reversed(texto)))
    resto = soma % 11
    return 0 if resto < 2 else 11 - resto


def dv_cnpj(base):
    d1 = mod11(base)
    d2 = mod11(base + str(d1))
    return f"{d1}{d2}"


def dv_cpf(base):
    d1 = sum(int(a) * b for a, b in zip(base, range(10, 1, -1))) * 10 % 11 % 10
    d2 = sum(int(a) * b for a, b in zip(base + str(d1), range(11, 1, -1))) * 10 % 11 % 10
    return f"{d1}{d2}"


def local(tag):
    return tag.rsplit("}", 1)[-1]


def verificar(caminho):
    erros = 0
    raiz = ET.parse(caminho).getroot()
    for elemento in raiz.iter():
        nome = local(elemento.tag)
        if nome in ("infCFe", "infNFe") and "Id" in elemento.attrib:
            chave = elemento.attrib["Id"][3:]
            certo = re.fullmatch(r"[0-9A-Z]{43}\d", chave) and mod11(chave[:43]) == int(chave[43])
            print(f"{caminho}: chave {chave}: {'ok' if certo else 'ERRADA'}")
            erros += not certo
        texto = (elemento.text or "").strip()
        if nome == "CNPJ":
            certo = re.fullmatch(r"[0-9A-Z]{12}\d{2}", texto) and dv_cnpj(texto[:12]) == texto[12:]
            print(f"{caminho}: CNPJ {texto}: {'ok' if certo else 'ERRADO'}")
            erros += not certo
        if nome == "CPF":
            certo = re.fullmatch(r"\d{11}", texto) and dv_cpf(texto[:9]) == texto[9:]
            print(f"{caminho}: CPF {texto}: {'ok' if certo else 'ERRADO'}")
            erros += not certo
    return erros


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    sys.exit(1 if sum(verificar(c) for c in sys.argv[1:]) else 0)
