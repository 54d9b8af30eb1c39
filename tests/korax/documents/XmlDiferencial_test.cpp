// The parser and the fiscal readers against an independent XML parser:
// python3's xml.etree.ElementTree reads the same documents
// (tests/fixtures/documents/leitura_etree.py) and prints their trees and the
// fields the readers take, by the readers' rules; ours must print the same.
// The documents are the syntax real emitters write that a narrower reading
// got wrong (each the smallest that shows it), and the committed fixtures
// rewritten in those forms one by one and all at once. Every one is
// well-formed, so our parse must also read each to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "korax/base/CodificacaoTexto.hpp"
#include "korax/documents/cfe/CupomFiscalEletronico.hpp"
#include "korax/documents/nfce/NotaFiscalEletronicaSaida.hpp"
#include "tests/fixtures/documents/Documentos.hpp"
#include "tests/korax/documents/Comando.hpp"
#include "tests/korax/documents/XmlDump.hpp"

namespace XmlDiferencial_test {

namespace fs = std::filesystem;
using Palvo::DocumentoFiscal::DadosDocumentoFiscalEletronico;
using Palvo::DocumentoFiscal::DadosItem;
using Palvo::DocumentoFiscal::DadosVendaDocumentoFiscalEletronico;
using xml_test::Escape;

// ---- our side, in the script's form ---------------------------------------

bool Declaracao(const std::string& nome) { return nome == "xmlns" || nome.rfind("xmlns:", 0) == 0; }

// Prints one element and everything below it in the same line form the script prints, two blanks
// per level. It differs from the XmlDump form in four ways: names are local, namespace
// declarations are left out, an element's text is printed even when it has children, and no CDATA
// mark is shown.
void Arvore(std::string& out, const XML::_Node& no, int nivel) {
    const std::string recuo(static_cast<std::size_t>(nivel) * 2, ' ');
    if (no.Type() == XML::_Node::CommentKind) {
        // A comment's text is printed as read, with its blanks at the ends kept.
        out += recuo + "C " + Escape(static_cast<const XML::Comment&>(no).Text()) + "\n";
        return;
    }
    if (no.Type() == XML::_Node::ProcessingInstructionKind) {
        // An instruction is shown by its name only; its content is not printed.
        out += recuo + "P " + Escape(no.Name()) + "\n";
        return;
    }
    // Only the local name is printed, so "nfe:det" and "det" both give "E det" and the prefixed
    // forms compare equal to the plain ones.
    out += recuo + "E " + std::string(XML::LocalName(no.Name())) + "\n";
    // The attributes that declare a namespace ("xmlns" or "xmlns:...") are skipped, because the
    // other parser does not report them as attributes.
    for (const XML::_Node* a = no.FirstAttribute(); !a->IsNull(); a = a->Next())
        if (!Declaracao(a->Name()))
            out += recuo + "  @ " + std::string(XML::LocalName(a->Name())) + "=" + Escape(a->Value()) + "\n";
    // The text line comes before the children, so an element with mixed content prints its "T"
    // line and then its child lines.
    if (!no.Value().empty()) out += recuo + "  T " + Escape(no.Value()) + "\n";
    for (const XML::_Node* c = no.FirstChild(); !c->IsNull(); c = c->Next()) Arvore(out, *c, nivel + 1);
}

// Collects "name=value" lines, one per field a reader filled, in the order they are given. The
// whole string is compared as text, so that order must match the script's order.
class Campos {
public:
    template <class V>
    void operator()(const std::string& nome, const V& valor) {
        std::ostringstream texto;
        // A char is printed as a character. Other arithmetic types go through unary plus, which
        // promotes them to int or wider, so a one-byte integer prints as a number. A type with
        // Texto() is printed through it, and anything else through its stream operator.
        if constexpr (std::is_same_v<V, char>)
            texto << valor;
        else if constexpr (std::is_arithmetic_v<V>)
            texto << +valor;
        else if constexpr (requires { valor.Texto(); })
            texto << valor.Texto();
        else
            texto << valor;
        // The value is escaped like the tree lines, so control bytes such as a CR inside a field
        // show as "\x0D".
        out += nome + "=" + Escape(texto.str()) + "\n";
    }
    std::string out;
};

// The issuer and recipient fields, which both document types keep under the same members.
template <class Documento>
void Partes(Campos& c, const Documento& d) {
    c("emit.CNPJ", d.emit.CNPJ);
    c("emit.xNome", d.emit.xNome);
    c("emit.xFant", d.emit.xFant);
    c("emit.IE", d.emit.IE);
    c("emit.cRegTrib", d.emit.cRegTrib);
    const auto& e = d.emit.enderEmit;
    c("emit.xLgr", e.xLgr);
    c("emit.nro", e.nro);
    c("emit.xBairro", e.xBairro);
    c("emit.xMun", e.xMun);
    c("emit.CEP", e.CEP);
    c("dest.CPF", d.dest.CPF);
    c("dest.CNPJ", d.dest.CNPJ);
    c("dest.xNome", d.dest.xNome);
}

// Lists the observations that have a field name or a text. Entries with both empty are skipped.
void Observacoes(Campos& c, const DadosDocumentoFiscalEletronico& d) {
    for (std::size_t i = 0; i < d.obsFisco.size(); ++i) {
        const auto& o = d.obsFisco[i];
        if (o.xCampo.empty() && o.xTexto.empty()) continue;
        // The index is the entry's position, not a running count. For example, if obsFisco[0] is
        // empty and obsFisco[1] is filled, the lines read "obsFisco1.xCampo" with no "obsFisco0"
        // lines before them.
        c("obsFisco" + std::to_string(i) + ".xCampo", o.xCampo);
        c("obsFisco" + std::to_string(i) + ".xTexto", o.xTexto);
    }
}

template <class Documento>
void Itens(Campos& c, const Documento& d) {
    // The count is printed before the items, so a reader that finds a different number of det
    // elements differs on this line first.
    c("itens", d.quantidadeItens);
    for (int i = 0; i < d.quantidadeItens; ++i) {
        const DadosItem& item = d.itens.Consultar(i);
        const std::string p = "item" + std::to_string(i) + ".";
        c(p + "nItem", item.nItem);
        c(p + "cProd", item.cProd);
        c(p + "xProd", item.xProd);
        c(p + "uCom", item.uCom);
        c(p + "qCom", item.qCom);
        c(p + "vUnCom", item.vUnCom);
        c(p + "indRegra", item.indRegra);
        c(p + "vDesc", item.vDesc);
        c(p + "vOutro", item.vOutro);
        c(p + "vRatAcr", item.vRatAcr);
        c(p + "vRatDesc", item.vRatDesc);
        // valoresItens is read at the same index as the item, cast because the loop counter is an
        // int.
        c(p + "valor", d.valoresItens[static_cast<std::size_t>(i)]);
        c(p + "ICMS.CST", item.impostos.ICMS.CST);
        c(p + "vItem12741", item.impostos.vItem12741);
        c(p + "infAdProd", item.infAdProd);
    }
    c("vCFe", d.vCFe);
}

void Pagamentos(Campos& c, const DadosVendaDocumentoFiscalEletronico& v) {
    for (std::size_t i = 0; i < v.pagamentos.size(); ++i) {
        const auto& p = v.pagamentos[i];
        // A slot whose method, amount and card issuer code are all zero counts as unused and is
        // not printed. Numbering keeps the slot's position, as with the observations.
        if (p.cMP == 0 && p.vMP.EhZero() && p.cAdmC == 0) continue;
        c("pag" + std::to_string(i) + ".cMP", p.cMP);
        c("pag" + std::to_string(i) + ".vMP", p.vMP);
        c("pag" + std::to_string(i) + ".cAdmC", p.cAdmC);
    }
}

// Reads the text with the coupon reader and prints its fields. EXPECT_TRUE only records a failed
// load, so the fields it did read are still printed and compared.
std::string CamposCFe(const std::string& texto) {
    Palvo::CFe::CupomFiscalEletronico d;
    EXPECT_TRUE(d.CarregarTexto(texto));
    Campos c;
    c("Id", d.Id);
    c("versaoDadosEnt", d.versaoDadosEnt);
    c("cUF", d.cUF);
    c("cNF", d.cNF);
    c("nCFe", d.nCFe);
    c("dEmi", d.dEmi);
    c("hEmi", d.hEmi);
    c("CNPJ", d.CNPJ);
    c("signAC", d.signAC);
    c("numeroCaixa", d.numeroCaixa);
    Partes(c, d);
    c("infCpl", d.infCpl);
    Observacoes(c, d);
    c("DigestValue", d.assinatura.DigestValue);
    c("URI", d.assinatura.URI);
    Itens(c, d);
    c("vDescSubtot", d.vDescSubtot);
    c("vAcresSubtot", d.vAcresSubtot);
    Pagamentos(c, d);
    c("vTroco", d.vTroco);
    return c.out;
}

// Same as CamposCFe for the invoice reader, with the fields it has and the coupon lacks: series,
// protocol, QR code and whether payment detail groups were found.
std::string CamposNFCe(const std::string& texto) {
    Palvo::NFCe::NotaFiscalEletronicaSaida d;
    EXPECT_TRUE(d.CarregarTexto(texto));
    Campos c;
    c("Id", d.Id);
    c("cUF", d.cUF);
    c("cNF", d.cNF);
    c("nCFe", d.nCFe);
    c("serie", d.serie);
    c("dhEmi", d.dhEmi);
    Partes(c, d);
    c("infCpl", d.infCpl);
    Observacoes(c, d);
    c("qrCode", d.suplemento.qrCode);
    c("DigestValue", d.assinatura.DigestValue);
    c("nProt", d.protocolo.nProt);
    Itens(c, d);
    Pagamentos(c, d);
    c("vTroco", d.vTroco);
    // The flag is printed as 1 or 0.
    c("possuiDetPag", d.possuiDetPag ? 1 : 0);
    return c.out;
}

// Prints our tree and then the fields a reader takes, in the form the script prints for the same
// file. The text is loaded with the UTF-8 to Latin-1 conversion the readers apply.
std::string Nosso(const std::string& texto) {
    XML::Document doc;
    EXPECT_TRUE(doc.LoadText(texto, Misc::Utf8ParaLatin1)) << "a well-formed document read to its end";
    const XML::_Node* raiz = doc.FirstChild();
    while (!raiz->IsNull() && raiz->Type() != XML::_Node::ElementKind) raiz = raiz->Next();
    if (raiz->IsNull()) return "(no root)\n";
    std::string out;
    Arvore(out, *raiz, 0);
    out += "-- campos\n";
    const std::string_view nome = XML::LocalName(raiz->Name());
    try {
        // The reader is chosen by the root's local name, so a prefixed "nfe:nfeProc" also goes to
        // the invoice reader. Any other root goes to the coupon reader.
        out += nome == "nfeProc" || nome == "NFe" || nome == "NFeCanc" ? CamposNFCe(texto) : CamposCFe(texto);
    } catch (const Palvo::DocumentoFiscal::ValorInvalido& e) {
        // The reader's refusal in place of the fields.
        out += "!! " + std::string(e.what());
    }
    return out;
}

// ---- the documents ----------------------------------------------------------

using documentos_teste::Letra;
using documentos_teste::TrocarTodos;

// Rewrites the start tags ("<" and a letter) of a text: each one's name,
// then what follows it up to its '>', through the given rewriting.
template <class F>
std::string NasMarcasDeInicio(const std::string& t, F reescrever) {
    // Only "<" followed by a letter opens a start tag, so end tags, comments, instructions, CDATA
    // sections and the DOCTYPE are copied as they are.
    std::string out;
    for (std::size_t i = 0; i < t.size();) {
        if (t[i] != '<' || i + 1 >= t.size() || !Letra(t[i + 1])) {
            out += t[i++];
            continue;
        }
        const std::size_t fim = t.find('>', i);
        // The name ends at the first blank, '/' or '>'. The rest up to '>' is rewritten and the
        // '>' is added back. For example, `<det nItem="1"/>` gives the name "<det" and the rest `
        // nItem="1"/`.
        const std::size_t nome = t.find_first_of(" \t\r\n/>", i);
        out += t.substr(i, nome - i) + reescrever(t.substr(nome, fim - nome)) + ">";
        i = fim + 1;
    }
    return out;
}

// Every attribute value in single quotes.
std::string AspasSimples(const std::string& t) {
    // Applied only to start tags, so a double quote in text content is untouched. For example,
    // `<det nItem="1">` becomes `<det nItem='1'>`.
    return NasMarcasDeInicio(t, [](std::string resto) { return TrocarTodos(std::move(resto), "\"", "'"); });
}

// Line breaks and tabs after element names, around '=' and before the end
// of start and end tags.
std::string BrancosNasMarcas(const std::string& t) {
    const std::string inicio = NasMarcasDeInicio(t, [](std::string resto) {
        // Only the first blank after the name becomes a line break, a tab and two blanks. Every
        // '=' in the rest, values included, becomes " =" plus a tab. A rest ending in a quote then
        // gets CR LF before '>'. For example, ` Id="a"` becomes `\n\t  Id =\t"a"\r\n`. A
        // self-closing rest ends in '/' and gets no CR LF.
        if (!resto.empty() && resto[0] == ' ') resto.replace(0, 1, "\n\t  ");
        resto = TrocarTodos(std::move(resto), "=", " =\t");
        if (!resto.empty() && (resto.back() == '"' || resto.back() == '\'')) resto += "\r\n";
        return resto;
    });
    std::string out;
    for (std::size_t i = 0; i < inicio.size(); ++i) {
        out += inicio[i];
        // For an end tag, "/name" and " \n" are written after the '<'. The index then jumps to
        // just before the '>' so the next pass copies it. For example, `</det>` becomes `</det
        // \n>`.
        if (inicio.compare(i, 2, "</") == 0 && i + 2 < inicio.size() && Letra(inicio[i + 2])) {
            const std::size_t fim = inicio.find('>', i);
            out += inicio.substr(i + 1, fim - i - 1) + " \n";
            i = fim - 1;
        }
    }
    return out;
}

// A comment or an instruction between siblings and as the first child of
// every element that holds others.
std::string ComentariosEntreIrmaos(const std::string& t) {
    std::string out;
    int n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        out += t[i];
        // A piece is inserted wherever a '>' is followed by a line break. The pieces alternate,
        // first a comment and then an instruction. A '>' preceded by '?' ends an instruction such
        // as the declaration, and nothing is added after it.
        if (t[i] == '>' && i + 1 < t.size() && t[i + 1] == '\n' && t[i - 1] != '?')
            out += ++n % 2 ? "<!-- entre -->" : "<?marca entre?>";
    }
    return out;
}

