// What the session-end test and its child hosts share: the roles a child
// plays, the receipt they print, the records they log, and the descriptors
// by which the test steps a child.
#pragma once

#include <string>

namespace host_encerramento {

// The child reads the test's word on this descriptor and tells the test on
// the other.
constexpr int kDoTeste = 3;
constexpr int kParaTeste = 4;

// The roles, the child program's first argument.
constexpr const char* kImprimeRecibo = "imprime-recibo";        // exits 0 when the print returned 1
constexpr const char* kReciboPerdido = "recibo-perdido";        // prints and exits 0 whatever the print returned
constexpr const char* kSaiDuranteRecibo = "sai-durante-recibo";  // exits on the word while a thread prints
constexpr const char* kRegistrosA = "registros-a";  // records A-0..39, tells, waits for the word, A-40..99, unloads
constexpr const char* kRegistrosB = "registros-b";  // loads (the log is cut back), tells, records B-0..99, unloads

// 300 lines and a cut, as a receipt that a slow printer takes a while.
inline std::string Recibo()
{
    std::string texto;
    for (int i = 0; i < 300; ++i)
        texto += "Linha " + std::to_string(i) + " de um recibo longo\n";
    return texto + "<gui></gui>";
}

// The parameter of record i of a host, long enough that 100 of them pass
// the log's cut-back bound.
inline std::string Registro(const char* quem, int i)
{
    return std::string(quem) + "-" + std::to_string(i) + "-" + std::string(200, 'p');
}

}  // namespace host_encerramento
