// Masking the password of a connection string before it is shown.

#include "jov/database/MascaraConexao.hpp"

#include <gtest/gtest.h>

namespace jov {
namespace {

// The key match ignores case and surrounding spaces. The value runs to the next ';' unless it is
// braced or quoted, and trailing spaces before the ';' go with it. Every occurrence is masked,
// even an empty one.
TEST(MascaraConexao, MasksEveryPasswordForm) {
  struct Case {
    const char* conexao;
    const char* shown;
  };
  const Case cases[] = {
      {"Provider=SQLOLEDB;Password=s3nha;User ID=sa;Data Source=srv",
       "Provider=SQLOLEDB;Password=***;User ID=sa;Data Source=srv"},
      {"password=x", "password=***"},
      {" PASSWORD = x ; User ID=sa", " PASSWORD =***; User ID=sa"},
      {"DRIVER={PostgreSQL};PWD=abc;UID=u", "DRIVER={PostgreSQL};PWD=***;UID=u"},
      {"Pwd={a;b};UID=u", "Pwd=***;UID=u"},            // a braced value may hold ";"
      {"Password=\"a;b\";User ID=u", "Password=***;User ID=u"},
      {"Password=;User ID=u", "Password=***;User ID=u"},
      {"Persist Security Info=True;User ID=u", "Persist Security Info=True;User ID=u"},
      {"Provider=X;Password=a;Password=b", "Provider=X;Password=***;Password=***"},
      {"KALVORI/s3nha@LOJA01", "KALVORI/***@LOJA01"},
      {"u/p@ss@db", "u/***@db"},
      {"u/secret", "u/***"},
      {"u/p=w@db", "u/***@db"},
      {"Data Source=//host/db;Password=x", "Data Source=//host/db;Password=***"},
      {"Password=a/b", "Password=***"},
      {"/@", "/***@"},
      {"", ""},
      {"no secret here", "no secret here"},
  };
  // The input is streamed on failure so the failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(MascararSenhaConexao(c.conexao), c.shown) << c.conexao;
}

}  // namespace
}  // namespace jov