// The text of each element of these names, "<name>text</name>", through
// the given rewriting.
template <class F>
std::string NosTextos(const std::string& t, std::initializer_list<const char*> nomes, F reescrever) {
    std::string out = t;
    for (const char* nome : nomes) {
        const std::string abre = std::string("<") + nome + ">", fecha = std::string("</") + nome + ">";
        // "<name>" is matched exactly, so tags with attributes or a prefix are not found. The next
        // search starts one past the match in the string as already rewritten.
        for (std::size_t p = out.find(abre); p != std::string::npos; p = out.find(abre, p + 1)) {
            const std::size_t corpo = p + abre.size();
            const std::size_t fim = out.find('<', corpo);
            // The text up to the next '<' must be followed right away by the end tag. An element
            // with children, or a text already in CDATA, has its '<' at the body's start and is
            // left alone.
            if (fim == std::string::npos || out.compare(fim, fecha.size(), fecha) != 0) continue;
            out.replace(corpo, fim - corpo, reescrever(out.substr(corpo, fim - corpo)));
        }
    }
    return out;
}

// Names and free texts in two CDATA sections each, split at an ASCII blank.
std::string EmCDATA(const std::string& t) {
    return NosTextos(t, {"xNome", "xProd", "xLgr", "xMun", "infCpl", "xTexto"}, [](const std::string& texto) {
        // The escapes are undone with &amp; last, so "&amp;lt;" becomes "&lt;" rather than "<".
        const std::string corpo = TrocarTodos(TrocarTodos(TrocarTodos(texto, "&lt;", "<"), "&gt;", ">"), "&amp;", "&");
        // Without a blank the cut falls at the end, giving an empty second section. For example,
        // "Loja Um" becomes "<![CDATA[Loja]]><![CDATA[ Um]]>".
        const std::size_t corte = std::min(corpo.find(' '), corpo.size());
        return "<![CDATA[" + corpo.substr(0, corte) + "]]><![CDATA[" + corpo.substr(corte) + "]]>";
    });
}

