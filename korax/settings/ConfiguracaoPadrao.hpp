#pragma once
// The built-in defaults of printer detection and folders, copied into the
// library context.

namespace PALVO_KORAX {

struct ConfiguracaoPadrao {
  int tipoModeloPadrao;                 // model type used when MODELO names none
  char pastaTrabalho[512];              // folder of "CONVERSOR.ini", default PASTA_LOG
  int opcoes;                           // bit 0: automatic detection of the model
  int tiposExcluidos;                   // bit t-1 keeps model type t out of detection
  char portaFixa[32];                   // port when automatic detection is off
  int fontePadrao80mm;                  // default FONTE_PADRAO of [BOBINA_80MM]
  int conjuntoCaracteresPadrao;         // default CONJUNTO_CARACTERES (256, UTF8)
};

inline constexpr ConfiguracaoPadrao kConfiguracaoPadrao{
    .tipoModeloPadrao = 2,
    .pastaTrabalho = "./",
    .opcoes = 1,
    .tiposExcluidos = 8,  // type 4
    .portaFixa = "",
    .fontePadrao80mm = 9,
    .conjuntoCaracteresPadrao = 256,
};

inline constexpr int kOpcaoDeteccaoAutomatica = 0x1;

}  // namespace PALVO_KORAX
