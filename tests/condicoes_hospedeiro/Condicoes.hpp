// What the host-condition table and its host program share: the
// descriptors by which they talk, the rows' names, the texts the hosts
// print, the settings the concurrent hosts save, the host's locale and the
// report the jov hosts write.
#pragma once

#include <locale>
#include <string>

#include "tests/support/locale_pt_br/LocalePtBr.hpp"

namespace condicoes {

// The host reads the test's word on this descriptor and tells the test on
// the other.
constexpr int kPalavra = 3;
constexpr int kRelato = 4;

// The rows, the host program's third argument.
constexpr const char* kImpressao = "impressao";              // prints (korax) or exports twice (jov), then exits
constexpr const char* kForkSai = "fork-sai";                 // forks after a call; the child exits at once
constexpr const char* kForkImprime = "fork-imprime";         // forks after a call; the child calls every export
constexpr const char* kForkDuranteImpressao = "fork-durante-impressao";  // forks while a thread prints
constexpr const char* kPastaTrocada = "pasta-trocada";       // changes folder between calls
constexpr const char* kLocale = "locale";                    // sets a locale with grouping, then loads
constexpr const char* kLigacoes = "ligacoes";                // the session's own files are links
constexpr const char* kConcorrencia = "concorrencia";        // saves and reads the settings many times
// First argument after the row: the host gives up root before it loads.
constexpr const char* kSemPrivilegios = "--sem-privilegios";
// First argument of the locale row: the host keeps the classic locale,
// the reference the row compares with.
constexpr const char* kClassico = "--classico";

// A child that has not ended this long after its parent began to wait
// hangs (the faults this table holds made it wait for good).
constexpr int kEsperaFilhoMs = 20000;


// The C++ global locale the host sets: digits grouped by three with ".",
// a decimal comma, as a Brazilian host's own formatting would have it.
class AgrupamentoBrasileiro : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// A receipt of a few lines and a cut; `n` marks it.
inline std::string Recibo(int n)
{
    std::string texto;
    for (int i = 0; i < 4; ++i)
        texto += "Recibo " + std::to_string(n) + " linha " + std::to_string(i) + "\n";
    return texto + "<gui></gui>";
}

// 300 lines and a cut: a receipt a slow printer takes a while.
inline std::string ReciboLongo()
{
    std::string texto;
    for (int i = 0; i < 300; ++i)
        texto += "Linha " + std::to_string(i) + " de um recibo longo\n";
    return texto + "<gui></gui>";
}

// The marker the PDF417 symbol carries, with the bytes of a drawer pulse
// (ESC p '0' 25 250): the segments the encoder writes to standard output
// hold them, and no printer stream or file may.
inline std::string MarcaPdf417() { return "MARCA-PDF417-\x1Bp0\x19\xFA"; }

inline std::string TextoComPdf417()
{
    return "Antes do simbolo\n<pdf>" + MarcaPdf417() + "</pdf>\nDepois do simbolo\n<gui></gui>";
}

// A text of 1501 bytes, whose length a log's hex dump writes.
inline std::string TextoLongo()
{
    std::string texto = "Texto longo\n";
    while (texto.size() < 1501 - 11)
        texto += "0123456789\n"[texto.size() % 11];
    texto.resize(1501 - 11, 'x');
    return texto + "<gui></gui>";
}

// The TABULACAO host `quem` (a digit) saves at its i-th save: its digit, a
// comma, the save's number and a run of its digit, of lengths that change
// from save to save by up to a few hundred kilobytes, so that a file
// rewritten in place grows and shrinks, and a read that a write crossed,
// or a file two writes made, holds digits of two hosts or a length no save
// wrote.
inline std::string Tabulacao(char quem, int i)
{
    static constexpr std::size_t kSequencia[] = {0, 70000, 9000, 140000, 30000};
    return std::string(1, quem) + "," + std::to_string(i + 1) +
           std::string(kSequencia[static_cast<std::size_t>(i) % 5], quem);
}

// A TABULACAO one of the hosts saved whole at one of its `saves` saves.
inline bool TabulacaoValida(const std::string& t, int saves)
{
    if (t.size() < 3 || t[0] < '1' || t[0] > '9')
        return false;
    for (int i = 0; i < saves; ++i)
        if (t == Tabulacao(t[0], i))
            return true;
    return false;
}

// The report the jov hosts write: the external requisitions of the test
// shop (tests/fixtures/jov/relatorios/requisicao_externa_0001.txt).
constexpr const char* kFilial = "0001";
constexpr const char* kDataInicial = "15/01/2026";
constexpr const char* kDataFinal = "16/01/2026";
constexpr const char* kNomePaf = "Kalvori Pdv A\xE7\xE3o";
constexpr const char* kVersaoPaf = "2.1.07";

}  // namespace condicoes