// Blanks, tabs and line breaks around every number.
std::string BrancosNosNumeros(const std::string& t) {
    // For example, "1.50" becomes " \n\t1.50\r\n ". The readers must trim these blanks for the
    // fields to match.
    return NosTextos(t, {"qCom", "vUnCom", "vProd", "vDesc", "vOutro", "vCFe", "vNF", "vPag", "vMP", "vTroco", "cMP",
                         "tPag", "cUF", "vItem12741"},
                     [](const std::string& texto) { return " \n\t" + texto + "\r\n "; });
}

// A document type declaration with an internal subset after the
// declaration.
std::string ComDOCTYPE(const std::string& t) {
    // The internal subset holds a comment whose text contains ']' and '>', which must not be read
    // as the subset's end.
    return documentos_teste::Trocar(
        t, "?>", "?>\n<!DOCTYPE raiz SYSTEM \"raiz.dtd\" [\n  <!ELEMENT raiz ANY>\n  <!-- ] > -->\n]>");
}

// Every LF becomes CR LF, including a LF that follows a CR already. In "all at once" the "\r\n"
// written by BrancosNasMarcas becomes "\r\r\n".
std::string FimDeLinhaCRLF(const std::string& t) { return TrocarTodos(t, "\n", "\r\n"); }

// Letters as character references, a digit of the key too.
std::string Referencias(const std::string& t) {
    // Two UTF-8 byte pairs become a decimal and a hexadecimal character reference.
    std::string out = TrocarTodos(TrocarTodos(t, "\xC3\xA3", "&#227;"), "\xC3\xA9", "&#xE9;");
    for (const char* chave : {"Id=\"CFe3", "Id=\"NFe3"})
        out = TrocarTodos(out, chave, std::string(chave, 7) + "&#51;");
    return out;
}

