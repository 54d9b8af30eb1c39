#include "jov/prices/ConsultasPreco.hpp"

#include <cassert>

namespace jov {

namespace {

using C = ConsultaPreco;

// The columns of an item price row; PRECO, PRECOCLIE and PRECOSUGER are 0
// when the table has none.
#define JOV_COLUNAS_ITEM(NULO)                                                                     \
  "SELECT " NULO "(VRPRECITEM, 0) AS PRECO, " NULO "(VRPRECITEMCL, 0) AS PRECOCLIE,\n"             \
  "       " NULO "(VRPRESUGITEM, 0) AS PRECOSUGER, IDPRECVARIA, HRINIVENPROD, HRFIMVENPROD,\n"      \
  "       " NULO "(VRPRECITEMDLV, 0) AS PRECODLV, " NULO "(VRPRECITEMCMD, 0) AS PRECOCMD\n"

#define JOV_ITEM_PRECO(NULO)                                                                       \
  JOV_COLUNAS_ITEM(NULO)                                                                           \
  "FROM ITEMPRECO\n"                                                                               \
  "WHERE CDFILIAL = :P_CDFILIAL AND CDTABEPREC = :P_CDTABEPREC\n"                                  \
  "  AND DTINIVGPREC = :P_DTINIVGPREC AND CDPRODUTO = :P_CDPRODUTO"

#define JOV_ITEM_PRECO_GER(NULO)                                                                   \
  JOV_COLUNAS_ITEM(NULO)                                                                           \
  "FROM ITEMPRECOGER\n"                                                                            \
  "WHERE CDTABEPREC = :P_CDTABEPREC\n"                                                             \
  "  AND DTINIVGPREC = :P_DTINIVGPREC AND CDPRODUTO = :P_CDPRODUTO"

// The day prices of a product for a day code, an hour and a consumer type
// (its own or "T", every type). Today is a bound date from the lookup's
// clock, as every other date of the lookup, so that the server's clock
// never decides against the caller's.
#define JOV_COLUNAS_DIA                                                                            \
  "SELECT VRPRECODIA, IDPERVALORPR, IDDESCACREPR, IDVISUACUPOM, CDTIPOCONSPD,\n"                   \
  "       VRPRECODIADLV, VRPRECODIACMD\n"
#define JOV_CONDICOES_DIA                                                                          \
  "CDTABEPREC = :P_CDTABEPREC AND DTINIVGPREC = :P_DTINIVGPREC\n"                                  \
  "  AND CDPRODUTO = :P_CDPRODUTO AND CDPRPAITABPR = :P_CDPRPAITABPR\n"                            \
  "  AND NRDIASEMANPR = :P_NRDIASEMANPR\n"                                                         \
  "  AND (CDTIPOCONSPD = :P_CDTIPOCONSPD OR CDTIPOCONSPD = 'T')\n"                                 \
  "  AND :P_HORA BETWEEN HRINIPRECDIA AND HRFINPRECDIA\n"

#define JOV_HOJE_ORACLE "  AND :P_HOJE BETWEEN DTINIVALPREC AND DTFINVALPREC"
#define JOV_HOJE_MSSQL                                                                             \
  "  AND :P_HOJE BETWEEN CONVERT(DATETIME, CONVERT(VARCHAR(10), DTINIVALPREC, 103), 103)\n"        \
  "                  AND CONVERT(DATETIME, CONVERT(VARCHAR(10), DTFINVALPREC, 103), 103)"
#define JOV_HOJE_OUTRO "  AND CAST(:P_HOJE AS DATE) BETWEEN CAST(DTINIVALPREC AS DATE) AND CAST(DTFINVALPREC AS DATE)"

// Day prices whose validity or hours overlap: the one that starts last
// wins (the latest first day, then the latest starting hour), never the
// order the server happens to return; the lookup then moves to the first
// row of the consumer's own type, if there is one.
#define JOV_ORDEM_DIA "\nORDER BY DTINIVALPREC DESC, HRINIPRECDIA DESC, CDTIPOCONSPD, HRFINPRECDIA DESC"

#define JOV_ITEM_DIA(HOJE) \
  JOV_COLUNAS_DIA "FROM ITEMPRECODIA\nWHERE CDFILIAL = :P_CDFILIAL AND " JOV_CONDICOES_DIA HOJE JOV_ORDEM_DIA
#define JOV_ITEM_DIA_GER(HOJE) JOV_COLUNAS_DIA "FROM ITEMPRECODIAGER\nWHERE " JOV_CONDICOES_DIA HOJE JOV_ORDEM_DIA

constexpr TextoConsultaPreco kTextos[] = {
    {C::TbPrecClienFilial, "adqTbPrecClienFilial", "",
     "SELECT CDTABEPREC, CDCFILTABPRE FROM CLIENFILIAL\n"
     "WHERE CDCLIENTE = :P_CDCLIENTE AND CDFILIAL = :P_CDFILIAL",
     "", ""},
    {C::ExistePrecoCli, "adqExistePrecoCli", "",
     "SELECT CDTABEPREC, CDFILTABPREC FROM CLIENTE WHERE CDCLIENTE = :P_CDCLIENTE", "", ""},
    {C::TabePrecLoja, "adqTabePrecLoja", "",
     "SELECT CDTABEPREC FROM LOJA WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA", "", ""},
    {C::ParaVend, "adqParaVend", "", "SELECT CDTABEPREC, IDPRECDIFCOM FROM PARAVEND WHERE CDFILIAL = :P_CDFILIAL",
     "", ""},
    {C::TabeVend, "adqTabeVend", "",
     // Of the validity periods of one table that cover the day, the one
     // that starts last.
     "SELECT DTINIVGPREC FROM TABEVEND\n"
     "WHERE CDFILIAL = :P_CDFILIAL AND CDTABEPREC = :P_CDTABEPREC\n"
     "  AND :P_DATA BETWEEN DTINIVGPREC AND DTFINVGPREC\n"
     "ORDER BY DTINIVGPREC DESC",
     "", ""},
    {C::TabeVendGer, "adqTabeVendGer", "",
     // Of the general tables of the branch valid on the day, the one whose
     // validity starts last; the lower table code on the same day.
     "SELECT T.CDTABEPREC, T.DTINIVGPREC FROM TABEVENDGER T, FILITABGER FT\n"
     "WHERE T.CDTABEPREC = FT.CDTABEPREC AND FT.CDFILIAL = :P_CDFILIAL\n"
     "  AND :P_DATA BETWEEN T.DTINIVGPREC AND T.DTFINVGPREC\n"
     "ORDER BY T.DTINIVGPREC DESC, T.CDTABEPREC",
     "", ""},
    {C::ItemPreco, "adqItemPreco", "assItemPreco", JOV_ITEM_PRECO("NVL"), JOV_ITEM_PRECO("ISNULL"),
     JOV_ITEM_PRECO("COALESCE")},
    {C::ItemPrecoGer, "adqItemPrecoGer", "assItemPrecoGer", JOV_ITEM_PRECO_GER("NVL"), JOV_ITEM_PRECO_GER("ISNULL"),
     JOV_ITEM_PRECO_GER("COALESCE")},
    {C::ItemPrecoDia, "adqItemPrecoDia", "assItemPrecoDia", JOV_ITEM_DIA(JOV_HOJE_ORACLE),
     JOV_ITEM_DIA(JOV_HOJE_MSSQL), JOV_ITEM_DIA(JOV_HOJE_OUTRO)},
    {C::ItemPrecoDiaGer, "adqItemPrecoDiaGer", "assItemPrecoDiaGer", JOV_ITEM_DIA_GER(JOV_HOJE_ORACLE),
     JOV_ITEM_DIA_GER(JOV_HOJE_MSSQL), JOV_ITEM_DIA_GER(JOV_HOJE_OUTRO)},
    {C::TipoConsumidor, "adqTipoConsumidor", "",
     "SELECT CDTIPOCONS FROM CONSUMIDOR WHERE CDCLIENTE = :P_CDCLIENTE AND CDCONSUMIDOR = :P_CDCONSUMIDOR", "", ""},
    {C::Feriado, "adqFeriado", "",
     "SELECT DTFERIFILI FROM FERIFILI WHERE CDFILIAL = :P_CDFILIAL AND DTFERIFILI = :P_DTFERIFILI", "", ""},
    {C::PrecDifProdComb, "adqPrecDifProdComb", "", "SELECT IDUTPRDIFPRCOMB FROM PARAVEND WHERE CDFILIAL = :P_CDFILIAL",
     "", ""},
    {C::PesqProdBlq, "adqPesqProdBlq", "",
     "SELECT CDFILIAL, CDLOJA, CDPRODUTO, DTHRBLOQUEIO, CDOPERADOR FROM PRODBLOQVND\n"
     "WHERE CDFILIAL = :P_CDFILIAL AND CDLOJA = :P_CDLOJA AND CDPRODUTO = :P_CDPRODUTO",
     "", ""},
};

#undef JOV_COLUNAS_ITEM
#undef JOV_ITEM_PRECO
#undef JOV_ITEM_PRECO_GER
#undef JOV_COLUNAS_DIA
#undef JOV_CONDICOES_DIA
#undef JOV_HOJE_ORACLE
#undef JOV_HOJE_MSSQL
#undef JOV_HOJE_OUTRO
#undef JOV_ITEM_DIA
#undef JOV_ITEM_DIA_GER
#undef JOV_ORDEM_DIA

[[nodiscard]] constexpr bool EmOrdem() {
  for (std::size_t i = 0; i < std::size(kTextos); ++i)
    if (static_cast<std::size_t>(kTextos[i].consulta) != i) return false;
  return true;
}
static_assert(EmOrdem(), "one row per query, in the order of ConsultaPreco");

}  // namespace

std::span<const TextoConsultaPreco> TextosConsultasPreco() { return kTextos; }

const TextoConsultaPreco& TextoDe(ConsultaPreco consulta) { return kTextos[static_cast<std::size_t>(consulta)]; }

std::string ComCondicao(std::string_view texto, std::string_view condicao) {
  std::size_t ordem = texto.rfind("ORDER BY ");
  if (ordem == std::string_view::npos || ordem == 0 || (texto[ordem - 1] != '\n' && texto[ordem - 1] != ' '))
    return std::string(texto) + std::string(condicao);
  // Before the line break (or blank) that starts the ORDER BY.
  while (ordem > 0 && (texto[ordem - 1] == '\n' || texto[ordem - 1] == '\r' || texto[ordem - 1] == ' ')) --ordem;
  return std::string(texto.substr(0, ordem)) + std::string(condicao) + std::string(texto.substr(ordem));
}

std::string CondicaoColunaItem(ColunaPreco coluna) {
  if (coluna == ColunaPreco::Nenhuma) return {};
  const std::string sufixo(SufixoDe(coluna));
  return " AND VRPRECITEM" + sufixo + " > 0";
}

std::string CondicaoColunaDia(ColunaPreco coluna) {
  if (coluna == ColunaPreco::Nenhuma) return {};
  const std::string sufixo(SufixoDe(coluna));
  return " AND VRPRECODIA" + sufixo + " > 0 AND IDTPMOD" + sufixo + " = 'S'";
}

}  // namespace jov
