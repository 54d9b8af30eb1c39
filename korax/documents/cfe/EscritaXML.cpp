/*
 * Builds the pieces of the XML sent to a SAT device: element helpers, the XML declaration, and the
 * ICMS and PIS/COFINS groups chosen by CST. Filho returns the node it appends so that callers can
 * nest groups beneath it, while Acrescentar and FilhoSePreenchido only add leaves. The
 * declaration's version and encoding are checked and replaced by 1.0 and utf-8 when they do not
 * fit.
 */
#include "korax/documents/cfe/EscritaXML.hpp"

#include <memory>

#include "korax/base/Texto.hpp"

namespace Palvo::CFe::Escrita {

using DocumentoFiscal::GrupoICMS;
using DocumentoFiscal::GrupoPIS;

XML::_Node* Filho(XML::_Node& pai, std::string nome, std::string texto) {
    auto elemento = std::make_unique<XML::Element>(std::move(nome), std::move(texto));
    // The raw pointer is taken before the move, because elemento is empty after it. The pointer
    // stays usable while pai owns the element.
    XML::_Node* no = elemento.get();
    pai.Append(std::move(elemento));
    return no;
}

void Acrescentar(XML::_Node& pai, std::string nome, std::string texto) {
    pai.Append(std::make_unique<XML::Element>(std::move(nome), std::move(texto)));
}

void Acrescentar(XML::_Node& pai, std::string nome, int valor) {
    Acrescentar(pai, std::move(nome), std::to_string(valor));
}

void FilhoSePreenchido(XML::_Node& pai, std::string nome, const std::string& texto) {
    if (!texto.empty()) Acrescentar(pai, std::move(nome), texto);
}

// Zero means no character; without this check a one-character string holding NUL would be written
// into the XML.
std::string TextoCaractere(int c) {
    return c == 0 ? std::string() : std::string(1, static_cast<char>(c));
}

namespace {

// A version XML knows: "1." and digits.
[[nodiscard]] bool VersaoXMLValida(const std::string& versao) {
    // size() > 2 rejects a bare "1.". For example, "1.0" and "1.10" pass, while "1.x" and "2.0"
    // fail.
    return versao.size() > 2 && versao.compare(0, 2, "1.") == 0 &&
           versao.find_first_not_of("0123456789", 2) == std::string::npos;
}

// The comparison is made after upper-casing, so "utf-8" and "Utf-8" pass but "UTF8" does not.
[[nodiscard]] bool NomeiaUtf8(const std::string& codificacao) { return Misc::Maiusculas(codificacao) == "UTF-8"; }

}  // namespace

void Declaracao(XML::Document& documento, const DocumentoFiscal::VersaoXML& versao) {
    // version is created first and encoding is appended to it, which keeps the order version,
    // encoding.
    auto atributos =
        std::make_unique<XML::Attribute>("version", VersaoXMLValida(versao.version) ? versao.version : "1.0");
    atributos->Append(
        std::make_unique<XML::Attribute>("encoding", NomeiaUtf8(versao.encoding) ? versao.encoding : "utf-8"));
    documento.Append(std::make_unique<XML::ProcessingInstruction>("xml", std::move(atributos)));
}

void EscreverICMS(XML::_Node& imposto, const GrupoICMS& icms) {
    const char* nome = nullptr;
    bool simples = false;
    bool aliquota = false;
    // Only the listed CSTs get a group; any other CST writes no ICMS element at all. For example,
    // CST 20 gives ICMS00 with pICMS, and CST 500 gives ICMSSN102 with the code written as CSOSN.
    switch (icms.CST) {
        case 0: case 20: case 90: nome = "ICMS00"; aliquota = true; break;
        case 40: case 41: case 50: case 60: nome = "ICMS40"; break;
        case 102: case 300: case 400: case 500: nome = "ICMSSN102"; simples = true; break;
        case 900: nome = "ICMSSN900"; simples = true; aliquota = true; break;
        default: return;
    }
    XML::_Node* grupo = Filho(*Filho(imposto, "ICMS"), nome);
    // An Orig of 0 is written as an empty Orig element.
    Acrescentar(*grupo, "Orig", TextoCaractere(icms.Orig));
    Acrescentar(*grupo, simples ? "CSOSN" : "CST", icms.CST);
    if (aliquota) Acrescentar(*grupo, "pICMS", icms.pICMS);
}

namespace {

void BaseOuQuantidade(XML::_Node& grupo, const std::string& w, const GrupoPIS& g) {
    // If either the base or the rate is above zero, the group is written by value. When both are
    // zero it is written by quantity, so a group with all four values zero gets qBCProd and
    // vAliqProd.
    if (g.vBC.valor > 0 || g.aliquota.valor > 0) {
        Acrescentar(grupo, "vBC", g.vBC);
        Acrescentar(grupo, "p" + w, g.aliquota);
    } else {
        Acrescentar(grupo, "qBCProd", g.qBCProd);
        Acrescentar(grupo, "vAliqProd", g.vAliqProd);
    }
}

}  // namespace

void EscreverPISCOFINS(XML::_Node& imposto, const char* palavra, const GrupoPIS& g) {
    const std::string w = palavra;
    // CST -2 marks an ST group. It is written as PISST or COFINSST only if the plain group of the
    // same word is already under imposto, and it carries no CST element.
    if (g.CST == -2) {
        if (imposto.Child(w)->IsNull()) return;
        BaseOuQuantidade(*Filho(imposto, w + "ST"), w, g);
        return;
    }
    const char* sufixo = nullptr;
    switch (g.CST) {
        case 1: case 2: case 5: sufixo = "Aliq"; break;
        case 3: sufixo = "Qtde"; break;
        case 4: case 6: case 7: case 8: case 9: sufixo = "NT"; break;
        case 49: sufixo = "SN"; break;
        case 99: sufixo = "Outr"; break;
        default: return;
    }
    // The group is named by the word and suffix. For example, PIS with CST 3 gives PIS/PISQtde.
    XML::_Node* grupo = Filho(*Filho(imposto, w), w + sufixo);
    Acrescentar(*grupo, "CST", g.CST);
    switch (g.CST) {
        case 1: case 2: case 5:
            Acrescentar(*grupo, "vBC", g.vBC);
            Acrescentar(*grupo, "p" + w, g.aliquota);
            break;
        case 3:
            Acrescentar(*grupo, "qBCProd", g.qBCProd);
            Acrescentar(*grupo, "vAliqProd", g.vAliqProd);
            break;
        // Outr chooses between base and quantity the same way ST groups do. NT and SN groups carry
        // only the CST.
        case 99: BaseOuQuantidade(*grupo, w, g); break;
        default: break;
    }
}

}  // namespace Palvo::CFe::Escrita
