/*
 * Builds identification blocks of the report. The company's block is read from the first record of
 * the company dataset, taking each value from its first column or, when that is empty, from its
 * second. The fixed blocks of the software house and the application are upper-cased in their name
 * parts.
 */
#include "jov/reports/IdentificacaoRelatorio.hpp"

#include "jov/reports/CamposRelatorio.hpp"

namespace jov {

namespace {

// The software house's other registrations.
constexpr std::string_view kInscricaoMunicipalSoftwareHouse = "5081263049";
constexpr std::string_view kNomeSoftwareHouse = "Kalvori Software Ltda";

// The company's value, or the branch's when the company's is empty.
[[nodiscard]] std::string CompanhiaOuFilial(platform::data::ClientDataSet& empresa, std::string_view daEmpresa,
                              std::string_view daFilial) {
  std::string valor = empresa.FieldByName(daEmpresa).AsString();
  return valor.empty() ? empresa.FieldByName(daFilial).AsString() : valor;
}

}  // namespace

IdentificacaoEmpresa LerIdentificacaoEmpresa(platform::data::ClientDataSet& empresa) {
  empresa.First();
  IdentificacaoEmpresa id;
  std::string cnpj = RemoverMascara(CompanhiaOuFilial(empresa, "NRINSJUREMPR", "CDINSJUREMPR"));
  // Zeros go in front up to 14 digits, and AlinharDireita then keeps the first 14 of a longer one:
  // a 13-digit value gains one zero.
  if (cnpj.size() < 14) cnpj.insert(0, 14 - cnpj.size(), '0');
  id.cnpj = AlinharDireita(cnpj, 14);
  id.inscricaoEstadual = AlinharEsquerda(RemoverMascara(CompanhiaOuFilial(empresa, "NRINSCESTA", "CDINSCESTAEMPR")), 14);
  id.inscricaoMunicipal = AlinharEsquerda(RemoverMascara(CompanhiaOuFilial(empresa, "CDINSCMUNI", "CDINSCMUNIEMPR")), 14);
  id.nome = AlinharEsquerda(empresa.FieldByName("NMRAZSOCEMPR").AsString(), 50);
  return id;
}

// Four parts of 14, 14, 14 and 50 characters, 92 in all, the second always blanks.
std::string BlocoSoftwareHouse() {
  return AlinharDireita(kCnpjSoftwareHouse, 14) + std::string(14, ' ') + AlinharEsquerda(kInscricaoMunicipalSoftwareHouse, 14) +
         Maiusculas(AlinharEsquerda(kNomeSoftwareHouse, 50));
}

// Always 60 characters: the name cut or padded to 50, then the version to 10.
std::string BlocoAplicativo(std::string_view nomePaf, std::string_view versaoPaf) {
  return Maiusculas(AlinharEsquerda(nomePaf, 50)) + AlinharEsquerda(versaoPaf, 10);
}

}  // namespace jov
