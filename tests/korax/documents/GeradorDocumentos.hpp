// A seeded generator of valid CF-e SAT sales and NFC-e notes, for the tests
// that print many of them and check the paper: random items (codes of every
// length up to past the widest line, quantities of up to 4 decimals, unit
// prices of up to 10 on an NFC-e and 3 on a CF-e), item and subtotal
// discounts and charges, freight, insurance, ICMS-ST and the rest of an
// NFC-e's total (imports, IPI, IPI given back, relieved ICMS taken off or
// not); payments in each layout (the CF-e's MP in one or two pgto groups,
// the NFC-e's detPag in one or two pag groups, the older pag of its own),
// zero amounts among them first, in the middle or last, the change given
// by vTroco or left to what was paid beyond the amount due, with or without
// the host's amount paid; emitters and consumers whose CNPJ has letters,
// and access keys with them, with their check digits; authorised notes and notes in contingency; and texts
// holding tabs, line breaks, entities, markup, long words, Latin-1 letters,
// typographic characters, characters no page holds and C1 controls in
// UTF-8. Every figure of a document adds up as its layout demands but where
// a document is made to disagree; the generator keeps them, and every text
// as the paper must show it, so that a test compares the paper with them.
// The same seed gives the same document.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace gerador_teste {

// A text as the document writes it and as the paper shows it: the bytes of
// the printer's page (Latin-1, Windows-1252 at 0x80 to 0x9F), a control
// character as a blank.
struct Texto {
    std::string xml, impresso;
};

// Amounts in cents, prices in 10^-10 units, quantities in 10^-4; texts as
// printed.
struct Item {
    std::int64_t vProd = 0, vDesc = 0, vOutro = 0, vFrete = 0, vSeg = 0, vRatDesc = 0, vRatAcr = 0;
    std::string codigo, ean, descricao, unidade, quantidade;
};

struct Pagamento {
    int codigo = 1;
    std::int64_t valor = 0;
};

struct Documento {
    bool nfce = true;
    std::string xml;
    std::vector<Item> itens;
    std::int64_t total = 0;  // vNF or vCFe
    std::int64_t descSubtot = 0, acresSubtot = 0;
    // The NFC-e's total besides the items' amounts, each under its own name.
    std::int64_t frete = 0, seguro = 0, st = 0, fcpst = 0, ii = 0, ipi = 0, ipiDevol = 0, desonerado = 0;
    std::vector<Pagamento> pagamentos;  // as the document gives them
    std::vector<std::int64_t> linhas;   // the payment lines the paper must show
    std::int64_t troco = 0;             // the change the paper must show
    std::int64_t valorPago = 0;         // what the host says was paid; 0 for nothing
    // What the total is off from what the items and charges make: a
    // document that disagrees, printed with the totals check off.
    std::int64_t diferenca = 0;
    std::string chave;                        // 44 characters
    std::string cnpjEmitente, cnpjConsumidor; // 14 characters; the consumer's empty when none
    std::string cnpjConsumidorImpresso;       // as the paper formats it
    std::string cnpjEmitenteImpresso;
    bool protocolo = false;  // an NFC-e with its authorisation; without, in contingency
};

