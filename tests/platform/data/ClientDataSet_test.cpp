// The client dataset: loading a packet, the cursor, fields by name, empty
// tables, in-memory indexes.
#include "platform/data/ClientDataSet.hpp"

#include <gtest/gtest.h>

#include "platform/data/Field.hpp"
#include "platform/data/Param.hpp"

namespace platform::data {
namespace {

using component::MakeComponent;
using component::Variant;

DataPacket Pacote() {
  DataPacket p;
  p.columns = {{"DATA", FieldType::String, 8}, {"NOME", FieldType::Memo, 8190}, {"TOTAL", FieldType::BCD, 12}};
  p.rows = {{Variant("20260116"), Variant("pix"), Variant::Decimal("10.50")},
            {Variant("20260115"), Variant("Dinheiro"), Variant::Null()},
            {Variant("20260116"), Variant("CART\xC3O"), Variant::Decimal("2.00")}};
  return p;
}

TEST(ClientDataSet, ReadsTheRowsOfItsPacketInOrder) {
  auto cds = MakeComponent<ClientDataSet>();
  cds->SetName("cdsA2");
  // result dropped: only the throw is checked
  EXPECT_THROW((void)cds->FieldByName("DATA"), DataError);  // closed
  cds->SetData(Pacote());
  ASSERT_EQ(cds->RecordCount(), 3u);
  std::vector<std::string> nomes;
  for (cds->First(); !cds->Eof(); cds->Next()) nomes.push_back(cds->FieldByName("nome").AsString());
  EXPECT_EQ(nomes, (std::vector<std::string>{"pix", "Dinheiro", "CART\xC3O"}));
  cds->First();
  cds->Next();
  EXPECT_TRUE(cds->FieldByName("TOTAL").IsNull());
  EXPECT_EQ(cds->FieldByName("TOTAL").AsString(), "");
  EXPECT_EQ(cds->FieldByName("TOTAL").AsFloat(), 0.0);
  try {
    // result dropped: only the throw is checked
    (void)cds->FieldByName("NADA");
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "cdsA2: Campo 'NADA' n\xE3o encontrado");
  }
  // Past the end, and once emptied, fields read as NULL.
  cds->EmptyDataSet();
  EXPECT_TRUE(cds->IsEmpty());
  EXPECT_EQ(cds->FieldByName("DATA").AsString(), "");
  cds->Close();
  try {
    // result dropped: only the throw is checked
    (void)cds->FieldByName("DATA");
    ADD_FAILURE();
  } catch (const DataError& e) {
    EXPECT_EQ(e.what(), std::string(kDataSetFechado));
  }
}

TEST(ClientDataSet, AnIndexOrdersTheRowsAndKeepsTiesInPacketOrder) {
  auto cds = MakeComponent<ClientDataSet>();
  cds->SetData(Pacote());
  cds->AddIndex("IndiceNr", "DATA", true);
  cds->SetIndexName("indicenr");
  std::vector<std::string> nomes;
  for (cds->First(); !cds->Eof(); cds->Next()) nomes.push_back(cds->FieldByName("NOME").AsString());
  EXPECT_EQ(nomes, (std::vector<std::string>{"Dinheiro", "pix", "CART\xC3O"}));
  // Texts without regard to case, numbers by value, NULL first.
  cds->AddIndex("PorNome", "NOME", true);
  cds->SetIndexName("PorNome");
  cds->First();
  EXPECT_EQ(cds->FieldByName("NOME").AsString(), "CART\xC3O");
  cds->AddIndex("PorTotal", "TOTAL", false);
  cds->SetIndexName("PorTotal");
  nomes.clear();
  for (cds->First(); !cds->Eof(); cds->Next()) nomes.push_back(cds->FieldByName("NOME").AsString());
  EXPECT_EQ(nomes, (std::vector<std::string>{"Dinheiro", "CART\xC3O", "pix"}));
  cds->SetIndexName("");
  cds->First();
  EXPECT_EQ(cds->FieldByName("NOME").AsString(), "pix");
  EXPECT_THROW(cds->SetIndexName("Outro"), DataError);
  EXPECT_THROW(cds->AddIndex("X", "NADA", false), DataError);
}

}  // namespace
}  // namespace platform::data