// A document to compare. Its name labels failures, and its text is written to its own file for the
// script.
struct Caso {
    std::string nome;
    std::string texto;
};

// 13 written cases, then each of the five fixtures as is and in each of the ten forms: 13 + 5 × 11
// = 68 cases.
std::vector<Caso> Documentos() {
    using documentos_teste::Texto;
    std::vector<Caso> casos = {
        {"CDATA name, converted like any text",
         "<CFe><infCFe><dest><xNome><![CDATA[Gon\xC3\xA7" "alves & Filhos]]></xNome></dest></infCFe></CFe>"},
        {"attributes in single quotes, blanks around '=', a line break after the name",
         "<CFe><infCFe\n  Id = 'CFe1'\tversaoDadosEnt=\"0.08\"><det nItem='1'><prod><vProd>1.00</vProd></prod>"
         "</det><det\nnItem\n=\n\"2\"/></infCFe></CFe>"},
        {"entities in attribute values", "<CFe><infCFe Id=\"a&amp;b&quot;c&#x41;\"/></CFe>"},
        {"a comment and an unknown element between items",
         "<CFe><infCFe><det nItem=\"1\"><prod><vProd>1.00</vProd></prod></det><!-- x -->"
         "<det nItem=\"2\"><prod><vProd>2.00</vProd></prod></det><desconhecido/>"
         "<det nItem=\"3\"><prod><vProd>3.00</vProd></prod></det><total><vCFe>6.00</vCFe></total>"
         "</infCFe></CFe>"},
        {"instructions between payments and observations",
         "<CFe><infCFe><pgto><MP><cMP>01</cMP><vMP>1.00</vMP></MP><?pi?><MP><cMP>03</cMP><vMP>2.00</vMP></MP>"
         "</pgto><infAdic><obsFisco xCampo=\"a\"><xTexto>1</xTexto></obsFisco><!--c-->"
         "<obsFisco xCampo=\"b\"><xTexto>2</xTexto></obsFisco></infAdic></infCFe></CFe>"},
        {"payments in two pgto groups, each with its change",
         "<CFe><infCFe><pgto><MP><cMP>01</cMP><vMP>5.00</vMP></MP><vTroco>1.00</vTroco></pgto><!-- x -->"
         "<pgto><MP><cMP>03</cMP><vMP>2.00</vMP></MP><vTroco>0.25</vTroco></pgto></infCFe></CFe>"},
        {"a comment as the first child of pag",
         "<NFe><infNFe><pag><!-- pagamentos --><detPag><tPag>01</tPag><vPag>5.00</vPag></detPag><!-- e -->"
         "<detPag><tPag>17</tPag><vPag>2.00</vPag></detPag><vTroco>1.00</vTroco></pag></infNFe></NFe>"},
        {"a comment between pag elements",
         "<NFe><infNFe><pag><tPag>01</tPag><vPag>5.00</vPag></pag><!-- x -->"
         "<pag><tPag>03</tPag><vPag>2.00</vPag></pag></infNFe></NFe>"},
        {"amounts and counts with blanks around them",
         "<CFe><infCFe><ide><cUF> 35 </cUF></ide><det nItem=\" 1 \"><prod><qCom> 10.00 </qCom>"
         "<vUnCom>\t1.50\n</vUnCom><vDesc>\r\n0.10 </vDesc></prod></det><total><vCFe> 14.90\n</vCFe></total>"
         "<pgto><MP><cMP> 1</cMP><vMP>\n 14.90 </vMP></MP></pgto></infCFe></CFe>"},
        {"an amount that is no number is refused", "<CFe><infCFe><total><vCFe> 1,50 </vCFe></total></infCFe></CFe>"},
        {"every element under a prefix",
         "<nfe:nfeProc xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"><nfe:NFe><nfe:infNFe Id=\"NFe1\">"
         "<nfe:ide><nfe:nNF>7</nfe:nNF></nfe:ide><nfe:det nItem=\"1\"><nfe:prod><nfe:xProd>A</nfe:xProd>"
         "<nfe:vProd>2.00</nfe:vProd></nfe:prod></nfe:det><nfe:total><nfe:ICMSTot><nfe:vNF>2.00</nfe:vNF>"
         "</nfe:ICMSTot></nfe:total><nfe:pag><nfe:detPag><nfe:tPag>01</nfe:tPag><nfe:vPag>2.00</nfe:vPag>"
         "</nfe:detPag></nfe:pag></nfe:infNFe></nfe:NFe><nfe:protNFe><nfe:infProt><nfe:nProt>135</nfe:nProt>"
         "</nfe:infProt></nfe:protNFe></nfe:nfeProc>"},
        {"characters Latin-1 lacks",
         "<CFe><infCFe><infAdic><infCpl>&#8364; 5 &#8211; ok&#x2122;&#233;</infCpl></infAdic></infCFe></CFe>"},
        {"a DOCTYPE, two CDATA sections, CDATA after a child, '</a >'",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE CFe [<!ELEMENT CFe ANY>]>\n<CFe><infCFe><emit>"
         "<xNome><![CDATA[A ]]><![CDATA[& B]]></xNome><xFant>C<![CDATA[ D]]> E</xFant><enderEmit><xLgr>R</xLgr>"
         "<![CDATA[perdido]]></enderEmit ><IE>1</IE ></emit></infCFe></CFe>"},
    };
    // Each rewriting is a plain function pointer; the capture-free lambda below converts to one.
    const struct {
        const char* nome;
        std::string (*mudar)(const std::string&);
    } formas[] = {
        {"single quotes", AspasSimples},
        {"blanks in the tags", BrancosNasMarcas},
        {"comments between siblings", ComentariosEntreIrmaos},
        {"prefixes", documentos_teste::Prefixar},
        {"CDATA", EmCDATA},
        {"blanks around numbers", BrancosNosNumeros},
        {"DOCTYPE", ComDOCTYPE},
        {"CR LF", FimDeLinhaCRLF},
        {"references", Referencias},
        {"all at once",
         [](const std::string& t) {
             // Each form finds its pieces in the plain text, so those that
             // rewrite names and tags come last.
             return FimDeLinhaCRLF(ComDOCTYPE(documentos_teste::Prefixar(ComentariosEntreIrmaos(BrancosNasMarcas(
                 AspasSimples(Referencias(EmCDATA(BrancosNosNumeros(t)))))))));
         }},
    };
    for (const char* fixture :
         {"cfe_venda.xml", "cfe_cancelamento.xml", "extrato_cfe_venda.xml", "nfce_proc.xml", "danfe_nfce.xml"}) {
        const std::string texto = Texto(fixture);
        casos.push_back({fixture, texto});
        // Each form is applied to the fixture's plain text, never to another form's output, except
        // in "all at once".
        for (const auto& forma : formas) casos.push_back({std::string(fixture) + ", " + forma.nome, forma.mudar(texto)});
    }
    return casos;
}

