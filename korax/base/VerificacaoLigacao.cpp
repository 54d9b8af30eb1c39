/*
 * Defines the single process-wide storage for the link-check switch that the header declares.
 */
#include "korax/base/VerificacaoLigacao.hpp"

// Starts at 0, so the link is checked until something sets the switch.
std::atomic<std::uint8_t> IgnorarVerificacaoLigacao{0};