// The check digit of the alphanumeric rule: each character's value is its
// ASCII code less 48 (a digit its own value, "A" 17), weighted 2 to 9 from
// the right and round again; 0 where the sum leaves 0 or 1 over 11, else
// 11 less what it leaves. CNPJs (two digits) and access keys (one) alike.
inline char DigitoVerificador(const std::string& texto) {
    int soma = 0, peso = 2;
    for (auto c = texto.rbegin(); c != texto.rend(); ++c) {
        soma += (*c - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

inline std::string ComDigitosCNPJ(std::string base) {
    base += DigitoVerificador(base);
    base += DigitoVerificador(base);
    return base;
}

// "AB.CDE.FGH/IJKL-MN".
inline std::string CNPJFormatado(const std::string& c) {
    return c.substr(0, 2) + "." + c.substr(2, 3) + "." + c.substr(5, 3) + "/" + c.substr(8, 4) + "-" + c.substr(12, 2);
}

// The payment lines and change of a sale as the paper must show them: the
// document's amounts; the document's change when it gives one; otherwise
// what was paid beyond the amount due, the host's amount paid counting
// where it is more than the payments, its part beyond them going into the
// first cash line, else the last one with an amount, else the last.
inline void LinhasPagamento(Documento& d, bool trocoDoDocumento, std::int64_t trocoDocumento) {
    d.linhas.clear();
    std::int64_t soma = 0;
    for (const Pagamento& p : d.pagamentos) {
        d.linhas.push_back(p.valor);
        soma += p.valor;
    }
    if (trocoDoDocumento) {
        d.troco = trocoDocumento;
        return;
    }
    std::int64_t pago = soma;
    if (d.valorPago > soma && !d.linhas.empty()) {
        std::size_t k = d.linhas.size();
        for (std::size_t i = 0; i < d.pagamentos.size() && k == d.linhas.size(); ++i)
            if (d.pagamentos[i].codigo == 1) k = i;
        for (std::size_t i = d.linhas.size(); i-- > 0 && k == d.linhas.size();)
            if (d.linhas[i] != 0) k = i;
        if (k == d.linhas.size()) k = d.linhas.size() - 1;
        d.linhas[k] += d.valorPago - soma;
        pago = d.valorPago;
    }
    d.troco = pago > d.total ? pago - d.total : 0;
}

class Gerador {
public:
    explicit Gerador(std::uint64_t semente) : aleatorio_(semente) {}

    Documento Gerar(bool nfce) {
        Documento d;
        d.nfce = nfce;
        const int n = static_cast<int>(Chance(1) ? 1000 : Chance(10) ? Entre(40, 320) : Entre(1, 12));
        std::vector<std::string> prods, restos;  // each item's prod, and what follows it
        std::int64_t bruto = 0, descontos = 0, outros = 0, fretes = 0, seguros = 0;
        for (int i = 1; i <= n; ++i) {
            Item it;
            const Texto codigo = Codigo();
            it.codigo = codigo.impresso;
            std::string prod = "<cProd>" + codigo.xml + "</cProd>";
            if (Chance(30)) {
                it.ean = std::string(13, static_cast<char>('0' + Entre(0, 9)));
                prod += "<cEAN>" + it.ean + "</cEAN>";
            }
            const Texto descricao = Frase(static_cast<int>(Entre(1, 70)));
            it.descricao = descricao.impresso;
            prod += "<xProd>" + descricao.xml + "</xProd>";
            const Texto unidade = Unidade();
            it.unidade = unidade.impresso;
            prod += "<uCom>" + unidade.xml + "</uCom>";
            // Quantity: up to 4 decimals; price: up to 10 (NFC-e) or 3 (CF-e).
            std::int64_t quantidade = 0, preco = 0;
            int dq = 0, dp = 0;
            do {
                dq = static_cast<int>(Entre(0, 4));
                quantidade = Entre(1, Chance(20) ? 99999 : 3000) * Pot(4 - dq);
                dp = nfce ? static_cast<int>(Entre(0, 10)) : static_cast<int>(Entre(2, 3));
                preco = Entre(1, Chance(20) ? 9999999 : 99999) * Pot(10 - dp);
                // vProd: an NFC-e emitter rounds half up; the SAT half to even.
                it.vProd = Arredondar(static_cast<__int128>(quantidade) * preco, nfce);
            } while (it.vProd == 0);
            it.quantidade = QuantidadeImpressa(quantidade);
            prod += "<qCom>" + Decimal(quantidade, 4, dq) + "</qCom>";
            prod += "<vUnCom>" + Decimal(preco, 10, dp) + "</vUnCom>";
            prod += "<vProd>" + Dinheiro(it.vProd) + "</vProd>";
            if (!nfce) prod += "<indRegra>A</indRegra>";
            if (it.vProd > 1 && Chance(30)) it.vDesc = Entre(1, it.vProd - 1);  // a total above 0
            if (Chance(20)) it.vOutro = Entre(1, 500);
            if (nfce && Chance(15)) it.vFrete = Entre(1, 900);
            if (nfce && Chance(10)) it.vSeg = Entre(1, 300);
            if (it.vFrete) prod += "<vFrete>" + Dinheiro(it.vFrete) + "</vFrete>";
            if (it.vSeg) prod += "<vSeg>" + Dinheiro(it.vSeg) + "</vSeg>";
            if (it.vDesc) prod += "<vDesc>" + Dinheiro(it.vDesc) + "</vDesc>";
            if (it.vOutro) prod += "<vOutro>" + Dinheiro(it.vOutro) + "</vOutro>";
            bruto += it.vProd;
            descontos += it.vDesc;
            outros += it.vOutro;
            fretes += it.vFrete;
            seguros += it.vSeg;
            d.itens.push_back(it);
            prods.push_back(prod);
            std::string resto = "</prod><imposto><vItem12741>" +
                                Dinheiro(Chance(50) ? Entre(0, it.vProd) : 0) + "</vItem12741></imposto>";
            if (Chance(25)) resto += "<infAdProd>" + Frase(static_cast<int>(Entre(1, 60))).xml + "</infAdProd>";
            restos.push_back(resto);
        }
        const std::int64_t liquido = bruto - descontos + outros;
        // A document that disagrees: its total is off from its items.
        if (Chance(5)) d.diferenca = Chance(50) ? Entre(1, 500) : -Entre(1, std::min<std::int64_t>(500, liquido / 2));
        std::string total;
        if (nfce) {
            // Freight and insurance: of the items, or only of the total.
            const bool soNoTotal = fretes == 0 && Chance(20);
            if (soNoTotal) fretes = Entre(1, 2000);
            d.frete = fretes;
            d.seguro = seguros;
            d.st = Chance(20) ? Entre(1, 3000) : 0;
            d.fcpst = d.st != 0 && Chance(30) ? Entre(1, 200) : 0;
            d.ii = Chance(5) ? Entre(1, 2000) : 0;
            d.ipi = Chance(10) ? Entre(1, 1500) : 0;
            d.ipiDevol = Chance(5) ? Entre(1, 300) : 0;
            const std::int64_t encargos = d.frete + d.seguro + d.st + d.fcpst + d.ii + d.ipi + d.ipiDevol;
            // Relieved ICMS: taken off the total, or only stated.
            const std::int64_t desonerado = Chance(10) ? Entre(1, std::max<std::int64_t>(1, liquido / 3)) : 0;
            const bool deduzido = desonerado != 0 && Chance(50) && liquido + encargos - desonerado > 0;
            d.desonerado = desonerado;
            d.total = liquido + encargos - (deduzido ? desonerado : 0) + d.diferenca;
            total = "<total><ICMSTot><vICMS>0.00</vICMS>" +
                    (desonerado != 0 ? "<vICMSDeson>" + Dinheiro(desonerado) + "</vICMSDeson>" : std::string()) +
                    "<vST>" + Dinheiro(d.st) + "</vST><vFCPST>" + Dinheiro(d.fcpst) + "</vFCPST><vProd>" +
                    Dinheiro(bruto) + "</vProd><vFrete>" + Dinheiro(fretes) + "</vFrete><vSeg>" + Dinheiro(seguros) +
                    "</vSeg><vDesc>" + Dinheiro(descontos) + "</vDesc><vII>" + Dinheiro(d.ii) + "</vII><vIPI>" +
                    Dinheiro(d.ipi) + "</vIPI><vIPIDevol>" + Dinheiro(d.ipiDevol) + "</vIPIDevol><vOutro>" +
                    Dinheiro(outros) + "</vOutro><vNF>" + Dinheiro(d.total) + "</vNF></ICMSTot></total>";
        } else {
            // A subtotal discount or surcharge, shared out among the items.
            std::int64_t ajuste = 0;
            const bool desconto = Chance(50);
            if (Chance(30) && liquido > static_cast<std::int64_t>(d.itens.size()))
                ajuste = Entre(1, desconto ? liquido / 2 : 1000);
            (desconto ? d.descSubtot : d.acresSubtot) = ajuste;
            std::int64_t resto = ajuste;
            total = "<total><vCFe>";
            std::int64_t vCFe = 0;
            for (std::size_t i = 0; i < d.itens.size(); ++i) {
                Item& it = d.itens[i];
                std::int64_t parte =
                    i + 1 == d.itens.size()
                        ? resto
                        : static_cast<std::int64_t>(static_cast<__int128>(ajuste) * it.vProd / (bruto == 0 ? 1 : bruto));
                if (desconto) parte = std::min(parte, it.vProd - it.vDesc + it.vOutro);
                resto -= parte;
                (desconto ? it.vRatDesc : it.vRatAcr) = parte;
                vCFe += it.vProd - it.vDesc + it.vOutro - it.vRatDesc + it.vRatAcr;
            }
            // What no item could take (a last item with a large discount)
            // stays unshared: then no item carries a share.
            if (resto != 0)
                for (Item& it : d.itens) it.vRatDesc = it.vRatAcr = 0, vCFe = liquido - d.descSubtot + d.acresSubtot;
            d.total = vCFe + d.diferenca;
            total += Dinheiro(d.total) + "</vCFe>";
            if (ajuste != 0)
                total += std::string("<DescAcrEntr>") + (desconto ? "<vDescSubtot>" : "<vAcresSubtot>") +
                         Dinheiro(ajuste) + (desconto ? "</vDescSubtot>" : "</vAcresSubtot>") + "</DescAcrEntr>";
            total += "</total>";
        }
        const std::string pagamentos = Pagamentos(d);
        std::string dets;
        for (std::size_t i = 0; i < d.itens.size(); ++i) {
            const Item& it = d.itens[i];
            std::string prod = prods[i];
            if (!nfce) {
                // The SAT's shares of the subtotal adjustment and the net value.
                if (it.vRatDesc) prod += "<vRatDesc>" + Dinheiro(it.vRatDesc) + "</vRatDesc>";
                if (it.vRatAcr) prod += "<vRatAcr>" + Dinheiro(it.vRatAcr) + "</vRatAcr>";
                prod += "<vItem>" + Dinheiro(it.vProd - it.vDesc + it.vOutro - it.vRatDesc + it.vRatAcr) + "</vItem>";
            }
            dets += "<det nItem=\"" + std::to_string(i + 1) + "\"><prod>" + prod + restos[i] + "</det>";
        }
        d.cnpjEmitente = CNPJ();
        d.cnpjEmitenteImpresso = CNPJFormatado(d.cnpjEmitente);
        const std::string consumidor = Consumidor(d);
        const std::string infCpl =
            Chance(40) ? "<infAdic><infCpl>" + Frase(static_cast<int>(Entre(1, 120))).xml + "</infCpl></infAdic>" : "";
        const std::string tpAmb = std::to_string(Entre(1, 2));
        if (nfce) {
            // The key: cUF, year and month, CNPJ, model, series, number,
            // emission type, code, check digit.
            const bool contingencia = Chance(10);
            const std::int64_t nNF = Entre(1, 999999999);
            char numero[16];
            std::snprintf(numero, sizeof numero, "%09lld", static_cast<long long>(nNF));
            d.chave = "352612" + d.cnpjEmitente + "65001" + numero + (contingencia ? "9" : "1") + Digitos(8);
            d.chave += DigitoVerificador(d.chave);
            d.protocolo = !contingencia;
            const std::string protocolo =
                d.protocolo ? "<protNFe versao=\"4.00\"><infProt><tpAmb>" + tpAmb + "</tpAmb><chNFe>" + d.chave +
                                  "</chNFe><dhRecbto>2026-12-16T10:15:31-03:00</dhRecbto><nProt>" + Digitos(15) +
                                  "</nProt><cStat>" + (Chance(90) ? "100" : "150") +
                                  "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>"
                            : "";
            d.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe><infNFe Id=\"NFe" + d.chave +
                    "\" versao=\"4.00\"><ide><cUF>35</cUF><mod>65</mod><serie>1</serie><nNF>" + std::to_string(nNF) +
                    "</nNF><dhEmi>2026-12-16T10:15:30-03:00</dhEmi><tpEmis>" + (contingencia ? "9" : "1") +
                    "</tpEmis><tpAmb>" + tpAmb + "</tpAmb></ide>" + Emitente(d) + consumidor + dets + total +
                    pagamentos + infCpl + "</infNFe></NFe>" + protocolo + "</nfeProc>";
        } else {
            // cUF, year and month, CNPJ, model, SAT number, extract number,
            // code, check digit.
            d.chave = "352612" + d.cnpjEmitente + "59900012345000123" + Digitos(6);
            d.chave += DigitoVerificador(d.chave);
            d.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe Id=\"CFe" + d.chave +
                    "\" versao=\"0.08\"><ide><cUF>35</cUF><nserieSAT>900012345</nserieSAT><nCFe>000123</nCFe>"
                    "<dEmi>20261216</dEmi><hEmi>101530</hEmi><tpAmb>" + tpAmb +
                    "</tpAmb><assinaturaQRCODE>QRSIG</assinaturaQRCODE></ide>" + Emitente(d) + consumidor + dets +
                    total + pagamentos + infCpl + "</infCFe></CFe>";
        }
        return d;
    }

    std::int64_t Entre(std::int64_t a, std::int64_t b) {
        return std::uniform_int_distribution<std::int64_t>(a, b)(aleatorio_);
    }
    bool Chance(int porcento) { return Entre(1, 100) <= porcento; }

private:
    static std::int64_t Pot(int n) {
        std::int64_t p = 1;
        while (n-- > 0) p *= 10;
        return p;
    }

    // A value in 10^-escala units written with `casas` decimals (the digits
    // past them are zero).
    static std::string Decimal(std::int64_t valor, int escala, int casas) {
        const std::int64_t inteiro = valor / Pot(escala);
        std::string texto = std::to_string(inteiro);
        if (casas == 0) return texto;
        std::string fracao = std::to_string(valor % Pot(escala) + Pot(escala)).substr(1);
        return texto + "." + fracao.substr(0, static_cast<std::size_t>(casas));
    }
    static std::string Dinheiro(std::int64_t centavos) { return Decimal(centavos, 2, 2); }
    static std::string CodigoPagamento(int c) {
        char b[8];
        std::snprintf(b, sizeof b, "%02d", c);
        return b;
    }

    // The quantity as the item row shows it: thousands grouped, no
    // decimals when whole, else at least 3.
    static std::string QuantidadeImpressa(std::int64_t q) {
        std::string inteiro = std::to_string(q / 10000);
        for (int p = static_cast<int>(inteiro.size()) - 3; p > 0; p -= 3)
            inteiro.insert(static_cast<std::size_t>(p), ".");
        if (q % 10000 == 0) return inteiro;
        std::string fracao = std::to_string(q % 10000 + 10000).substr(1);
        while (fracao.size() > 3 && fracao.back() == '0') fracao.pop_back();
        return inteiro + "," + fracao;
    }

    // quantity (10^-4) x price (10^-10) in cents: half up, or half to even.
    static std::int64_t Arredondar(__int128 produto, bool metadeParaCima) {
        const __int128 d = 1000000000000;
        __int128 q = produto / d;
        const __int128 r = produto % d;
        if (2 * r > d || (2 * r == d && (metadeParaCima || q % 2 != 0))) ++q;
        return static_cast<std::int64_t>(q);
    }

    Texto Unidade() {
        static const Texto unidades[] = {{"UN", "UN"},     {"un", "un"},       {"KG", "KG"},        {"kg", "kg"},
                                         {"L", "L"},       {"CX", "CX"},       {"PCT", "PCT"},      {"M2", "M2"},
                                         {"U&#9;N", "U N"}, {"K&#10;G", "K G"}, {"&lt;U&gt;", "<U>"}, {"m\xC2\xB2", "m\xB2"}};
        return unidades[Entre(0, static_cast<int>(std::size(unidades)) - 1)];
    }

    std::string Digitos(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Entre(0, 9));
        return s;
    }

    // A CNPJ: 12 characters of digits, or of digits and capital letters,
    // and its two check digits.
    std::string CNPJ() {
        const bool letras = Chance(50);
        std::string base;
        for (int i = 0; i < 12; ++i)
            base += letras && Chance(50) ? static_cast<char>('A' + Entre(0, 25)) : static_cast<char>('0' + Entre(0, 9));
        return ComDigitosCNPJ(base);
    }

    std::string Emitente(const Documento& d) {
        return "<emit><CNPJ>" + d.cnpjEmitente + "</CNPJ><xNome>" + Frase(static_cast<int>(Entre(5, 50))).xml +
               "</xNome><enderEmit><xLgr>" + Frase(static_cast<int>(Entre(3, 40))).xml +
               "</xLgr><nro>10</nro><xBairro>Centro</xBairro><xMun>S\xC3\xA3o Paulo</xMun>"
               "<CEP>01415000</CEP></enderEmit><IE>111111111111</IE></emit>";
    }

    std::string Consumidor(Documento& d) {
        const std::string nome = Chance(70) ? "<xNome>" + Frase(static_cast<int>(Entre(1, 50))).xml + "</xNome>" : "";
        switch (Entre(0, d.nfce ? 3 : 2)) {
            case 0: return d.nfce ? "" : "<dest/>";
            case 1: return "<dest><CPF>12345678909</CPF>" + nome + "</dest>";
            case 2:
                d.cnpjConsumidor = CNPJ();
                d.cnpjConsumidorImpresso = CNPJFormatado(d.cnpjConsumidor);
                return "<dest><CNPJ>" + d.cnpjConsumidor + "</CNPJ>" + nome + "</dest>";
            default:
                return "<dest><idEstrangeiro>" + Palavra(static_cast<int>(Entre(1, 20))) + "</idEstrangeiro>" + nome +
                       "</dest>";
        }
    }

    // The payments of the sale and its change, in the document's layout:
    // the CF-e's MP, in one pgto or two; the NFC-e's detPag, in one pag or
    // two; an NFC-e's pag of its own, the older layout, which gives no
    // change. Amounts of zero stand first, in the middle or last; the change
    // is the document's vTroco, or what the payments exceed the amount due
    // by, or comes from the host's amount paid.
    std::string Pagamentos(Documento& d) {
        static constexpr int codigos[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 15, 16, 17, 18, 19, 90, 99};
        const auto codigo = [this] { return codigos[Entre(0, static_cast<int>(std::size(codigos)) - 1)]; };
        const int np = static_cast<int>(Entre(1, 4));
        std::int64_t falta = d.total;
        for (int i = 0; i < np; ++i) {
            Pagamento p;
            p.codigo = codigo();
            p.valor = i + 1 == np || falta < 2 ? falta : Entre(1, falta - 1);
            falta -= p.valor;
            d.pagamentos.push_back(p);
            if (falta <= 0) break;
        }
        // What was handed over beyond the amount due goes on the first line
        // with an amount.
        const std::int64_t excesso = Chance(50) ? Entre(1, 5000) : 0;
        for (Pagamento& p : d.pagamentos)
            if (p.valor != 0) {
                p.valor += excesso;
                break;
            }
        if (Chance(40)) {
            const int zeros = static_cast<int>(Entre(1, 3));
            for (int z = 0; z < zeros; ++z) {
                const std::int64_t onde = Entre(0, 2);  // first, middle, last
                const std::size_t pos = onde == 0 ? 0 : onde == 1 ? d.pagamentos.size() / 2 : d.pagamentos.size();
                d.pagamentos.insert(d.pagamentos.begin() + static_cast<std::ptrdiff_t>(pos),
                                    Pagamento{Chance(50) ? 90 : codigo(), 0});
            }
        }
        const int leiaute = d.nfce ? static_cast<int>(Entre(1, 2)) : 0;  // 0 MP, 1 detPag, 2 pag of its own
        const bool vTroco = leiaute != 2 && Chance(70);
        // The host's amount paid, which counts only where the document
        // gives no change: more than the payments, or less.
        if (d.nfce && Chance(40)) {
            std::int64_t soma = 0;
            for (const Pagamento& p : d.pagamentos) soma += p.valor;
            d.valorPago = Chance(80) ? soma + Entre(0, 9000) : Entre(1, std::max<std::int64_t>(1, soma));
        }
        LinhasPagamento(d, vTroco, excesso);
        const auto entrada = [](const char* elemento, const char* cod, const char* val, const Pagamento& p) {
            return std::string("<") + elemento + "><" + cod + ">" + CodigoPagamento(p.codigo) + "</" + cod + "><" +
                   val + ">" + Dinheiro(p.valor) + "</" + val + "></" + elemento + ">";
        };
        std::string s;
        if (leiaute == 2) {
            for (const Pagamento& p : d.pagamentos) s += entrada("pag", "tPag", "vPag", p);
            return s;
        }
        // The CF-e's MP in one pgto, the NFC-e's detPag in one pag; or
        // either split over two groups with the change shared.
        const char* grupo = leiaute == 0 ? "pgto" : "pag";
        const std::size_t corte = d.pagamentos.size() > 1 && Chance(20) ? d.pagamentos.size() / 2 : d.pagamentos.size();
        const std::int64_t trocoPrimeiro = corte < d.pagamentos.size() && vTroco ? Entre(0, excesso) : 0;
        std::string primeiro, segundo;
        for (std::size_t i = 0; i < d.pagamentos.size(); ++i)
            (i < corte ? primeiro : segundo) += leiaute == 0 ? entrada("MP", "cMP", "vMP", d.pagamentos[i])
                                                             : entrada("detPag", "tPag", "vPag", d.pagamentos[i]);
        const auto troco = [vTroco](std::int64_t v) {
            return vTroco ? "<vTroco>" + Dinheiro(v) + "</vTroco>" : std::string();
        };
        const std::string abre = std::string("<") + grupo + ">", fecha = std::string("</") + grupo + ">";
        if (corte == d.pagamentos.size()) return abre + primeiro + troco(excesso) + fecha;
        return abre + primeiro + troco(trocoPrimeiro) + fecha + abre + segundo + troco(excesso - trocoPrimeiro) + fecha;
    }

    // A product code of any length, from one character to past the widest
    // line (48 columns), letters and digits with an occasional tab.
    Texto Codigo() {
        const int n = static_cast<int>(Chance(35) ? Entre(1, 60) : Entre(1, 14));
        Texto t;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && i + 1 < n && Chance(3)) {
                t.xml += "&#9;";
                t.impresso += ' ';
                continue;
            }
            const char c = Chance(30) ? static_cast<char>('0' + Entre(0, 9))
                                      : static_cast<char>((Chance(50) ? 'a' : 'A') + Entre(0, 25));
            t.xml += c;
            t.impresso += c;
        }
        return t;
    }

    std::string Palavra(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(Chance(20) ? '0' + Entre(0, 9) : 'a' + Entre(0, 25));
        return s;
    }

    // A text of about n characters: words, blanks, and the pieces that
    // trouble layouts and code pages.
    Texto Frase(int n) {
        static const Texto pecas[] = {
            {"&#9;", " "},
            {"\t", " "},
            {"&#10;", " "},
            {"\n", " "},
            {"&#13;", " "},
            {"\r\n", " "},
            {"&amp;", "&"},
            {"&lt;b&gt;", "<b>"},
            {"&lt;/b&gt;", "</b>"},
            {"<![CDATA[<i>]]>", "<i>"},
            {"&quot;", "\""},
            {"\xC3\xA7\xC3\xA3o", "\xE7\xE3o"},
            {"\xC3\xA9", "\xE9"},
            {" - ", " - "},
            {"/", "/"},
            {"|", "|"},
            {"&lt;br/&gt;", "<br/>"},
            {";", ";"},
            // Typographic characters the page holds at 0x80 to 0x9F.
            {"\xE2\x80\x9C" "x\xE2\x80\x9D", "\x93x\x94"},
            {"d\xE2\x80\x99\xC3\xA1gua", "d\x92\xE1gua"},
            {"1\xE2\x80\x93" "2", "1\x96" "2"},
            {"\xE2\x80\x94", "\x97"},
            {"\xE2\x80\xA6", "\x85"},
            {"\xE2\x82\xAC" "5", "\x80" "5"},
            {"\xE2\x80\xA2", "\x95"},
            {"\xE2\x84\xA2", "\x99"},
            {"\xC5\x92uvre", "\x8Cuvre"},
            {"&#8220;&#x201D;", "\x93\x94"},
            // Characters no page holds: one "?" each.
            {"\xE2\x86\x92", "?"},
            {"\xE4\xB8\xAD", "?"},
            {"\xF0\x9F\x98\x80", "?"},
            // C1 controls, blanks like the C0 ones.
            {"a\xC2\x85" "b", "a b"},
            {"&#150;", " "},
        };
        Texto t;
        int tamanho = 0;
        while (tamanho < n) {
            if (Chance(15)) {
                const Texto& p = pecas[Entre(0, static_cast<int>(std::size(pecas)) - 1)];
                t.xml += p.xml;
                t.impresso += p.impresso;
                tamanho += 2;
            } else {
                const int palavra = static_cast<int>(Chance(10) ? Entre(20, 60) : Entre(1, 9));
                const std::string w = Palavra(std::min(palavra, n - tamanho));
                t.xml += w;
                t.impresso += w;
                tamanho += static_cast<int>(w.size());
                if (tamanho < n) {
                    t.xml += ' ';
                    t.impresso += ' ';
                    ++tamanho;
                }
            }
        }
        return t;
    }

    std::mt19937_64 aleatorio_;
};

}  // namespace gerador_teste
