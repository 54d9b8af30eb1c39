/*
 * Builds a CF-e sale document as one string: a fixed header, then one item per number from one of
 * two printf templates, then a totals and signature template. The totals are filled with sums kept
 * in integer cents while the items are written. Each template's amounts are fixed, so every total
 * is its per-item constants times the number of items of that kind.
 */
#include "bench/CfeDocument.hpp"

#include <cstdio>

namespace kx_bench {

namespace {

// The header has no format specifiers; it is copied as it stands and never passed to snprintf.
constexpr const char* kHeader = R"(<?xml version="1.0" encoding="UTF-8"?>
<CFe>
  <infCFe Id="CFe35261211111111000191590000123450000012345671" versao="0.08" versaoDadosEnt="0.08" versaoSB="010000">
    <ide>
      <cUF>35</cUF>
      <cNF>123456</cNF>
      <mod>59</mod>
      <nserieSAT>900012345</nserieSAT>
      <nCFe>000123</nCFe>
      <dEmi>20261216</dEmi>
      <hEmi>101530</hEmi>
      <cDV>1</cDV>
      <tpAmb>1</tpAmb>
      <CNPJ>22222222000191</CNPJ>
      <signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>
      <assinaturaQRCODE>Q5DLkpdRijIRGY6YSSNsTWK1TztHL1vD0V1Jc4spo/CEUqICEb9SFy82ym8EhBRZjbh3btsZhF+sjHqEMR159i4agru9x6KsepK/q0E2e5xlU5cv3m1woYfgHyOkWDNcSdMsS6bBh2Bpq6s89yJ9Q6qh/J8YHi306ce9Tqb/drKvN2XdE5noRSS32TAWuaQEVd7u+TrvXlOQsE3fHR1D5f1saUwQLPSdIv01NF6Ny7jZwjCwv1uNDgGZONJdlTJ6p0ccqnZvuE70aHOI09elpjEO6Cd+orI7XHHrFCwhFhAcbalc+ZfO5b/+vkyAHS6CYVFCDtYR9Hi5qgdk31v23w==</assinaturaQRCODE>
      <numeroCaixa>001</numeroCaixa>
    </ide>
    <emit>
      <CNPJ>11111111000191</CNPJ>
      <xNome>Padaria São João &amp; Filhos Ltda</xNome>
      <xFant>Padaria São João</xFant>
      <enderEmit>
        <xLgr>Rua das Acácias</xLgr>
        <nro>1500</nro>
        <xCpl>Loja 2</xCpl>
        <xBairro>Jardim Paulista</xBairro>
        <xMun>São Paulo</xMun>
        <CEP>01415000</CEP>
      </enderEmit>
      <IE>111111111111</IE>
      <IM>1234567</IM>
      <cRegTrib>3</cRegTrib>
      <indRatISSQN>N</indRatISSQN>
    </emit>
    <dest>
      <CPF>12345678909</CPF>
      <xNome>José da Silva</xNome>
    </dest>
)";

// Item n (from 1) of the first kind: 3 kg at 3.335, 10.01.
constexpr const char* kTaxedItem = R"(    <det nItem="%d">
      <prod>
        <cProd>%04d</cProd>
        <cEAN>7891234567895</cEAN>
        <xProd>Pão francês %d</xProd>
        <NCM>19059090</NCM>
        <CFOP>5102</CFOP>
        <uCom>kg</uCom>
        <qCom>3.0000</qCom>
        <vUnCom>3.335</vUnCom>
        <vProd>10.01</vProd>
        <indRegra>A</indRegra>
        <vItem>10.01</vItem>
      </prod>
      <imposto>
        <vItem12741>1.23</vItem12741>
        <ICMS>
          <ICMS00>
            <Orig>0</Orig>
            <CST>00</CST>
            <pICMS>18.00</pICMS>
            <vICMS>1.80</vICMS>
          </ICMS00>
        </ICMS>
        <PIS>
          <PISAliq>
            <CST>01</CST>
            <vBC>10.01</vBC>
            <pPIS>0.0165</pPIS>
            <vPIS>0.17</vPIS>
          </PISAliq>
        </PIS>
        <COFINS>
          <COFINSAliq>
            <CST>01</CST>
            <vBC>10.01</vBC>
            <pCOFINS>0.0760</pCOFINS>
            <vCOFINS>0.76</vCOFINS>
          </COFINSAliq>
        </COFINS>
      </imposto>
    </det>
)";

// Item n of the second kind: 2 at 1.245 = 2.49, less 0.10, 2.39.
constexpr const char* kSimpleItem = R"(    <det nItem="%d">
      <prod>
        <cProd>%04d</cProd>
        <cEAN>SEM GTIN</cEAN>
        <xProd>Café &lt;coado&gt; 200ml nº %d</xProd>
        <CFOP>5102</CFOP>
        <uCom>un</uCom>
        <qCom>2.0000</qCom>
        <vUnCom>1.245</vUnCom>
        <vProd>2.49</vProd>
        <indRegra>T</indRegra>
        <vDesc>0.10</vDesc>
        <vItem>2.39</vItem>
      </prod>
      <imposto>
        <ICMS>
          <ICMSSN102>
            <Orig>0</Orig>
            <CSOSN>102</CSOSN>
          </ICMSSN102>
        </ICMS>
        <PIS><PISSN><CST>49</CST></PISSN></PIS>
        <COFINS><COFINSSN><CST>49</CST></COFINSSN></COFINS>
      </imposto>
    </det>
)";

