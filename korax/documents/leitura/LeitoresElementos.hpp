// The element readers shared by the CF-e and the NFC-e: the XML declaration,
// parties, addresses, items with their tax groups, totals, the tax
// authority's observations and the signature. Every reader takes the element (possibly the null node)
// and reads only what exists below it.
#pragma once

#include <array>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/model/DadosDocumentoFiscal.hpp"
#include "korax/documents/model/DadosItem.hpp"
#include "korax/documents/model/DadosVenda.hpp"
#include "korax/documents/model/ElementosDocumento.hpp"
#include "korax/documents/model/ImpostosItem.hpp"
#include "korax/documents/model/Participantes.hpp"
#include "korax/documents/model/Totais.hpp"
#include "korax/documents/xml/Node.hpp"

namespace Palvo::DocumentoFiscal::Leitura {

// "version" and "encoding" of the document's declaration (the processing
// instruction "xml" among its top-level nodes) into versao.
void LerDeclaracaoXML(const XML::_Node& documento, VersaoXML& versao);

// Resets the issuer, then reads it ("enderEmit" by LerEndereco).
void LerEmitente(const XML::_Node* emit, Emitente& emitente);
// Reads the consumer's names and numbers; resets nothing.
void LerDestinatario(const XML::_Node* dest, Destinatario& destinatario);
// Empties the address, then reads it.
void LerEndereco(const XML::_Node* elemento, Endereco& endereco);
// Fills the entries from the run of "obsFisco" siblings starting at obs
// (comments between them do not end it); a run longer than the table throws
// ConteudoNaoImpresso.
void LerObservacoesFisco(const XML::_Node* obs,
                         std::array<ObservacaoFisco, DadosDocumentoFiscalEletronico::MaximoObservacoesFisco>&
                             observacoes);
void LerAssinatura(const XML::_Node* assinatura, Assinatura& destino);

// Resets the item, then reads the "det" element.
void LerItem(const XML::_Node* det, DadosItem& item);
void LerICMS(const XML::_Node* grupo, GrupoICMS& icms);
// PIS or COFINS group; palavra is "PIS" or "COFINS".
void LerPISCOFINS(const XML::_Node* grupo, const char* palavra, GrupoPIS& destino);
// The "ISSQN" element of imposto.
void LerISSQN(const XML::_Node* imposto, GrupoISSQN& issqn);
void LerTotalICMS(const XML::_Node* total, TotalICMS& destino);
void LerTotalISSQN(const XML::_Node* total, TotalISSQN& destino);

// The items of the "det" elements from det on among its siblings, whatever
// lies between them: sets quantidadeItens and the value of each item as
// read ("prod/vProd", else its ValorProduto), and returns the net total of
// the items read. More than DadosVenda::MaximoItens throw
// ConteudoNaoImpresso.
[[nodiscard]] A2 LerItens(const XML::_Node* det, DadosVenda& venda,
            std::array<A2, DadosVenda::MaximoItens>& valoresItens);

// Appends the payment of the element no: its code from the child `codigo`,
// kept only when it lies in 1 to 5 or 10 to 99 (else 0), and its amount
// from the child `valor`. The payment past DadosVenda::MaximoPagamentos
// throws ConteudoNaoImpresso.
[[nodiscard]] Pagamento& LerPagamento(const XML::_Node* no, const char* codigo, const char* valor, DadosVenda& venda);

// Cuts "YYYYMMDD" and "HHMMSS" out of a text of the form
// YYYY-MM-DDThh:mm:ss...; false, with both left as they were, when the text
// has fewer than 19 characters.
[[nodiscard]] bool CortarDataHora(const std::string& dataHora, std::string& data, std::string& hora);

}  // namespace Palvo::DocumentoFiscal::Leitura
