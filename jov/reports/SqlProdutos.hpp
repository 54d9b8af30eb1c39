#pragma once
// The statements of the product list of the registration file (its P2
// records): the branch's sale parameters, the five catalogues a branch can
// sell from, the cash register's store and a product's tax. One text per
// kind of server where their dialects differ (Oracle, SQL Server, and
// PostgreSQL in the stores' third slot). Values are always parameters.

#include <string_view>

namespace jov::sql {

// ------------------------------------------------- the branch's settings

// The branch's point-of-sale product group; no row when it has none.
inline constexpr std::string_view kParamVend =
    "SELECT PV.CDGRPRODPDV FROM PARAVEND PV, GRUPPROD GP\r\n"
    "WHERE PV.CDGRPRODPDV = GP.CDGRUPPROD AND PV.CDFILIAL = :P_CDFILIAL";

inline constexpr std::string_view kParaVendModelo = "SELECT IDUTILMODPROD FROM PARAVEND WHERE CDFILIAL = :P_CDFILIAL";

#define JOV_FILIAL_COLUNAS                                                                             \
  "SELECT FI.CDFILIAL, FI.NMFILIAL, FI.CDSEGMER, FI.CDCLIENTE, PA.CDGRPRODPDV, PA.CDLOJA, PA.IDIMPCUPFIS,\r\n" \
  "       FI.IDCUMUPISCOFIL, FI.NRINSJURFILI\r\n"
inline constexpr std::string_view kFilial_ORACLE =
    JOV_FILIAL_COLUNAS
    "FROM FILIAL FI, PARAVEND PA\r\n"
    "WHERE PA.CDFILIAL(+) = FI.CDFILIAL AND FI.CDFILIAL = :P_CDFILIAL";
inline constexpr std::string_view kFilial_ANSI =
    JOV_FILIAL_COLUNAS
    "FROM FILIAL FI\r\n"
    "LEFT JOIN PARAVEND PA ON PA.CDFILIAL = FI.CDFILIAL\r\n"
    "WHERE FI.CDFILIAL = :P_CDFILIAL";
#undef JOV_FILIAL_COLUNAS

inline constexpr std::string_view kLoja = "SELECT CDLOJA FROM CAIXA WHERE CDFILIAL = :P_CDFILIAL AND CDCAIXA = :P_CDCAIXA";

inline constexpr std::string_view kAliqimpFis =
    "SELECT AL.VRPEALIMPFIS, AL.CDIMPOSTO, AL.IDTPIMPOSFIS, IP.CDINTIMPOSTO, IP.IDTRATIMPO\r\n"
    "FROM ALIQIMPFIS AL, IMPOSTO IP\r\n"
    "WHERE IP.CDIMPOSTO = AL.CDIMPOSTO AND AL.CDFILIAL = :P_CDFILIAL AND AL.CDPRODUTO = :P_CDPRODUTO";

// ------------------------------------------------------- the catalogues

// The columns of every catalogue: the product under its fiscal print name
// when it has one, its sale family in the branch.
#define JOV_PRODUTO_COLUNAS(NULO)                                                                      \
  "SELECT PR.CDPRODUTO, " NULO "(PR.NMPRODIMPFIS, PR.NMPRODUTO) AS NMPRODUTO, PR.CDARVPROD, PR.IDPESAPROD,\r\n" \
  "       PR.QTTARAPROD, FA.CDFAMILISALD, FA.IDPERMREFEXTRA, PR.SGUNIDADE, PR.IDTIPOCOMPPROD, PR.IDIMPPRODUTO,\r\n" \
  "       PR.DTINIVGPROMOC, PR.DTFINVGPROMOC, PR.CDBARPRODUTO, PR.CDPRODINTE, PR.CDPROTECLADO, PR.IDORIGPRODPR,\r\n" \
  "       PR.IDCONTROLAREFIL, PR.IDTPPRODDEBCONS, PR.VRMINCONSUMODEB, PR.CDCEST, PR.CDCLASFISC\r\n"
#define JOV_PRODUTO_ORACLE                                                                             \
  JOV_PRODUTO_COLUNAS("NVL")                                                                           \
  "FROM PRODUTO PR, FAMSALDOPROD FA\r\n"                                                               \
  "WHERE FA.CDPRODUTO(+) = PR.CDPRODUTO AND FA.CDFILIAL(+) = :P_CDFILIAL\r\n"                           \
  "  AND "
#define JOV_PRODUTO_ANSI(NULO)                                                                         \
  JOV_PRODUTO_COLUNAS(NULO)                                                                            \
  "FROM PRODUTO PR\r\n"                                                                                \
  "LEFT JOIN FAMSALDOPROD FA ON FA.CDPRODUTO = PR.CDPRODUTO AND FA.CDFILIAL = :P_CDFILIAL\r\n"          \
  "WHERE "

#define JOV_NIVEL_MAIS_ALTO "PR.CDNVPRODUTO = (SELECT MAX(P2.CDNVPRODUTO) FROM PRODUTO P2)"
#define JOV_ATIVO "(PR.IDPRODATIVPR IS NULL OR PR.IDPRODATIVPR = 'S')"
#define JOV_DO_SEGMENTO                                                                                \
  "EXISTS (SELECT 1 FROM PRODUTOSEG PS WHERE PS.CDPRODUTO = PR.CDPRODUTO AND PS.CDSEGMER = :P_CDSEGMER)"
#define JOV_DO_GRUPO                                                                                   \
  "EXISTS (SELECT 1 FROM PRSUBGRPROD SG, PARAVEND PV\r\n"                                              \
  "          WHERE SG.CDPRODUTO = PR.CDPRODUTO AND SG.CDGRUPPROD = PV.CDGRPRODPDV\r\n"                 \
  "            AND PV.CDFILIAL = :P_CDFILIAL AND (SG.CDFILISUBGR = 'P' OR SG.CDFILISUBGR = :P_CDFILIAL))"

// The highest product level, the products with a model row.
#define JOV_MODFILI                                                                                    \
  JOV_NIVEL_MAIS_ALTO "\r\n  AND EXISTS (SELECT 1 FROM PRODMODFILI PM WHERE PM.CDPRODUTO = PR.CDPRODUTO)"
inline constexpr std::string_view kProdutoModFili_ORACLE = JOV_PRODUTO_ORACLE JOV_MODFILI "\r\nORDER BY PR.CDARVPROD";
inline constexpr std::string_view kProdutoModFili_MSSQL = JOV_PRODUTO_ANSI("ISNULL") JOV_MODFILI;
inline constexpr std::string_view kProdutoModFili_POSTGRESQL =
    JOV_PRODUTO_ANSI("COALESCE") JOV_MODFILI "\r\nORDER BY PR.CDARVPROD, PR.CDPRODUTO";
#undef JOV_MODFILI

// Every product of the highest level.
inline constexpr std::string_view kTodosProdutos_ORACLE = JOV_PRODUTO_ORACLE JOV_NIVEL_MAIS_ALTO "\r\nORDER BY PR.CDARVPROD";
inline constexpr std::string_view kTodosProdutos_MSSQL = JOV_PRODUTO_ANSI("ISNULL") JOV_NIVEL_MAIS_ALTO;
inline constexpr std::string_view kTodosProdutos_POSTGRESQL =
    JOV_PRODUTO_ANSI("COALESCE") JOV_NIVEL_MAIS_ALTO "\r\nORDER BY PR.CDARVPROD, PR.CDPRODUTO";

// The active products of the branch's market segment.
#define JOV_SEG JOV_ATIVO "\r\n  AND " JOV_DO_SEGMENTO "\r\nORDER BY PR.CDPRODUTO"
inline constexpr std::string_view kProdutoSeg_ORACLE = JOV_PRODUTO_ORACLE JOV_SEG;
inline constexpr std::string_view kProdutoSeg_MSSQL = JOV_PRODUTO_ANSI("ISNULL") JOV_SEG;
inline constexpr std::string_view kProdutoSeg_POSTGRESQL = JOV_PRODUTO_ANSI("COALESCE") JOV_SEG;
#undef JOV_SEG

// The active products of the branch's point-of-sale group, in the group of
// every branch ("P") or of this one.
#define JOV_FAM JOV_ATIVO "\r\n  AND " JOV_DO_GRUPO "\r\nORDER BY PR.CDPRODUTO"
inline constexpr std::string_view kProdutoFam_ORACLE = JOV_PRODUTO_ORACLE JOV_FAM;
inline constexpr std::string_view kProdutoFam_MSSQL = JOV_PRODUTO_ANSI("ISNULL") JOV_FAM;
inline constexpr std::string_view kProdutoFam_POSTGRESQL = JOV_PRODUTO_ANSI("COALESCE") JOV_FAM;
#undef JOV_FAM

// Both: the segment's active products that are in the group as well.
#define JOV_FAMSEG JOV_ATIVO "\r\n  AND " JOV_DO_SEGMENTO "\r\n  AND " JOV_DO_GRUPO "\r\nORDER BY PR.CDPRODUTO"
inline constexpr std::string_view kProdutoFamSeg_ORACLE = JOV_PRODUTO_ORACLE JOV_FAMSEG;
inline constexpr std::string_view kProdutoFamSeg_MSSQL = JOV_PRODUTO_ANSI("ISNULL") JOV_FAMSEG;
inline constexpr std::string_view kProdutoFamSeg_POSTGRESQL = JOV_PRODUTO_ANSI("COALESCE") JOV_FAMSEG;
#undef JOV_FAMSEG

#undef JOV_DO_GRUPO
#undef JOV_DO_SEGMENTO
#undef JOV_ATIVO
#undef JOV_NIVEL_MAIS_ALTO
#undef JOV_PRODUTO_ANSI
#undef JOV_PRODUTO_ORACLE
#undef JOV_PRODUTO_COLUNAS

}  // namespace jov::sql
