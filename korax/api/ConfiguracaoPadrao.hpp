// The built-in defaults of printer detection and of the folders, copied into
// the library context.
#pragma once

namespace PALVO_KORAX {

struct ConfiguracaoPadrao {
    int tipoModeloPadrao;          // model type used when MODELO names none
    char pastaTrabalho[512];       // folder of "CONVERSOR.ini", default of PASTA_LOG
    int opcoes;                    // bit 0: automatic detection of the printer model
    int tiposExcluidos;            // bit t-1 keeps model type t out of detection
    char portaFixa[32];            // port used when automatic detection is off
    int fontePadrao80mm;           // default of FONTE_PADRAO in [BOBINA_80MM]
    int conjuntoCaracteresPadrao;  // default of CONJUNTO_CARACTERES (256: UTF8)
};

inline constexpr int OpcaoDeteccaoAutomatica = 0x1;

inline constexpr ConfiguracaoPadrao ConfiguracaoPadraoBiblioteca{
    2, "./", OpcaoDeteccaoAutomatica, 8, "", 9, 256,
};

}  // namespace PALVO_KORAX
