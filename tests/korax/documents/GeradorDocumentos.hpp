// A seeded generator of valid CF-e SAT sales and NFC-e notes, for the tests
// that print many of them and check the paper: random items (quantities of
// up to 4 decimals, unit prices of up to 10 on an NFC-e and 3 on a CF-e),
// item and subtotal discounts and charges, freight, insurance, ICMS-ST and
// the rest of an NFC-e's total, several payments with or without change,
// consumers of each kind, and texts holding tabs, line breaks, entities,
// markup and long words. Every figure of a document adds up as its layout
// demands; the generator keeps them, so that a test compares the paper with
// them. The same seed gives the same document.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace gerador_teste {

// Amounts in cents, prices in 10^-10 units, quantities in 10^-4.
struct Item {
    std::int64_t vProd = 0, vDesc = 0, vOutro = 0, vFrete = 0, vSeg = 0, vRatDesc = 0, vRatAcr = 0;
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
    std::vector<Pagamento> pagamentos;
    std::int64_t troco = 0;       // the change the paper must show
    std::int64_t valorPago = 0;   // what the host says was paid (NFC-e without detPag)
    bool detPag = false;
};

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
            std::string prod = "<cProd>" + Texto(Chance(10) ? Entre(40, 60) : Entre(1, 14), true) + "</cProd>";
            if (Chance(30)) prod += "<cEAN>" + std::string(13, static_cast<char>('0' + Entre(0, 9))) + "</cEAN>";
            prod += "<xProd>" + Texto(Entre(1, 70), false) + "</xProd>";
            prod += "<uCom>" + Unidade() + "</uCom>";
            // Quantity: up to 4 decimals; price: up to 10 (NFC-e) or 3 (CF-e).
            std::int64_t quantidade = 0, preco = 0;
            int dq = 0, dp = 0;
            do {
                dq = Entre(0, 4);
                quantidade = Entre(1, Chance(20) ? 99999 : 3000) * Pot(4 - dq);
                dp = nfce ? Entre(0, 10) : Entre(2, 3);
                preco = Entre(1, Chance(20) ? 9999999 : 99999) * Pot(10 - dp);
                // vProd: an NFC-e emitter rounds half up; the SAT half to even.
                it.vProd = Arredondar(static_cast<__int128>(quantidade) * preco, nfce);
            } while (it.vProd == 0);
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
            if (Chance(25)) resto += "<infAdProd>" + Texto(Entre(1, 60), false) + "</infAdProd>";
            restos.push_back(resto);
        }
        const std::int64_t liquido = bruto - descontos + outros;
        std::string total;
        if (nfce) {
            // Freight and insurance: of the items, or only of the total.
            const bool soNoTotal = fretes == 0 && Chance(20);
            if (soNoTotal) fretes = Entre(1, 2000);
            const std::int64_t st = Chance(20) ? Entre(1, 3000) : 0;
            const std::int64_t fcpst = st != 0 && Chance(30) ? Entre(1, 200) : 0;
            d.total = liquido + fretes + seguros + st + fcpst;
            total = "<total><ICMSTot><vICMS>0.00</vICMS><vST>" + Dinheiro(st) + "</vST><vFCPST>" + Dinheiro(fcpst) +
                    "</vFCPST><vProd>" + Dinheiro(bruto) + "</vProd><vFrete>" + Dinheiro(fretes) + "</vFrete><vSeg>" +
                    Dinheiro(seguros) + "</vSeg><vDesc>" + Dinheiro(descontos) + "</vDesc><vOutro>" + Dinheiro(outros) +
                    "</vOutro><vNF>" + Dinheiro(d.total) + "</vNF></ICMSTot></total>";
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
            d.total = vCFe;
            total += Dinheiro(vCFe) + "</vCFe>";
            if (ajuste != 0)
                total += std::string("<DescAcrEntr>") + (desconto ? "<vDescSubtot>" : "<vAcresSubtot>") +
                         Dinheiro(ajuste) + (desconto ? "</vDescSubtot>" : "</vAcresSubtot>") + "</DescAcrEntr>";
            total += "</total>";
        }
        // Payments: up to four, the last taking what is left; cash may be
        // more than what is left, and the change comes back.
        const int np = Entre(1, 4);
        std::int64_t falta = d.total;
        for (int i = 0; i < np; ++i) {
            Pagamento p;
            static constexpr int codigos[] = {1, 2, 3, 4, 5, 10, 11, 12, 13, 17, 99};
            p.codigo = codigos[Entre(0, static_cast<int>(std::size(codigos)) - 1)];
            p.valor = i + 1 == np || falta < 2 ? falta : Entre(1, falta - 1);
            falta -= p.valor;
            d.pagamentos.push_back(p);
            if (falta <= 0) break;
        }
        std::int64_t pago = 0;
        for (const Pagamento& p : d.pagamentos) pago += p.valor;
        const std::int64_t troco = Chance(40) ? Entre(1, 5000) : 0;
        // The payments as elements: <entrada><codigo>..</codigo><valor>..</valor></entrada> each.
        const auto lista = [&d](const std::string& entrada, const std::string& codigo, const std::string& valor) {
            std::string l;
            for (const Pagamento& p : d.pagamentos)
                l += "<" + entrada + "><" + codigo + ">" + Codigo(p.codigo) + "</" + codigo + "><" + valor + ">" +
                     Dinheiro(p.valor) + "</" + valor + "></" + entrada + ">";
            return l;
        };
        std::string pagamentos;
        d.detPag = nfce && Chance(50);
        if (nfce && !d.detPag) {
            // The host's amount paid: the change from it goes back into the
            // cash line (or the last one) on the paper.
            d.valorPago = pago + troco;
            d.troco = d.valorPago - d.total;
            pagamentos = lista("pag", "tPag", "vPag");
        } else {
            // The change is the document's: what the first payment exceeds.
            d.pagamentos.front().valor += troco;
            d.troco = troco;
            const std::string vTroco = "<vTroco>" + Dinheiro(d.troco) + "</vTroco>";
            pagamentos = nfce ? "<pag>" + lista("detPag", "tPag", "vPag") + vTroco + "</pag>"
                              : "<pgto>" + lista("MP", "cMP", "vMP") + vTroco + "</pgto>";
        }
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
        const std::string consumidor = Consumidor(nfce);
        const std::string infCpl = Chance(40) ? "<infAdic><infCpl>" + Texto(Entre(1, 120), false) + "</infCpl></infAdic>" : "";
        if (nfce) {
            d.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc><NFe><infNFe Id=\"NFe" + Digitos(44) +
                    "\" versao=\"4.00\"><ide><cUF>35</cUF><mod>65</mod><serie>1</serie><nNF>" +
                    std::to_string(Entre(1, 999999)) + "</nNF><dhEmi>2026-12-16T10:15:30-03:00</dhEmi><tpAmb>" +
                    std::to_string(Entre(1, 2)) + "</tpAmb></ide>" + Emitente() + consumidor + dets + total +
                    pagamentos + infCpl + "</infNFe></NFe><protNFe><infProt><nProt>" + Digitos(15) +
                    "</nProt><dhRecbto>2026-12-16T10:15:31-03:00</dhRecbto></infProt></protNFe></nfeProc>";
        } else {
            d.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe Id=\"CFe" + Digitos(44) +
                    "\" versao=\"0.08\"><ide><cUF>35</cUF><nserieSAT>900012345</nserieSAT><nCFe>000123</nCFe>"
                    "<dEmi>20261216</dEmi><hEmi>101530</hEmi><tpAmb>" + std::to_string(Entre(1, 2)) +
                    "</tpAmb><assinaturaQRCODE>QRSIG</assinaturaQRCODE></ide>" + Emitente() + consumidor + dets +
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
    static std::string Codigo(int c) {
        char b[8];
        std::snprintf(b, sizeof b, "%02d", c);
        return b;
    }

    // quantity (10^-4) x price (10^-10) in cents: half up, or half to even.
    static std::int64_t Arredondar(__int128 produto, bool metadeParaCima) {
        const __int128 d = 1000000000000;
        __int128 q = produto / d;
        const __int128 r = produto % d;
        if (2 * r > d || (2 * r == d && (metadeParaCima || q % 2 != 0))) ++q;
        return static_cast<std::int64_t>(q);
    }
    std::string Unidade() {
        static const char* unidades[] = {"UN", "un", "KG", "kg", "L", "CX", "PCT", "M2", "U&#9;N", "K&#10;G", "&lt;U&gt;"};
        return unidades[Entre(0, static_cast<int>(std::size(unidades)) - 1)];
    }

    std::string Digitos(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Entre(0, 9));
        return s;
    }

    std::string Emitente() {
        return "<emit><CNPJ>11111111000191</CNPJ><xNome>" + Texto(Entre(5, 50), false) + "</xNome><enderEmit><xLgr>" +
               Texto(Entre(3, 40), false) + "</xLgr><nro>10</nro><xBairro>Centro</xBairro><xMun>S\xC3\xA3o Paulo</xMun>"
               "<CEP>01415000</CEP></enderEmit><IE>111111111111</IE></emit>";
    }

    std::string Consumidor(bool nfce) {
        const std::string nome = Chance(70) ? "<xNome>" + Texto(Entre(1, 50), false) + "</xNome>" : "";
        switch (Entre(0, nfce ? 3 : 2)) {
            case 0: return nfce ? "" : "<dest/>";
            case 1: return "<dest><CPF>12345678909</CPF>" + nome + "</dest>";
            case 2: return "<dest><CNPJ>98765432000198</CNPJ>" + nome + "</dest>";
            default: return "<dest><idEstrangeiro>" + Texto(Entre(1, 20), true) + "</idEstrangeiro>" + nome + "</dest>";
        }
    }

    // A text of about n characters: words, blanks, and the pieces that
    // trouble layouts (tabs, line breaks, entities, markup, long words,
    // Latin-1 letters in UTF-8); `codigo` keeps to letters and digits with
    // an occasional tab.
    std::string Texto(int n, bool codigo) {
        static const char* pecas[] = {"&#9;", "\t", "&#10;", "\n", "&#13;", "\r\n", "&amp;", "&lt;b&gt;",
                                      "&lt;/b&gt;", "<![CDATA[<i>]]>", "&quot;", "\xC3\xA7\xC3\xA3o", "\xC3\xA9",
                                      " - ", "/", "|", "&lt;br/&gt;", ";"};
        std::string s;
        int tamanho = 0;
        while (tamanho < n) {
            if (!codigo && Chance(15)) {
                s += pecas[Entre(0, static_cast<int>(std::size(pecas)) - 1)];
                tamanho += 2;
            } else if (codigo && Chance(5)) {
                s += "&#9;";
                ++tamanho;
            } else {
                const int palavra = Chance(10) ? Entre(20, 60) : Entre(1, 9);
                for (int i = 0; i < palavra && tamanho < n; ++i, ++tamanho)
                    s += static_cast<char>(Chance(20) ? '0' + Entre(0, 9) : 'a' + Entre(0, 25));
                if (!codigo && tamanho < n) s += ' ', ++tamanho;
            }
        }
        return s;
    }

    std::mt19937_64 aleatorio_;
};

}  // namespace gerador_teste
