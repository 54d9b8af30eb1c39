// Which text of the registration file's statements each kind of server
// gets, and the parameters it binds (the Oracle and SQL Server texts are
// tested as text; the PostgreSQL ones run in RegistroPafServidor_test).
#include <gtest/gtest.h>

#include "jov/reports/Jov00001.hpp"
#include "jov/configuration/Srv_Registro.hpp"
#include "platform/registry/RegFile.hpp"

namespace jov {
namespace {

// Joins the names of a query's bound parameters in their order, one space apart, so one comparison
// checks both the names and their order; a query with no parameters gives an empty string.
std::string Parametros(TXQuery& q) {
  std::string nomes;
  for (std::size_t i = 0; i < q.GetParams().Count(); ++i) nomes += (nomes.empty() ? "" : " ") + q.GetParams()[i].name;
  return nomes;
}

// Each case loads one registry configuration, builds the data module from it, and looks for the
// dialect's pieces as substrings of the generated SQL texts.
TEST(FormularioRegistroPaf, EachKindOfServerGetsItsDialect) {
  struct Caso {
    const char* registro;
    // A2 day text and period end; stock outer join and its null function;
    // J1 cut to cents; the catalogue's order.
    const char *diaA2, *fimA2, *juncaoEstoque, *nuloEstoque, *corteJ1, *ordemCatalogo;
  };
  // The SQL Server case leaves ordemCatalogo null: its catalogue query must then hold no ORDER BY
  // at all.
  const Caso casos[] = {
      {"\"DBConnType\"=\"CORELAB\"\n\"UsedDatabase\"=\"ORACLE\"\n", "TO_CHAR(MV.DTMOVIMCAIXA, 'YYYYMMDD')",
       "MV.DTMOVIMCAIXA < :P_DATAFIM + 1", "PO.CDPRODUTO(+) = PR.CDPRODUTO AND PO.CDFILIAL(+) = :P_CDFILIAL",
       "NVL(PO.QTTOTALESTOQ, 0)", "SUM(TRUNC(IT.QTPRODVEND * (IT.VRUNITVEND + NVL(IT.VRUNITVENDCL, 0)), 2))",
       "ORDER BY PR.CDARVPROD"},
      {"\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"MSSQL\"\n", "CONVERT(VARCHAR(8), MV.DTMOVIMCAIXA, 112)",
       "MV.DTMOVIMCAIXA < DATEADD(DAY, 1, :P_DATAFIM)",
       "LEFT JOIN POSESTATU PO ON PO.CDPRODUTO = PR.CDPRODUTO AND PO.CDFILIAL = :P_CDFILIAL", "ISNULL(PO.QTTOTALESTOQ, 0)",
       "SUM(ROUND(IT.QTPRODVEND * (IT.VRUNITVEND + ISNULL(IT.VRUNITVENDCL, 0)), 2, 1))", nullptr},
      {"\"UsedDatabase\"=\"POSTGRESQL\"\n", "TO_CHAR(MV.DTMOVIMCAIXA, 'YYYYMMDD')",
       "MV.DTMOVIMCAIXA < CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'",
       "LEFT JOIN POSESTATU PO ON PO.CDPRODUTO = PR.CDPRODUTO AND PO.CDFILIAL = :P_CDFILIAL",
       "COALESCE(PO.QTTOTALESTOQ, 0)", "SUM(TRUNC(IT.QTPRODVEND * (IT.VRUNITVEND + COALESCE(IT.VRUNITVENDCL, 0)), 2))",
       "ORDER BY PR.CDARVPROD, PR.CDPRODUTO"},
  };
  for (const Caso& c : casos) {
    // Only DBConnType and UsedDatabase change between cases; they are parsed into an in-memory
    // store under the WebSrv key.
    platform::registry::MemoryStore store(platform::registry::ParseRegFile(
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n" +
        std::string(c.registro)));
    // The configuration has to be loaded before TdtmJOV is made, since the module's queries
    // already carry their dialect's text right after construction; the lambda hands each value
    // back unchanged.
    CarregarConfiguracaoRegistro(store, [](std::string_view s) { return std::string(s); });
    auto dtm = platform::component::MakeComponent<TdtmJOV>();
    const FormularioRegistroPaf& f = dtm->paf;
    const std::string a2 = f.a2NFCe.consulta->SQL().Text();
    EXPECT_NE(a2.find(c.diaA2), std::string::npos) << c.registro;
    EXPECT_NE(a2.find(c.fimA2), std::string::npos) << c.registro;
    const std::string estoque = f.produtoBanco.consulta->SQL().Text();
    EXPECT_NE(estoque.find(c.juncaoEstoque), std::string::npos) << c.registro;
    EXPECT_NE(estoque.find(c.nuloEstoque), std::string::npos) << c.registro;
    EXPECT_NE(f.nfceJ1.consulta->SQL().Text().find(c.corteJ1), std::string::npos) << c.registro;
    const std::string catalogo = f.adqTodosProdutos->SQL().Text();
    // ORDER BY must be present exactly when the case names an order, so an unexpected ordering
    // fails as much as a missing one.
    EXPECT_EQ(catalogo.find("ORDER BY") != std::string::npos, c.ordemCatalogo != nullptr) << c.registro;
    if (c.ordemCatalogo) {
      EXPECT_NE(catalogo.find(c.ordemCatalogo), std::string::npos) << c.registro;
    }
    // The same parameters on every server.
    EXPECT_EQ(Parametros(*f.a2NFCe.consulta), "P_DATA P_DATAFIM P_CDFILIAL P_CDCAIXA");
    EXPECT_EQ(Parametros(*f.s3.consulta), "P_CDFILIAL P_DATA P_DATAFIM");
    EXPECT_EQ(Parametros(*f.nfceJ2.consulta), "P_CDFILIAL P_DTINI P_DTFIM");
    EXPECT_EQ(Parametros(*f.adqProdutoFamSeg), "P_CDFILIAL P_CDSEGMER");
    // This update is compared whole, with its trailing CRLF, because its text is the same on every
    // server.
    EXPECT_EQ(f.acmDataEstoque->SQL().Text(), "UPDATE POSESTATU SET DTHOMOLOGAFOS = :P_DATAEST\r\n");
    // The module is released before the configuration is freed, on every pass, so the next case
    // builds from its own registry values.
    dtm.reset();
    LiberarConfiguracaoRegistro();
  }
}

}  // namespace
}  // namespace jov