// Eight %s slots, filled in order with ICMS, products, discounts, PIS, COFINS, the total, the
// 12741 tax sum and the total again as the payment, so vMP always equals vCFe and the change stays
// 0.00.
constexpr const char* kTotals = R"(    <total>
      <ICMSTot>
        <vICMS>%s</vICMS>
        <vProd>%s</vProd>
        <vDesc>%s</vDesc>
        <vPIS>%s</vPIS>
        <vCOFINS>%s</vCOFINS>
        <vPISST>0.00</vPISST>
        <vCOFINSST>0.00</vCOFINSST>
        <vOutro>0.00</vOutro>
      </ICMSTot>
      <vCFe>%s</vCFe>
      <vCFeLei12741>%s</vCFeLei12741>
    </total>
    <pgto>
      <MP><cMP>01</cMP><vMP>%s</vMP></MP>
      <vTroco>0.00</vTroco>
    </pgto>
    <infAdic>
      <infCpl>Obrigado pela preferência! Volte sempre.</infCpl>
      <obsFisco xCampo="Lei 12.741/2012"><xTexto>Valor aproximado dos tributos</xTexto></obsFisco>
    </infAdic>
  </infCFe>
  <Signature xmlns="http://www.w3.org/2000/09/xmldsig#">
    <SignedInfo>
      <CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
      <SignatureMethod Algorithm="http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"/>
      <Reference URI="#CFe35261211111111000191590000123450000012345671">
        <Transforms>
          <Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/>
          <Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/>
        </Transforms>
        <DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/>
        <DigestValue>pePcOYfIU+b59qGayJiJj492D9fWVhqKHRX1mZuAOck=</DigestValue>
      </Reference>
    </SignedInfo>
    <SignatureValue>Xu3MDgEjbSw9xGbMV5jqnKVcMLMvIdhnwxmcw4oG5JqBd2FVy7ZvLJeLYZTFVeiwJb2ao0hOqwYmEFGiN9HslvmYWvGhBZNx2vSJAhZoqMpLOZ0eFxBhEpzXdS3B7nvi==</SignatureValue>
    <KeyInfo>
      <X509Data>
        <X509Certificate>MIIGsDCCBJigAwIBAgIJARjgAAAAAAAAMA0GCSqGSIb3DQEBCwUAMGcxCzAJBgNVBAYTAkJS</X509Certificate>
      </X509Data>
    </KeyInfo>
  </Signature>
</CFe>
)";

// Cents as "12.34".
std::string Amount(long long cents)
{
    char text[32];
    // Integer division and remainder split the cents, so 1001 prints as "10" and "01", giving
    // "10.01". The callers pass only sums that are zero or more.
    std::snprintf(text, sizeof text, "%lld.%02lld", cents / 100, cents % 100);
    return text;
}

}  // namespace

std::string CfeSale(int items)
{
    std::string xml = kHeader;
    // snprintf truncates rather than writes past these 4096 bytes if a template expands beyond
    // them.
    char buffer[4096];
    // Sums are kept in cents as integers so that they add exactly; 100 items give products 50 ×
    // 1001 + 50 × 249 = 62500, that is 625.00.
    long long icms = 0, products = 0, discounts = 0, pis = 0, cofins = 0, total = 0, taxes = 0;
    // With items 0 or less the loop never runs, and every amount prints as 0.00.
    for (int n = 1; n <= items; ++n) {
        // Odd n takes the taxed template and even n the simple one, so items = 3 gives two taxed
        // items and one simple one.
        const bool taxed = n % 2 == 1;
        // Both templates use %d three times: nItem, the %04d product code and the number in the
        // name, so n = 7 gives the code 0007.
        std::snprintf(buffer, sizeof buffer, taxed ? kTaxedItem : kSimpleItem, n, n, n);
        xml += buffer;
        if (taxed) {
            // These constants match the taxed template: vICMS 1.80, vProd and vItem 10.01, vPIS
            // 0.17, vCOFINS 0.76 and vItem12741 1.23.
            icms += 180, products += 1001, pis += 17, cofins += 76, total += 1001, taxes += 123;
        } else {
            // A simple item has vProd 2.49, vDesc 0.10 and vItem 2.39, and adds nothing to the
            // ICMS, PIS, COFINS or 12741 sums.
            products += 249, discounts += 10, total += 239;
        }
    }
    // For items = 2 this gives ICMS 1.80, products 12.50, discounts 0.10, PIS 0.17, COFINS 0.76,
    // total 12.40 and taxes 1.23.
    std::snprintf(buffer, sizeof buffer, kTotals, Amount(icms).c_str(), Amount(products).c_str(),
                  Amount(discounts).c_str(), Amount(pis).c_str(), Amount(cofins).c_str(),
                  Amount(total).c_str(), Amount(taxes).c_str(), Amount(total).c_str());
    xml += buffer;
    return xml;
}

}  // namespace kx_bench