// ---- the comparison ---------------------------------------------------------

TEST(XmlDiferencial, TreesAndFieldsAgreeWithElementTree) {
    // mkdtemp replaces the trailing XXXXXX in place, so afterwards modelo holds the directory it
    // created.
    std::string modelo = (fs::temp_directory_path() / "kx-diferencial-XXXXXX").string();
    ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
    const fs::path pasta = modelo;
    const std::vector<Caso> casos = Documentos();
    // One script run reads every file, each path single-quoted as a separate argument.
    std::string comando = "/usr/bin/python3 '" + documentos_teste::Caminho("leitura_etree.py") + "'";
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const fs::path arquivo = pasta / (std::to_string(i) + ".xml");
        // Written in binary so the bytes on disk, CR LF included, are exactly the case's text. The
        // temporary stream closes at the end of the statement, before the script runs.
        std::ofstream(arquivo, std::ios::binary) << casos[i].texto;
        comando += " '" + arquivo.string() + "'";
    }
    const xml_test::Saida python = xml_test::Executar(comando);
    // A script failure stops the test and shows what the script printed.
    ASSERT_EQ(python.status, 0) << python.texto;
    const std::string& saida = python.texto;

    std::map<std::string, std::string> deles;
    // The output is a series of sections, each a "== path" line and the lines the script printed
    // for that file. It must start with such a line.
    std::size_t inicio = saida.find("== ");
    ASSERT_EQ(inicio, 0u) << saida;
    while (inicio != std::string::npos) {
        const std::size_t linha = saida.find('\n', inicio);
        const std::size_t proximo = saida.find("\n== ", linha);
        // The body runs through the newline before the next "\n== ", so each body ends with its
        // newline. For example, "== /t/0.xml\nE CFe\n== ..." maps "/t/0.xml" to "E CFe\n". The
        // last body runs to the end of the output.
        deles[saida.substr(inicio + 3, linha - inicio - 3)] =
            saida.substr(linha + 1, proximo == std::string::npos ? std::string::npos : proximo - linha);
        inicio = proximo == std::string::npos ? proximo : proximo + 1;
    }
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].nome);
        // operator[] yields an empty string for a path the script never printed, so that case
        // fails the comparison below.
        const std::string& esperado = deles[(pasta / (std::to_string(i) + ".xml")).string()];
        // Every document here is well-formed, so a refusal by the other parser means the case
        // itself is broken. That stops the whole test.
        ASSERT_EQ(esperado.find("!! not well-formed"), std::string::npos)
            << "the independent parser refused it:\n" << casos[i].texto;
        EXPECT_EQ(Nosso(casos[i].texto), esperado) << casos[i].texto;
    }
    // The error_code overload keeps a failed removal from throwing at the end of the test.
    std::error_code erro;
    fs::remove_all(pasta, erro);
}

}  // namespace XmlDiferencial_test
