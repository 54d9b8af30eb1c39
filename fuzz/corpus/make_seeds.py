#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets into corpus/<target>/.

Each seed is a small valid input of its format that reaches one feature, so
that the fuzzer starts from every path a real caller takes. The XML, BMP and
settings seeds are copies of files in tests/fixtures (copied by hand, see
../README.md); this script makes the rest. Run it from anywhere; it rewrites
only the files it names.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


ESC, GS, FS = b"\x1b", b"\x1d", b"\x1c"


def engine_seeds():
    # Front bytes: the write size (0: one write) and the paper-width choice.
    def seed(name, stream, piece=0, paper=0):
        write("engine_stream", name, bytes([piece, paper]) + stream)

    seed("text", ESC + b"@Texto simples\n" + ESC + b"E\x01Negrito\n" + ESC + b"a\x01Centro\n" + GS + b"!\x11XL\n")
    seed("fonts_and_pages", ESC + b"M\x01" + ESC + b"t\x02\xe7\xe3o\n" + ESC + b"L" + ESC + b"W\x00\x00\x00\x00\x40\x01\xc8\x00"
         + b"pagina" + ESC + b"\x0c" + ESC + b"S" + GS + b"V1", piece=3)
    seed("barcodes", GS + b"h\x30" + GS + b"w\x02" + GS + b"H\x02" + GS + b"kC\x0c789100031550"
         + GS + b"kI\x06{B1234" + GS + b"kE\x03ABC" + b"\n", piece=5)
    seed("qrcode", GS + b"(k\x03\x001E1" + GS + b"(k\x03\x001C\x04" + GS + b"(k\x08\x001P0abcde"
         + GS + b"(k\x03\x001Q0", paper=1)
    raster = GS + b"v0\x00\x02\x00\x04\x00" + bytes([0xF0, 0x0F] * 4)
    bitimage = ESC + b"*\x21\x02\x00" + bytes(range(6))
    seed("images", raster + bitimage + b"x\n", piece=7)
    nv = FS + b"q\x01\x01\x00\x01\x00" + bytes([0xAA] * 8) + FS + b"p\x01\x00"
    seed("stored_image", nv, paper=2)
    user = ESC + b"&\x03\x41\x41" + bytes([0x55] * 36) + ESC + b"%\x01AAA" + ESC + b"%\x00\n"
    seed("user_characters", user)
    seed("macro", GS + b":" + b"macro\n" + GS + b":" + GS + b"^\x01\x00\x00" + b"\x18" + ESC + b"p\x00\x19\xfa", piece=1)


def markup_seeds():
    # Front bytes: the settings (automatic enter, line breaks, UTF-8, logo,
    # text filter) and the metrics choice.
    def seed(name, text, options=0x07, metrics=0):
        write("markup_text", name, bytes([options, metrics]) + text.encode("utf-8"))

    seed("styles", "x<b>negrito</b> <c>cond</c><s>sub</s><e>larg</e><da>alto</da><xl>XL</xl><n>n</n>"
         "<ad>direita</ad><ce>centro</ce><l>fim</l>")
    seed("barcodes", "<upc-a>03600029145</upc-a><ean8>1234567</ean8><ean13>789123456789</ean13>"
         "<code39>AB-12</code39><code93>x</code93><codabar>A123B</codabar><code128>Ab1</code128>"
         "<i2of5>1234</i2of5><altbarras>40</altbarras><largbarras>3</largbarras>")
    seed("symbols", "<qrcode>https://exemplo</qrcode><pdf>PDF417 dados 123</pdf><ibmp>a.bmp</ibmp>", metrics=2)
    seed("actions", "<tb>tab</tb><dt></dt><hr></hr><ln></ln><tc>=</tc><sp>3</sp><sl>2</sl><cespl>60</cespl>"
         "<mg>5</mg><gui></gui>", options=0x03)
    seed("header", "antes<cabecalho>Loja <b>Exemplo</b></cabecalho>depois", options=0x0F)
    seed("refusals", "<sl>0</sl><ean13>12</ean13><i2of5>123</i2of5><tc>ab</tc><sl>1a</sl><B>x</B>"
         "<tb>x</gui><cabecalho>sem fim", options=0x15, metrics=3)
    seed("accents", "Ação <b>francês</b> ½", options=0x06, metrics=1)


