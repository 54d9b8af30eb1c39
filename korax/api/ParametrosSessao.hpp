// The settings the session reads, at their built-in defaults.
//
// Stand-in for the parameter set of "CONVERSOR.ini": the library context
// reads and writes settings only through these fields and through
// ContextoBiblioteca::CarregarConfiguracao / SalvarConfiguracao, so the real
// parameter set and its file replace this record without touching the
// exported functions' logic.
#pragma once

#include <array>
#include <string>

#include "korax/api/DispositivoRede.hpp"

namespace PALVO_KORAX {

struct ParametrosSessao {
    int log = 0;                              // LOG, 0 to 3
    std::string pastaLog = "./";              // PASTA_LOG
    std::string metodoComunicacao = "SERIAL"; // METODO_DE_COMUNICACAO, as its word
    int tamanhoQRCode = 3;                    // TAMANHO_QRCODE
    bool codePageAutomatico = true;           // CODEPAGE_AUTOMATICO
    bool enterAutomatico = true;              // ENTERAUTOMATICO
    std::string tabulacao;                    // TABULACAO
    // [IMPRESSORA_REDE_1] to [IMPRESSORA_REDE_8].
    std::array<DispositivoRede, 8> impressorasRede{
        DispositivoRede{"", "", "6001", ""}, DispositivoRede{"", "", "6001", ""},
        DispositivoRede{"", "", "6001", ""}, DispositivoRede{"", "", "6001", ""},
        DispositivoRede{"", "", "6001", ""}, DispositivoRede{"", "", "6001", ""},
        DispositivoRede{"", "", "6001", ""}, DispositivoRede{"", "", "6001", ""},
    };
};

}  // namespace PALVO_KORAX
