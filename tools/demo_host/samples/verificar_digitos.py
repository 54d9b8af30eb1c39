#!/usr/bin/env python3
"""Checks the check digits of the sample fiscal documents: the access key
(mod 11 over its 43 first digits), every CNPJ and every CPF.

    verificar_digitos.py FILE.xml...

Prints one line per number checked and exits with 1 when one is wrong."""
import re
import sys
import xml.etree.ElementTree as ET


def mod11_chave(digitos):
    soma = sum(int(c) * (2 + i % 8) for i, c in enumerate(reversed(digitos)))
    resto = 11 - soma % 11
    return 0 if resto >= 10 else resto


def dv_cnpj(base):
    pesos = [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2]
    d1 = sum(int(a) * b for a, b in zip(base, pesos)) % 11
    d1 = 0 if d1 < 2 else 11 - d1
    d2 = sum(int(a) * b for a, b in zip(base + str(d1), [6] + pesos)) % 11
    d2 = 0 if d2 < 2 else 11 - d2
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
            certo = re.fullmatch(r"\d{44}", chave) and mod11_chave(chave[:43]) == int(chave[43])
            print(f"{caminho}: chave {chave}: {'ok' if certo else 'ERRADA'}")
            erros += not certo
        texto = (elemento.text or "").strip()
        if nome == "CNPJ":
            certo = re.fullmatch(r"\d{14}", texto) and dv_cnpj(texto[:12]) == texto[12:]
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
