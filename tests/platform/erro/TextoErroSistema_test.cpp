// The Portuguese texts of the system's error numbers: each number once, the
// UTF-8 form the Latin-1 one re-encoded, and a number the table lacks named
// as an error of the system.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/erro/TextoErroSistema.hpp"

namespace {

TEST(TextoErroSistema, TheErrorsAHostMeetsInBothForms)
{
    struct Caso {
        int erro;
        const char* utf8;
        const char* latin1;
    } const casos[] = {
        {ENOENT, "Arquivo ou pasta inexistente", "Arquivo ou pasta inexistente"},
        {EACCES, "Permissão negada", "Permiss\xE3o negada"},
        {ECONNREFUSED, "Conexão recusada", "Conex\xE3o recusada"},
        {EISDIR, "É uma pasta", "\xC9 uma pasta"},
        {ENOSPC, "Não há espaço livre no dispositivo", "N\xE3o h\xE1 espa\xE7o livre no dispositivo"},
        {0, "Erro do sistema", "Erro do sistema"},
        {-1, "Erro do sistema", "Erro do sistema"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.erro);
        EXPECT_EQ(platform::TextoErroSistema(c.erro), c.utf8);
        EXPECT_EQ(platform::TextoErroSistemaLatin1(c.erro), c.latin1);
    }
}

TEST(TextoErroSistema, EachNumberHasOneText)
{
    std::set<int> vistos;
    for (const auto& t : platform::detalhe::kTextosDeErro) {
        EXPECT_TRUE(vistos.insert(t.erro).second) << t.erro;
        EXPECT_NE(std::string(t.latin1), "Erro do sistema");
    }
}

}  // namespace
