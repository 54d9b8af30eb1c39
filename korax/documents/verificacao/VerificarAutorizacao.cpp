/*
 * Refuses an NFC-e whose own protocol does not authorise it. The status must be one of
 * kStatusAutorizado, and chNFe must equal the note's Id without its first three characters. A note
 * without a protocol of its own returns at once.
 */
#include "korax/documents/verificacao/VerificarAutorizacao.hpp"

#include <stdexcept>
#include <string>

namespace Palvo::DocumentoFiscal {

namespace {
constexpr std::size_t kTamanhoPrefixo = 3;  // "NFe"
}  // namespace

void VerificarAutorizacao(const NFCe::DadosNotaFiscalEletronica& nota) {
    const ProtocoloAutorizacao& p = nota.protocolo;
    if (!p.doDocumento) return;
    bool autorizado = false;
    // Compares the text of cStat with each listed code; a match on any one of them authorises the
    // note.
    for (const char* status : kStatusAutorizado) autorizado = autorizado || p.cStat == status;
    // The message shows "ausente" for an empty cStat, and it adds xMotivo in parentheses only when
    // xMotivo is present.
    if (!autorizado)
        throw std::runtime_error("O protocolo do documento n\xE3o autoriza o seu uso: cStat " +
                                 (p.cStat.empty() ? std::string("ausente") : p.cStat) +
                                 (p.xMotivo.empty() ? std::string() : " (" + p.xMotivo + ")") + ".\n");
    // An Id of three characters or fewer yields an empty key.
    const std::string chave = nota.Id.size() > kTamanhoPrefixo ? nota.Id.substr(kTamanhoPrefixo) : std::string();
    if (p.chNFe != chave)
        throw std::runtime_error("O protocolo de autoriza\xE7\xE3o \xE9 da chave " +
                                 (p.chNFe.empty() ? std::string("(ausente)") : p.chNFe) +
                                 ", n\xE3o da chave do documento " + chave + ".\n");
}

}  // namespace Palvo::DocumentoFiscal