def pdf417_seeds():
    # Front: options, error level, rows, columns (signed bytes), aspect ratio
    # and row height (floats), up-to-zero flag, raster scale and row height
    # (indexes into the target's tables: 0 is 2 and 3).
    def seed(name, text, options=0, level=0, rows=0, columns=0, aspect=0.5, height=3.0, upto=1, scale=0, rowh=0):
        head = struct.pack("<BbbbffBbb", options, level, rows, columns, aspect, height, upto, scale, rowh)
        write("pdf417_encoder", name, head + text)

    seed("text", b"PDF417 texto Misto 123 abc;,.")
    seed("numeric", b"12345678901234567890123456789")
    seed("bytes", bytes(range(128, 160)) + b"fim", options=0x10, level=5)
    seed("fixed_size", b"tamanho fixo", options=0x01, rows=10, columns=5)
    seed("columns_rows", b"colunas", options=0x06, rows=4, columns=3, upto=0)
    seed("inverted", b"inverso", options=0x80, aspect=2.0, height=1.0)
    seed("codewords", struct.pack("<H", 3) + struct.pack("<3H", 3, 100, 200), options=0x40)


def barcode_seeds():
    # Front: system (signed byte), then what the bar-code setters get:
    # module width, bar height (word), alignment, text position, wide ratio,
    # text style (double word), text font.
    def seed(name, system, data, module=2, height=80, align=1, text=2, wide=0, style=1, font=1):
        head = struct.pack("<bBHbbbib", system, module, height, align, text, wide, style, font)
        write("barcode_1d", name, head + data)

    seed("upca", 0, b"03600029145", text=3)
    seed("upce", 1, b"0123456")
    seed("ean13", 2, b"789100031550", module=3)
    seed("ean8", 3, b"1234567", align=4)
    seed("code39", 4, b"Ab-1 %$", wide=1, text=1)
    seed("itf", 5, b"12345", align=0)
    seed("codabar", 6, b"A40156B", style=0x1101, font=0)
    seed("code93", 7, b"Code 93\x01", align=2)
    seed("code128", 8, bytes([104, 33, 34, 99, 12, 34]), module=1, height=1023)


def regedit_seeds():
    write("regedit4_reader", "all_forms.reg",
          "REGEDIT4\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\r\n"
          "\"StringConex211\"=\"Zm9v\\\\bar \\\"x\\\"\"\r\n"
          "\"DBConnType\"=dword:00000002\r\n"
          "\"Bytes\"=hex:01,02,ff,\\\r\n  10,20\r\n"
          "\"Multi\"=hex(7):61,00,62,00,00,00\r\n"
          "@=\"default\"\r\n"
          "; comentario\r\n"
          "\"Gone\"=-\r\n\r\n"
          "[-HKEY_LOCAL_MACHINE\\Software\\Old]\r\n")
    write("regedit4_reader", "lf_only.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"1\"\n[HKEY_LOCAL_MACHINE\\A\\B]\n")


def ini_seeds():
    write("ini_settings", "mixed.ini",
          "; comentario\r\n[sistema]\r\nlog = 7\r\npasta_log=/tmp/\r\n[VX693]\r\nVELOCIDADE = 1200\r\n"
          "SALVAR_INI = sim\r\nPORTA = null\r\nCONJUNTO_CARACTERES = pc850\r\nLARGURA_BOBINA = 58\r\n"
          "TABULACAO =\r\n[]\r\n[BOBINA_56MM]\r\nFONTE_PADRAO = 10\r\n[IMPRESSORA_REDE_2]\r\nNOME = caixa 2\r\n"
          "ENDERECO_IP = 10.0.0.2\r\nPORTA = 9100\r\n")


if __name__ == "__main__":
    engine_seeds()
    markup_seeds()
    pdf417_seeds()
    barcode_seeds()
    regedit_seeds()
    ini_seeds()
