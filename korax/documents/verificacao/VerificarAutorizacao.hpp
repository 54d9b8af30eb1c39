// Whether the protocol an NFC-e carries authorises its use.
#pragma once

#include "korax/documents/model/DadosDocumentoFiscal.hpp"

namespace Palvo::DocumentoFiscal {

// The authority's status codes that authorise the use of a note: 100, and
// 150 (authorised out of time).
inline constexpr const char* kStatusAutorizado[] = {"100", "150"};

// A note read with its own protocol (infProt) is printed only when that
// protocol authorises it: a cStat of 100 or 150, and a chNFe that is the
// note's key (its Id without "NFe"). Otherwise std::runtime_error with a
// Latin-1 message naming the status and its text, or the two keys, ending
// in a line feed. A note without a protocol of its own (a contingency note,
// or one whose protocol the caller gives) passes.
void VerificarAutorizacao(const NFCe::DadosNotaFiscalEletronica& nota);

}  // namespace Palvo::DocumentoFiscal
