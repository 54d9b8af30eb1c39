#pragma once
// The statements of the report data module, one text per kind of server
// where their dialects differ (Oracle, SQL Server, and PostgreSQL in the
// stores' third slot). Values are always parameters, never part of a text.
//
// Rules the texts keep:
// - a date-time lies in a period when it is at or after the first day and
//   before the day after the last one, so the last day counts whole (a
//   BETWEEN on dates stops at its 00:00); dates are bound as dates, never
//   as texts read by a session's date format;
// - a sale's order number can be NULL, so "already sold" is NOT EXISTS (a
//   NOT IN sees no open order at all once one such sale exists);
// - an item's NULL surcharge or discount counts as 0, never drops the item;
// - on Oracle an empty text is NULL, so "not empty" is IS NOT NULL there;
// - accounts, orders, requisitions and sales are numbered per branch, so
//   every join of a document to its items holds the branch (CDFILIAL).

#include <string_view>

namespace jov::sql {

// ---------------------------------------------------------- the company

// The same text on every server.
inline constexpr std::string_view kArqEmpresa =
    "SELECT FI.CDFILIAL, FI.CDINSCESTA AS CDINSCESTAEMPR, EM.NRINSCESTA, FI.CDINSCMUNI AS CDINSCMUNIEMPR,\r\n"
    "       FI.NRINSJURFILI AS CDINSJUREMPR, PE.CDSITUCRT, EM.CDEMPRESA, EM.NRINSJUREMPR, EM.NMRAZSOCEMPR,\r\n"
    "       EM.DSENDWEBEMPR, EM.DSEMAILEMPRESA, EM.IDREGESPTRIBEMP, EM.DSENDEEMPR, EM.NRTELEFOEMPR, EM.CDCNAE,\r\n"
    "       EM.CDINSCMUNI\r\n"
    "FROM FILIAL FI\r\n"
    "JOIN EMPRESA EM ON EM.CDEMPRESA = FI.CDEMPRESA\r\n"
    "LEFT OUTER JOIN PARAMEMPRESA PE ON PE.CDEMPRESA = FI.CDEMPRESA\r\n"
    "WHERE FI.CDFILIAL = :P_CDFILIAL";

// ------------------------------------------------- sales by customer

// One customer is every stored form of the number: the column taken
// without its mask ('.', '/', '-'), its blanks and its leading zeros, its
// letters (the alphanumeric CNPJ's) in capitals (NumeroInscricao of
// CamposRelatorio.hpp, which P_NRINSCRCONS comes in already, so the two
// must change together; SQL Server's UPPER, under a collation that
// compares without case anyway), one row per customer in that form, in the order of the number as the file writes it (zeros in front
// up to 14), so that the writer writes each as it comes. Both sides of the
// customer's test carry a '#' in front: a number of no digits is then a
// text of one mark, which Oracle does not take for NULL.

#define JOV_MINUSCULAS "abcdefghijklmnopqrstuvwxyz"
#define JOV_MAIUSCULAS "ABCDEFGHIJKLMNOPQRSTUVWXYZ"

inline constexpr std::string_view kVendaCPFCNPJ_MSSQL =
    "SELECT N.NR AS NRINSCRCONS, SUM(N.VALOR) AS TOTAL\r\n"
    "FROM (SELECT SUBSTRING(M.NR, PATINDEX('%[^0]%', M.NR + '.'), LEN(M.NR) + 1) AS NR,\r\n"
    "             (IV.QTPRODVEND * IV.VRUNITVEND) + ISNULL(IV.VRACRITVEND, 0) - ISNULL(IV.VRDESITVEND, 0) AS VALOR\r\n"
    "      FROM VENDA V\r\n"
    "      JOIN ITEMVENDA IV ON IV.CDFILIAL = V.CDFILIAL AND IV.CDCAIXA = V.CDCAIXA"
    " AND IV.NRSEQVENDA = V.NRSEQVENDA\r\n"
    "      CROSS APPLY (SELECT UPPER(REPLACE(REPLACE(REPLACE(REPLACE(V.NRINSCRCONS, '.', ''), '/', ''), '-', ''), ' ', ''))"
    " AS NR) M\r\n"
    "      WHERE RIGHT(CONVERT(VARCHAR(10), V.DTENTRVENDA, 103), 7) = :P_MESANO\r\n"
    "        AND V.NRINSCRCONS <> ''\r\n"
    "        AND V.CDFILIAL = :P_CDFILIAL\r\n"
    "        AND V.IDSITUVENDA = 'O') N\r\n"
    "WHERE '#' + N.NR = :P_NRINSCRCONS OR :P_TNRINSCRCONS = 'T'\r\n"
    "GROUP BY N.NR\r\n"
    "ORDER BY RIGHT(REPLICATE('0', 14) + N.NR, 14)";

// An empty text is NULL on Oracle: a number of zeros alone is the NULL
// group, written as 14 zeros, first.
inline constexpr std::string_view kVendaCPFCNPJ_ORACLE =
    "SELECT N.NR AS NRINSCRCONS, SUM(N.VALOR) AS TOTAL\r\n"
    "FROM (SELECT LTRIM(TRANSLATE(V.NRINSCRCONS, '" JOV_MINUSCULAS "./- ', '" JOV_MAIUSCULAS "'), '0') AS NR,\r\n"
    "             (IV.QTPRODVEND * IV.VRUNITVEND) + NVL(IV.VRACRITVEND, 0) - NVL(IV.VRDESITVEND, 0) AS VALOR\r\n"
    "      FROM VENDA V\r\n"
    "      JOIN ITEMVENDA IV ON IV.CDFILIAL = V.CDFILIAL AND IV.CDCAIXA = V.CDCAIXA"
    " AND IV.NRSEQVENDA = V.NRSEQVENDA\r\n"
    "      WHERE TO_CHAR(V.DTENTRVENDA, 'MM/YYYY') = :P_MESANO\r\n"
    "        AND V.NRINSCRCONS IS NOT NULL\r\n"
    "        AND V.CDFILIAL = :P_CDFILIAL\r\n"
    "        AND V.IDSITUVENDA = 'O') N\r\n"
    "WHERE '#' || N.NR = :P_NRINSCRCONS OR :P_TNRINSCRCONS = 'T'\r\n"
    "GROUP BY N.NR\r\n"
    "ORDER BY LPAD(NVL(N.NR, '0'), 14, '0')";

inline constexpr std::string_view kVendaCPFCNPJ_POSTGRESQL =
    "SELECT N.NR AS NRINSCRCONS, SUM(N.VALOR) AS TOTAL\r\n"
    "FROM (SELECT LTRIM(TRANSLATE(V.NRINSCRCONS, '" JOV_MINUSCULAS "./- ', '" JOV_MAIUSCULAS "'), '0') AS NR,\r\n"
    "             (IV.QTPRODVEND * IV.VRUNITVEND) + COALESCE(IV.VRACRITVEND, 0) - COALESCE(IV.VRDESITVEND, 0)"
    " AS VALOR\r\n"
    "      FROM VENDA V\r\n"
    "      JOIN ITEMVENDA IV ON IV.CDFILIAL = V.CDFILIAL AND IV.CDCAIXA = V.CDCAIXA"
    " AND IV.NRSEQVENDA = V.NRSEQVENDA\r\n"
    "      WHERE TO_CHAR(V.DTENTRVENDA, 'MM/YYYY') = CAST(:P_MESANO AS VARCHAR)\r\n"
    "        AND V.NRINSCRCONS <> ''\r\n"
    "        AND V.CDFILIAL = CAST(:P_CDFILIAL AS VARCHAR)\r\n"
    "        AND V.IDSITUVENDA = 'O') N\r\n"
    "WHERE '#' || N.NR = CAST(:P_NRINSCRCONS AS VARCHAR) OR CAST(:P_TNRINSCRCONS AS VARCHAR) = 'T'\r\n"
    "GROUP BY N.NR\r\n"
    "ORDER BY LPAD(N.NR, 14, '0')";
#undef JOV_MAIUSCULAS
#undef JOV_MINUSCULAS

// ----------------------------------------------- external requisitions

// Open delivery orders ('R') and delivery sales ('A') of a period; each
// value the items' quantity times price truncated to cents, less the
// discount, plus the surcharge. The delivery test is exact, also on a
// server whose collation ignores letter case.
inline constexpr std::string_view kReqExterna_MSSQL =
    "SELECT CO.NRREQEXTCMD AS RE, CO.NRCOMANDA AS PEDIDO, CO.IDORGCMDVENDA AS ORIGEM, 'R' AS STATUS,\r\n"
    "       SUM(ROUND(IT.QTPRODCOMVEN * (IT.VRPRECCOMVEN + ISNULL(IT.VRPRECCLCOMVEN, 0)), 2, 1)\r\n"
    "           - ISNULL(IT.VRDESCCOMVEN, 0) + ISNULL(IT.VRACRCOMVEN, 0)) AS VRVENDA\r\n"
    "FROM VENDAREST VR\r\n"
    "JOIN COMANDAVEN CO ON CO.CDFILIAL = VR.CDFILIAL AND CO.NRVENDAREST = VR.NRVENDAREST\r\n"
    "JOIN ITCOMANDAVEN IT ON IT.CDFILIAL = CO.CDFILIAL AND IT.NRVENDAREST = CO.NRVENDAREST\r\n"
    "                  AND IT.NRCOMANDA = CO.NRCOMANDA\r\n"
    "WHERE CO.NRREQEXTCMD <> ''\r\n"
    "  AND SUBSTRING(CO.DSCOMANDA, 1, 4) = 'DLV_' COLLATE Latin1_General_BIN\r\n"
    "  AND VR.CDFILIAL = :P_CDFILIAL\r\n"
    "  AND VR.DTHRABERMESA >= :P_DATAINI AND VR.DTHRABERMESA < DATEADD(DAY, 1, :P_DATAFIM)\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM VENDA VE\r\n"
    "                  WHERE VE.CDFILIAL = VR.CDFILIAL\r\n"
    "                    AND VE.NRCOMANDAVND = CO.NRCOMANDA\r\n"
    "                    AND VE.DTENTRVENDA >= :P_DATAINI AND VE.DTENTRVENDA < DATEADD(DAY, 1, :P_DATAFIM)\r\n"
    "                    AND SUBSTRING(VE.DSCOMANDAVND, 1, 4) = 'DLV_' COLLATE Latin1_General_BIN)\r\n"
    "GROUP BY CO.NRREQEXTCMD, CO.NRCOMANDA, CO.IDORGCMDVENDA\r\n"
    "UNION\r\n"
    "SELECT VE.NRREQEXTVND AS RE, VE.NRCOMANDAVND AS PEDIDO, VE.IDORIGEMVENDA AS ORIGEM, 'A' AS STATUS,\r\n"
    "       SUM(ROUND(IT.QTPRODVEND * (IT.VRUNITVEND + ISNULL(IT.VRUNITVENDCL, 0)), 2, 1)\r\n"
    "           - ISNULL(IT.VRDESITVEND, 0) + ISNULL(IT.VRACRITVEND, 0)) AS VRVENDA\r\n"
    "FROM VENDA VE\r\n"
    "JOIN ITEMVENDA IT ON IT.CDFILIAL = VE.CDFILIAL AND IT.CDCAIXA = VE.CDCAIXA AND IT.NRSEQVENDA = VE.NRSEQVENDA\r\n"
    "WHERE VE.NRREQEXTVND <> ''\r\n"
    "  AND SUBSTRING(VE.DSCOMANDAVND, 1, 4) = 'DLV_' COLLATE Latin1_General_BIN\r\n"
    "  AND VE.CDFILIAL = :P_CDFILIAL\r\n"
    "  AND VE.DTENTRVENDA >= :P_DATAINI AND VE.DTENTRVENDA < DATEADD(DAY, 1, :P_DATAFIM)\r\n"
    "GROUP BY VE.NRREQEXTVND, VE.NRCOMANDAVND, VE.IDORIGEMVENDA\r\n"
    "ORDER BY RE";

inline constexpr std::string_view kReqExterna_ORACLE =
    "SELECT CO.NRREQEXTCMD AS RE, CO.NRCOMANDA AS PEDIDO, CO.IDORGCMDVENDA AS ORIGEM, 'R' AS STATUS,\r\n"
    "       SUM(TRUNC(IT.QTPRODCOMVEN * (IT.VRPRECCOMVEN + NVL(IT.VRPRECCLCOMVEN, 0)), 2)\r\n"
    "           - NVL(IT.VRDESCCOMVEN, 0) + NVL(IT.VRACRCOMVEN, 0)) AS VRVENDA\r\n"
    "FROM VENDAREST VR\r\n"
    "JOIN COMANDAVEN CO ON CO.CDFILIAL = VR.CDFILIAL AND CO.NRVENDAREST = VR.NRVENDAREST\r\n"
    "JOIN ITCOMANDAVEN IT ON IT.CDFILIAL = CO.CDFILIAL AND IT.NRVENDAREST = CO.NRVENDAREST\r\n"
    "                  AND IT.NRCOMANDA = CO.NRCOMANDA\r\n"
    "WHERE CO.NRREQEXTCMD IS NOT NULL\r\n"
    "  AND SUBSTR(CO.DSCOMANDA, 1, 4) = 'DLV_'\r\n"
    "  AND VR.CDFILIAL = :P_CDFILIAL\r\n"
    "  AND VR.DTHRABERMESA >= :P_DATAINI AND VR.DTHRABERMESA < :P_DATAFIM + 1\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM VENDA VE\r\n"
    "                  WHERE VE.CDFILIAL = VR.CDFILIAL\r\n"
    "                    AND VE.NRCOMANDAVND = CO.NRCOMANDA\r\n"
    "                    AND VE.DTENTRVENDA >= :P_DATAINI AND VE.DTENTRVENDA < :P_DATAFIM + 1\r\n"
    "                    AND SUBSTR(VE.DSCOMANDAVND, 1, 4) = 'DLV_')\r\n"
    "GROUP BY CO.NRREQEXTCMD, CO.NRCOMANDA, CO.IDORGCMDVENDA\r\n"
    "UNION\r\n"
    "SELECT VE.NRREQEXTVND AS RE, VE.NRCOMANDAVND AS PEDIDO, VE.IDORIGEMVENDA AS ORIGEM, 'A' AS STATUS,\r\n"
    "       SUM(TRUNC(IT.QTPRODVEND * (IT.VRUNITVEND + NVL(IT.VRUNITVENDCL, 0)), 2)\r\n"
    "           - NVL(IT.VRDESITVEND, 0) + NVL(IT.VRACRITVEND, 0)) AS VRVENDA\r\n"
    "FROM VENDA VE\r\n"
    "JOIN ITEMVENDA IT ON IT.CDFILIAL = VE.CDFILIAL AND IT.CDCAIXA = VE.CDCAIXA AND IT.NRSEQVENDA = VE.NRSEQVENDA\r\n"
    "WHERE VE.NRREQEXTVND IS NOT NULL\r\n"
    "  AND SUBSTR(VE.DSCOMANDAVND, 1, 4) = 'DLV_'\r\n"
    "  AND VE.CDFILIAL = :P_CDFILIAL\r\n"
    "  AND VE.DTENTRVENDA >= :P_DATAINI AND VE.DTENTRVENDA < :P_DATAFIM + 1\r\n"
    "GROUP BY VE.NRREQEXTVND, VE.NRCOMANDAVND, VE.IDORIGEMVENDA\r\n"
    "ORDER BY RE";

inline constexpr std::string_view kReqExterna_POSTGRESQL =
    "SELECT CO.NRREQEXTCMD AS RE, CO.NRCOMANDA AS PEDIDO, CO.IDORGCMDVENDA AS ORIGEM, 'R' AS STATUS,\r\n"
    "       SUM(TRUNC(IT.QTPRODCOMVEN * (IT.VRPRECCOMVEN + COALESCE(IT.VRPRECCLCOMVEN, 0)), 2)\r\n"
    "           - COALESCE(IT.VRDESCCOMVEN, 0) + COALESCE(IT.VRACRCOMVEN, 0)) AS VRVENDA\r\n"
    "FROM VENDAREST VR\r\n"
    "JOIN COMANDAVEN CO ON CO.CDFILIAL = VR.CDFILIAL AND CO.NRVENDAREST = VR.NRVENDAREST\r\n"
    "JOIN ITCOMANDAVEN IT ON IT.CDFILIAL = CO.CDFILIAL AND IT.NRVENDAREST = CO.NRVENDAREST\r\n"
    "                  AND IT.NRCOMANDA = CO.NRCOMANDA\r\n"
    "WHERE CO.NRREQEXTCMD <> ''\r\n"
    "  AND SUBSTR(CO.DSCOMANDA, 1, 4) = 'DLV_'\r\n"
    "  AND VR.CDFILIAL = CAST(:P_CDFILIAL AS VARCHAR)\r\n"
    "  AND VR.DTHRABERMESA >= CAST(:P_DATAINI AS TIMESTAMP)\r\n"
    "  AND VR.DTHRABERMESA < CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'\r\n"
    "  AND NOT EXISTS (SELECT 1 FROM VENDA VE\r\n"
    "                  WHERE VE.CDFILIAL = VR.CDFILIAL\r\n"
    "                    AND VE.NRCOMANDAVND = CO.NRCOMANDA\r\n"
    "                    AND VE.DTENTRVENDA >= CAST(:P_DATAINI AS TIMESTAMP)\r\n"
    "                    AND VE.DTENTRVENDA < CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'\r\n"
    "                    AND SUBSTR(VE.DSCOMANDAVND, 1, 4) = 'DLV_')\r\n"
    "GROUP BY CO.NRREQEXTCMD, CO.NRCOMANDA, CO.IDORGCMDVENDA\r\n"
    "UNION\r\n"
    "SELECT VE.NRREQEXTVND AS RE, VE.NRCOMANDAVND AS PEDIDO, VE.IDORIGEMVENDA AS ORIGEM, 'A' AS STATUS,\r\n"
    "       SUM(TRUNC(IT.QTPRODVEND * (IT.VRUNITVEND + COALESCE(IT.VRUNITVENDCL, 0)), 2)\r\n"
    "           - COALESCE(IT.VRDESITVEND, 0) + COALESCE(IT.VRACRITVEND, 0)) AS VRVENDA\r\n"
    "FROM VENDA VE\r\n"
    "JOIN ITEMVENDA IT ON IT.CDFILIAL = VE.CDFILIAL AND IT.CDCAIXA = VE.CDCAIXA AND IT.NRSEQVENDA = VE.NRSEQVENDA\r\n"
    "WHERE VE.NRREQEXTVND <> ''\r\n"
    "  AND SUBSTR(VE.DSCOMANDAVND, 1, 4) = 'DLV_'\r\n"
    "  AND VE.CDFILIAL = CAST(:P_CDFILIAL AS VARCHAR)\r\n"
    "  AND VE.DTENTRVENDA >= CAST(:P_DATAINI AS TIMESTAMP)\r\n"
    "  AND VE.DTENTRVENDA < CAST(:P_DATAFIM AS TIMESTAMP) + INTERVAL '1 day'\r\n"
    "GROUP BY VE.NRREQEXTVND, VE.NRCOMANDAVND, VE.IDORIGEMVENDA\r\n"
    "ORDER BY RE";

}  // namespace jov::sql
