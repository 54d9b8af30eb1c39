// "CONVERSOR.ini" in each mode of the file and its folder: a file the
// process may not write is left as it was and said so, a file that can be
// written is, and a rewritten file keeps its mode, owner and links. Each case
// loads a file that lacks keys (the load must rewrite it), then saves a
// changed setting. Root may write any file, so the cases run as a user whom
// the modes bind ("nobody" under root).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"
#include "tests/korax/settings/ArquivosTeste.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOriginal = "[SISTEMA]\r\nLOG=1\r\n";

std::string Golden() { return teste::LerFixture("conversor_vazio_carregado.ini"); }
std::string Carregado() { return teste::Trocado(Golden(), "   LOG = 0\r\n", "   LOG = 1\r\n"); }
std::string Salvo() { return teste::Trocado(Carregado(), "   TABULACAO = \r\n", "   TABULACAO = 4,8\r\n"); }

std::string SemPermissao(const std::string& caminho) {
  return "O arquivo de configura\xC3\xA7\xC3\xA3o '" + caminho +
         "' n\xC3\xA3o pode ser gravado por este processo e foi mantido como estava.";
}
std::string GrandeDemais(const std::string& caminho) {
  return "O arquivo de configura\xC3\xA7\xC3\xA3o '" + caminho + "' tem mais de 4194304 bytes e foi lido como ausente.";
}

struct stat Estado(const std::string& caminho) {
  struct stat info{};
  ::stat(caminho.c_str(), &info);
  return info;
}

// A load, then a save of TABULACAO; what the engine answered and said.
std::string CarregarESalvar(const std::string& caminho) {
  PALVO_KORAX::ArquivoConfiguracao ini(caminho);
  std::string relato;
  ini.DefinirAviso([&](const std::string& m) { relato += "aviso: " + m + "\n"; });
  const bool carregou = ini.Carregar();
  relato += std::string("Carregar ") + (carregou ? "1" : "0") + " LOG " + std::to_string(ini.log) + "\n";
  ini.tabulacao = "4,8";
  const bool salvou = ini.Salvar();
  relato += std::string("Salvar ") + (salvou ? "1" : "0") + "\n";
  return relato;
}

// The names in the folder, sorted.
std::vector<std::string> Nomes(const std::string& pasta) {
  std::vector<std::string> nomes;
  for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename());
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

enum class Inode { Novo, Mesmo };

struct Caso {
  const char* nome;
  // Made as the test's own user in the folder, which belongs to the user
  // the case runs as; returns the file that "CONVERSOR.ini" names.
  std::function<std::string(const std::string& pasta, teste::Usuario usuario)> preparar;
  bool semPrivilegios;      // run as the user the modes bind, else as the test's own
  std::string relato;       // %s: the settings path
  bool reescrito;           // the file ends as Salvo(), else as it was
  Inode inode;
};

std::string Substituido(std::string modelo, const std::string& caminho) {
  for (auto p = modelo.find("%s"); p != std::string::npos; p = modelo.find("%s"))
    modelo.replace(p, 2, caminho);
  return modelo;
}

void Criar(const std::string& caminho, const std::string& conteudo, mode_t modo, teste::Usuario dono) {
  teste::Escrever(caminho, conteudo);
  ::chown(caminho.c_str(), dono.uid, dono.gid);
  ::chmod(caminho.c_str(), modo);
}

const std::string kLidoEGravado = "Carregar 1 LOG 1\nSalvar 1\n";

