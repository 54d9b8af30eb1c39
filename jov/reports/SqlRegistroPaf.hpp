#pragma once
// The statements of the registration file (U1 to J2): one text per kind of
// server where their dialects differ (Oracle, SQL Server, and PostgreSQL in
// the stores' third slot). Values are always parameters.
//
// They keep the rules of the report statements (SqlRelatorios.hpp): a
// date-time lies in a period when it is at or after the first day and
// before the day after the last one, so the last day counts whole, and the
// dates are bound as dates. Where the file's order is not the query's
// business otherwise, the statements end in an order of their own, so that
// the same data always gives the same file (and the same signature).

#include <string_view>

namespace jov::sql {

// --------------------------------------------------------- stock date

// The same text on every server.
inline constexpr std::string_view kMaxDTTurcaixa = "SELECT MAX(DTMOVTURCAIX) AS DATA FROM TURCAIXA";
// Every stock position of the database, of every branch.
inline constexpr std::string_view kDataEstoque = "UPDATE POSESTATU SET DTHOMOLOGAFOS = :P_DATAEST";

// ----------------------------------------------------------------- A2

// Daily totals of the cash register's sale receipts that were no fiscal
// coupon (no series), per kind of payment.
#define JOV_A2(DIA, ATE)                                                                               \
  "SELECT (SELECT TP.IDTIPORECE FROM TIPORECE TP WHERE TP.CDTIPORECE = MV.CDTIPORECE) AS IDTIPORECE,\r\n" \
  "       (SELECT TP.NMTIPORECE FROM TIPORECE TP WHERE TP.CDTIPORECE = MV.CDTIPORECE) AS NMTIPORECE,\r\n" \
  "       SUM(MV.VRMOVIVEND) AS TOTAL, " DIA " AS DATA_MOVIMENTO, '1' AS TIPO\r\n"                          \
  "FROM MOVCAIXA MV\r\n"                                                                                  \
  "JOIN VENDA V ON V.CDFILIAL = MV.CDFILIAL AND V.CDCAIXA = MV.CDCAIXA AND V.NRSEQVENDA = MV.NRSEQVENDA\r\n" \
  "WHERE MV.DTMOVIMCAIXA >= :P_DATA AND MV.DTMOVIMCAIXA < " ATE "\r\n"                                    \
  "  AND MV.IDTIPOMOVIVE = 'E'\r\n"                                                                       \
  "  AND MV.CDFILIAL = :P_CDFILIAL AND MV.CDCAIXA = :P_CDCAIXA\r\n"                                        \
  "  AND MV.NRSEQVENDA IS NOT NULL AND V.NRSERIEVND IS NULL\r\n"                                           \
  "GROUP BY MV.CDTIPORECE, MV.DTMOVIMCAIXA\r\n"                                                           \
  "ORDER BY DATA_MOVIMENTO, MV.CDTIPORECE"

inline constexpr std::string_view kA2NFCe_ORACLE = JOV_A2("TO_CHAR(MV.DTMOVIMCAIXA, 'YYYYMMDD')", ":P_DATAFIM + 1");
inline constexpr std::string_view kA2NFCe_MSSQL =
    JOV_A2("CONVERT(VARCHAR(8), MV.DTMOVIMCAIXA, 112)", "DATEADD(DAY, 1, :P_DATAFIM)");
inline constexpr std::string_view kA2NFCe_POSTGRESQL =
    JOV_A2("TO_CHAR(MV.DTMOVIMCAIXA, 'YYYYMMDD')", "CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'");
#undef JOV_A2

// ----------------------------------------------------------------- E2

// The products of the highest level with their stock positions in the
// branch; one without a position gives one row with 0.
#define JOV_ESTOQUE_COLUNAS(NULO)                                                                      \
  "SELECT PR.CDPRODUTO, PR.CDARVPROD, PR.NMPRODUTO, " NULO "(PO.QTTOTALESTOQ, 0) AS QTESTOQDIA,\r\n"    \
  "       PR.SGUNIDADE, PR.CDBARPRODUTO AS CDPRODIMPFIS, PR.CDCEST, PR.CDCLASFISC\r\n"
#define JOV_NIVEL_MAIS_ALTO "PR.CDNVPRODUTO = (SELECT MAX(P2.CDNVPRODUTO) FROM PRODUTO P2)"

inline constexpr std::string_view kProdutoBanco_ORACLE =
    JOV_ESTOQUE_COLUNAS("NVL")
    "FROM PRODUTO PR, POSESTATU PO\r\n"
    "WHERE PO.CDPRODUTO(+) = PR.CDPRODUTO AND PO.CDFILIAL(+) = :P_CDFILIAL\r\n"
    "  AND " JOV_NIVEL_MAIS_ALTO "\r\n"
    "ORDER BY PR.CDPRODUTO, QTESTOQDIA";
#define JOV_ESTOQUE_ANSI(NULO)                                                                         \
  JOV_ESTOQUE_COLUNAS(NULO)                                                                            \
  "FROM PRODUTO PR\r\n"                                                                                \
  "LEFT JOIN POSESTATU PO ON PO.CDPRODUTO = PR.CDPRODUTO AND PO.CDFILIAL = :P_CDFILIAL\r\n"              \
  "WHERE " JOV_NIVEL_MAIS_ALTO "\r\n"                                                                  \
  "ORDER BY PR.CDPRODUTO, QTESTOQDIA"
inline constexpr std::string_view kProdutoBanco_MSSQL = JOV_ESTOQUE_ANSI("ISNULL");
inline constexpr std::string_view kProdutoBanco_POSTGRESQL = JOV_ESTOQUE_ANSI("COALESCE");
#undef JOV_ESTOQUE_ANSI
#undef JOV_ESTOQUE_COLUNAS
#undef JOV_NIVEL_MAIS_ALTO

// ------------------------------------------------------------ S2, S3

// The table and order accounts of the system's own origins opened on a day
// of the period, at any time of it. Account, order and table numbers are
// numbered per branch, so every join holds the branch too.
#define JOV_CONTAS_ABERTAS(ABER, HORA, ATE)                                                            \
  "SELECT M.NRMESA, C.DSCOMANDA, " ABER " AS DATA_ABER, " HORA " AS HORA_ABERTURA,\r\n"                  \
  "       M.IDSTMESAAUX AS SITUACAO_MESA, V.NRVENDAREST,\r\n"                                           \
  "       SUM(IT.QTPRODCOMVEN * CASE WHEN IT.IDSTPRCOMVEN = '6' THEN 0 ELSE IT.VRPRECCOMVEN END) AS TOTIT\r\n" \
  "FROM MESA M, COMANDAVEN C, VENDAREST V, ITCOMANDAVEN IT\r\n"                                         \
  "WHERE V.CDFILIAL = :P_CDFILIAL AND M.CDFILIAL = V.CDFILIAL AND C.CDFILIAL = V.CDFILIAL\r\n"           \
  "  AND IT.CDFILIAL = V.CDFILIAL AND V.NRMESA = M.NRMESA\r\n"                                          \
  "  AND C.NRVENDAREST = V.NRVENDAREST AND IT.NRVENDAREST = V.NRVENDAREST AND IT.NRCOMANDA = C.NRCOMANDA\r\n" \
  "  AND C.IDORGCMDVENDA IN ('MES_FOS', 'CMD_FOS')\r\n"                                                 \
  "  AND V.DTHRABERMESA >= :P_DATA AND V.DTHRABERMESA < " ATE "\r\n"                                    \
  "GROUP BY M.NRMESA, C.DSCOMANDA, M.IDSTMESAAUX, V.DTHRABERMESA, V.NRVENDAREST\r\n"                    \
  "ORDER BY V.DTHRABERMESA, V.NRVENDAREST, C.DSCOMANDA"

inline constexpr std::string_view kS2OPEN_ORACLE = JOV_CONTAS_ABERTAS(
    "TO_CHAR(V.DTHRABERMESA, 'YYYYMMDD')", "TO_CHAR(V.DTHRABERMESA, 'HH24:MI:SS')", ":P_DATAFIM + 1");
inline constexpr std::string_view kS2OPEN_MSSQL = JOV_CONTAS_ABERTAS(
    "CONVERT(VARCHAR(8), V.DTHRABERMESA, 112)", "CONVERT(VARCHAR(8), V.DTHRABERMESA, 8)", "DATEADD(DAY, 1, :P_DATAFIM)");
inline constexpr std::string_view kS2OPEN_POSTGRESQL =
    JOV_CONTAS_ABERTAS("TO_CHAR(V.DTHRABERMESA, 'YYYYMMDD')", "TO_CHAR(V.DTHRABERMESA, 'HH24:MI:SS')",
                       "CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'");
#undef JOV_CONTAS_ABERTAS

// The items of those accounts.
#define JOV_ITENS_CONTAS(ABER, HORA, ATE)                                                              \
  "SELECT V.NRMESA, C.DSCOMANDA, " ABER " AS DATA_ABER, " HORA " AS HORA_ABERTURA,\r\n"                  \
  "       P.CDPRODUTO, P.CDBARPRODUTO, P.NMPRODUTO AS DESCRICAO, I.QTPRODCOMVEN AS QUANTIDADE,\r\n"      \
  "       P.SGUNIDADE AS UNIDADE, I.VRPRECCOMVEN AS VALOR_UNITARIO, I.NRPRODCOMVEN\r\n"                  \
  "FROM ITCOMANDAVEN I, COMANDAVEN C, VENDAREST V, PRODUTO P\r\n"                                       \
  "WHERE V.CDFILIAL = :P_CDFILIAL AND I.CDFILIAL = V.CDFILIAL AND C.CDFILIAL = V.CDFILIAL\r\n"           \
  "  AND I.NRVENDAREST = V.NRVENDAREST AND C.NRVENDAREST = V.NRVENDAREST AND I.NRCOMANDA = C.NRCOMANDA\r\n" \
  "  AND C.IDORGCMDVENDA IN ('MES_FOS', 'CMD_FOS')\r\n"                                                 \
  "  AND V.DTHRABERMESA >= :P_DATA AND V.DTHRABERMESA < " ATE "\r\n"                                    \
  "  AND I.CDPRODUTO = P.CDPRODUTO\r\n"                                                                 \
  "GROUP BY V.NRMESA, C.DSCOMANDA, V.DTHRABERMESA, P.CDPRODUTO, P.CDBARPRODUTO, P.NMPRODUTO,\r\n"       \
  "         I.QTPRODCOMVEN, P.SGUNIDADE, I.VRPRECCOMVEN, I.NRPRODCOMVEN, V.NRVENDAREST\r\n"              \
  "ORDER BY V.DTHRABERMESA, V.NRVENDAREST, C.DSCOMANDA, I.NRPRODCOMVEN"

inline constexpr std::string_view kS3_ORACLE = JOV_ITENS_CONTAS(
    "TO_CHAR(V.DTHRABERMESA, 'YYYYMMDD')", "TO_CHAR(V.DTHRABERMESA, 'HH24:MI:SS')", ":P_DATAFIM + 1");
inline constexpr std::string_view kS3_MSSQL = JOV_ITENS_CONTAS(
    "CONVERT(VARCHAR(8), V.DTHRABERMESA, 112)", "CONVERT(VARCHAR(8), V.DTHRABERMESA, 8)", "DATEADD(DAY, 1, :P_DATAFIM)");
inline constexpr std::string_view kS3_POSTGRESQL =
    JOV_ITENS_CONTAS("TO_CHAR(V.DTHRABERMESA, 'YYYYMMDD')", "TO_CHAR(V.DTHRABERMESA, 'HH24:MI:SS')",
                     "CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'");
#undef JOV_ITENS_CONTAS

// ------------------------------------------------------------ J1, J2

// An item's gross: quantity times unit and client price, cut to cents.
#define JOV_BRUTO(CORTE, NULO) CORTE "(IT.QTPRODVEND * (IT.VRUNITVEND + " NULO "(IT.VRUNITVENDCL, 0))"

// The NFC-e documents of the branch in the period with their totals.
#define JOV_J1(CORTE, FIM_CORTE, NULO, SUB, ATE)                                                       \
  "SELECT VE.NRACESSOCANC, VE.NRACESSONFCE, VE.NRNOTAFISCALCE, VE.DTEMISSAONFCE, VE.NRINSCRCONS,\r\n"    \
  "       " SUB "(VE.NRACESSONFCE, 23, 3) AS SERIE, " SUB "(VE.NRACESSONFCE, 35, 1) AS TPEMIS,\r\n"       \
  "       SUM(" JOV_BRUTO(CORTE, NULO) FIM_CORTE ") AS TOTAL,\r\n"                                       \
  "       SUM(" JOV_BRUTO(CORTE, NULO) FIM_CORTE " - " NULO "(IT.VRDESITVEND, 0) + " NULO                  \
  "(IT.VRACRITVEND, 0)) AS TOTALLIQUIDO,\r\n"                                                           \
  "       SUM(" NULO "(IT.VRDESITVEND, 0)) AS DESCONTO, SUM(" NULO "(IT.VRACRITVEND, 0)) AS ACRESCIMO\r\n" \
  "FROM VENDA VE\r\n"                                                                                   \
  "JOIN ITEMVENDA IT ON IT.CDFILIAL = VE.CDFILIAL AND IT.CDCAIXA = VE.CDCAIXA AND IT.NRSEQVENDA = VE.NRSEQVENDA\r\n" \
  "WHERE VE.IDTPEMISVEND = 'N' AND VE.CDFILIAL = :P_CDFILIAL\r\n"                                        \
  "  AND VE.DTENTRVENDA >= :P_DTINI AND VE.DTENTRVENDA < " ATE "\r\n"                                   \
  "GROUP BY VE.NRACESSOCANC, VE.NRACESSONFCE, VE.NRNOTAFISCALCE, VE.DTEMISSAONFCE, VE.NRINSCRCONS\r\n"  \
  "ORDER BY VE.DTEMISSAONFCE, VE.NRACESSONFCE"

inline constexpr std::string_view kNFCeJ1_ORACLE = JOV_J1("TRUNC", ", 2)", "NVL", "SUBSTR", ":P_DTFIM + 1");
inline constexpr std::string_view kNFCeJ1_MSSQL =
    JOV_J1("ROUND", ", 2, 1)", "ISNULL", "SUBSTRING", "DATEADD(DAY, 1, :P_DTFIM)");
inline constexpr std::string_view kNFCeJ1_POSTGRESQL =
    JOV_J1("TRUNC", ", 2)", "COALESCE", "SUBSTR", "CAST(:P_DTFIM AS TIMESTAMP) + INTERVAL '1 day'");
#undef JOV_J1

// The items of the documents issued in contingency (emission type 9), one
// row per item with its own net value; the product's code as the branch
// sends it in the XML (bar code "S", external code "X", else its tree
// code). An item may have several tax rows (ICMS and its poverty fund, of
// one rate or two): its tax is the row of the highest rate (one without a
// rate last, then the lowest tax code), taken from the tax rows of the
// same documents; an item without any is untaxed, "N".
#define JOV_J2(CORTE, FIM_CORTE, NULO, SUB, ATE)                                                       \
  "SELECT VE.DTEMISSAONFCE, IT.NRSEQUITVEND,\r\n"                                                       \
  "       CASE PV.IDENVIACDBARXML WHEN 'S' THEN " NULO "(PR.CDBARPRODUTO, PR.CDARVPROD)\r\n"             \
  "                               WHEN 'X' THEN " NULO "(PE.CDPRODUTOEXT, PR.CDARVPROD)\r\n"             \
  "                               ELSE PR.CDARVPROD END AS CDARVPROD,\r\n"                              \
  "       PR.NMPRODUTO, IT.QTPRODVEND, PR.SGUNIDADE, IT.VRUNITVEND, IT.VRDESITVEND, IT.VRACRITVEND,\r\n"  \
  "       " JOV_BRUTO(CORTE, NULO) FIM_CORTE " - " NULO "(IT.VRDESITVEND, 0) + " NULO                      \
  "(IT.VRACRITVEND, 0) AS TOTALLIQUIDO,\r\n"                                                            \
  "       VE.NRNOTAFISCALCE, " SUB "(VE.NRACESSONFCE, 23, 3) AS SERIE, VE.NRACESSONFCE,\r\n"              \
  "       CASE WHEN TX.NRSEQUITVEND IS NULL THEN 'N' ELSE TX.IDTPIMPOSFIS END AS IDTPIMPOSFIS,\r\n"       \
  "       TX.VRPEALPRODIT\r\n"                                                                          \
  "FROM VENDA VE\r\n"                                                                                   \
  "JOIN ITEMVENDA IT ON IT.CDFILIAL = VE.CDFILIAL AND IT.CDCAIXA = VE.CDCAIXA AND IT.NRSEQVENDA = VE.NRSEQVENDA\r\n" \
  "JOIN PARAVEND PV ON PV.CDFILIAL = VE.CDFILIAL\r\n"                                                   \
  "JOIN PRODUTO PR ON PR.CDPRODUTO = IT.CDPRODUTO\r\n"                                                  \
  "LEFT JOIN PRODEXTERNO PE ON PE.CDPRODUTO = PR.CDPRODUTO\r\n"                                         \
  "LEFT JOIN (SELECT IP.CDCAIXA, IP.NRSEQVENDA, IP.NRSEQUITVEND, IM.IDTPIMPOSFIS, IP.VRPEALPRODIT,\r\n"  \
  "                  ROW_NUMBER() OVER (PARTITION BY IP.CDCAIXA, IP.NRSEQVENDA, IP.NRSEQUITVEND\r\n"      \
  "                                     ORDER BY CASE WHEN IP.VRPEALPRODIT IS NULL THEN 1 ELSE 0 END,\r\n" \
  "                                              IP.VRPEALPRODIT DESC, IP.CDIMPOSTO) AS ORDEM\r\n"      \
  "           FROM VENDA VI\r\n"                                                                        \
  "           JOIN ITVENDAIMPOS IP ON IP.CDFILIAL = VI.CDFILIAL AND IP.CDCAIXA = VI.CDCAIXA\r\n"        \
  "                               AND IP.NRSEQVENDA = VI.NRSEQVENDA\r\n"                                \
  "           JOIN IMPOSTO IM ON IM.CDIMPOSTO = IP.CDIMPOSTO\r\n"                                       \
  "           WHERE VI.CDFILIAL = :P_CDFILIAL\r\n"                                                      \
  "             AND VI.DTENTRVENDA >= :P_DTINI AND VI.DTENTRVENDA < " ATE ") TX\r\n"                    \
  "  ON TX.CDCAIXA = IT.CDCAIXA AND TX.NRSEQVENDA = IT.NRSEQVENDA AND TX.NRSEQUITVEND = IT.NRSEQUITVEND\r\n" \
  " AND TX.ORDEM = 1\r\n"                                                                               \
  "WHERE VE.IDTPEMISVEND = 'N' AND " SUB "(VE.NRACESSONFCE, 35, 1) = '9'\r\n"                           \
  "  AND VE.CDFILIAL = :P_CDFILIAL\r\n"                                                                 \
  "  AND VE.DTENTRVENDA >= :P_DTINI AND VE.DTENTRVENDA < " ATE "\r\n"                                   \
  "ORDER BY VE.DTEMISSAONFCE, VE.NRACESSONFCE, IT.NRSEQUITVEND"

inline constexpr std::string_view kNFCeJ2_ORACLE = JOV_J2("TRUNC", ", 2)", "NVL", "SUBSTR", ":P_DTFIM + 1");
inline constexpr std::string_view kNFCeJ2_MSSQL =
    JOV_J2("ROUND", ", 2, 1)", "ISNULL", "SUBSTRING", "DATEADD(DAY, 1, :P_DTFIM)");
inline constexpr std::string_view kNFCeJ2_POSTGRESQL =
    JOV_J2("TRUNC", ", 2)", "COALESCE", "SUBSTR", "CAST(:P_DTFIM AS TIMESTAMP) + INTERVAL '1 day'");
#undef JOV_J2
#undef JOV_BRUTO

}  // namespace jov::sql