TEST(ModosArquivoConfiguracao, EachModeOfTheFileAndItsFolder) {
  const teste::Usuario proprio{::geteuid(), ::getegid()};
  const Caso casos[] = {
      {"arquivo_comum", [&](const std::string& pasta, teste::Usuario u) {
         Criar(pasta + "/CONVERSOR.ini", kOriginal, 0640, u);
         return pasta + "/CONVERSOR.ini";
       }, true, kLidoEGravado, true, Inode::Novo},
      {"arquivo_somente_leitura", [&](const std::string& pasta, teste::Usuario u) {
         Criar(pasta + "/CONVERSOR.ini", kOriginal, 0444, u);
         return pasta + "/CONVERSOR.ini";
       }, true, "aviso: " + SemPermissao("%s") + "\nCarregar 1 LOG 1\naviso: " + SemPermissao("%s") + "\nSalvar 0\n",
       false, Inode::Mesmo},
      // The folder takes no new file: the file itself is rewritten.
      {"pasta_somente_leitura", [&](const std::string& pasta, teste::Usuario u) {
         Criar(pasta + "/CONVERSOR.ini", kOriginal, 0644, u);
         ::chmod(pasta.c_str(), 0555);
         return pasta + "/CONVERSOR.ini";
       }, true, kLidoEGravado, true, Inode::Mesmo},
      // Both names see the new contents.
      {"ligacao_fisica", [&](const std::string& pasta, teste::Usuario u) {
         Criar(pasta + "/CONVERSOR.ini", kOriginal, 0644, u);
         fs::create_hard_link(pasta + "/CONVERSOR.ini", pasta + "/copia.ini");
         return pasta + "/CONVERSOR.ini";
       }, true, kLidoEGravado, true, Inode::Mesmo},
      // The link stays a link; its target is the file that changes.
      {"ligacao_simbolica", [&](const std::string& pasta, teste::Usuario u) {
         fs::create_directory(pasta + "/real");
         ::chown((pasta + "/real").c_str(), u.uid, u.gid);
         Criar(pasta + "/real/alvo.ini", kOriginal, 0640, u);
         fs::create_symlink("real/alvo.ini", pasta + "/CONVERSOR.ini");
         return pasta + "/real/alvo.ini";
       }, true, kLidoEGravado, true, Inode::Novo},
      // Another user's file that this one may write: a new file could not be
      // given its owner, so it is rewritten in place.
      {"arquivo_de_outro_usuario_gravavel", [&](const std::string& pasta, teste::Usuario) {
         Criar(pasta + "/CONVERSOR.ini", kOriginal, 0666, proprio);
         return pasta + "/CONVERSOR.ini";
       }, true, kLidoEGravado, true, ::geteuid() == 0 ? Inode::Mesmo : Inode::Novo},
      // A process that may give files away (root) replaces another user's
      // file with one that is still that user's.
      {"privilegiado_arquivo_de_outro_usuario", [&](const std::string& pasta, teste::Usuario u) {
         Criar(pasta + "/CONVERSOR.ini", kOriginal, 0640, u);
         return pasta + "/CONVERSOR.ini";
       }, false, kLidoEGravado, true, Inode::Novo},
      {"grande_demais", [&](const std::string& pasta, teste::Usuario u) {
         std::string grande = kOriginal;
         grande.resize(Misc::ArquivoINI::INIFileBase::kTamanhoMaximo + 1, ';');
         Criar(pasta + "/CONVERSOR.ini", grande, 0644, u);
         return pasta + "/CONVERSOR.ini";
       }, true, "aviso: " + GrandeDemais("%s") + "\nCarregar 0 LOG 0\naviso: " + GrandeDemais("%s") + "\nSalvar 0\n",
       false, Inode::Mesmo},
  };

  const teste::Usuario usuario = teste::UsuarioSemPrivilegios();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    teste::PastaTemporaria temporaria;
    ::chmod(temporaria.Caminho().c_str(), 0711);
    const std::string pasta = temporaria.Arquivo("p");
    fs::create_directory(pasta);
    ::chown(pasta.c_str(), usuario.uid, usuario.gid);
    const std::string caminho = pasta + "/CONVERSOR.ini";
    const std::string alvo = c.preparar(pasta, usuario);
    const std::string antes = teste::Ler(alvo);
    const struct stat estadoAntes = Estado(alvo);
    // Held open, the old file keeps its inode: no new file can get its number.
    const int antigo = ::open(alvo.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(antigo, 0);
    const std::vector<std::string> nomesAntes = Nomes(pasta);

    const std::string relato = c.semPrivilegios ? teste::ComoUsuarioSemPrivilegios([&] { return CarregarESalvar(caminho); })
                                                : CarregarESalvar(caminho);
    EXPECT_EQ(relato, Substituido(c.relato, caminho));

    EXPECT_EQ(teste::Ler(alvo), c.reescrito ? Salvo() : antes);
    const struct stat estado = Estado(alvo);
    EXPECT_EQ(estado.st_mode, estadoAntes.st_mode);
    EXPECT_EQ(estado.st_uid, estadoAntes.st_uid);
    EXPECT_EQ(estado.st_gid, estadoAntes.st_gid);
    EXPECT_EQ(estado.st_nlink, estadoAntes.st_nlink);
    struct stat estadoAntigo{};
    ::fstat(antigo, &estadoAntigo);
    ::close(antigo);
    if (c.inode == Inode::Mesmo) {
      EXPECT_EQ(estado.st_ino, estadoAntes.st_ino);
    } else {  // the old file was replaced: no name is left to it
      EXPECT_NE(estado.st_ino, estadoAntes.st_ino);
      EXPECT_EQ(estadoAntigo.st_nlink, 0u);
    }
    EXPECT_EQ(Nomes(pasta), nomesAntes);  // no temporary file left behind
    if (fs::exists(pasta + "/copia.ini")) {
      EXPECT_EQ(teste::Ler(pasta + "/copia.ini"), teste::Ler(alvo));
    }
    if (alvo != caminho) {
      EXPECT_TRUE(fs::is_symlink(caminho));
    }

    ::chmod(pasta.c_str(), 0755);  // so that the folder can be removed
  }
}

}  // namespace
