#include "korax/settings/IniDocumento.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace Misc::ArquivoINI {
namespace {

using LinhaDocumento = Documento::LinhaDocumento;

// Room for the lines and blocks of a settings file and what one load adds
// to it (a load of an empty settings file adds some eighty lines in eight
// blocks), so that the lists seldom move.
constexpr std::size_t kLinhas = 128;
constexpr std::size_t kBlocos = 16;

[[nodiscard]] LinhaDocumento Lida(const Linha& l) {
  LinhaDocumento d;
  d.tipo = l.tipo;
  d.nome = l.nome;
  d.valor = l.valor;
  return d;
}

// What a rewrite leaves out: invalid lines and headers with an empty name.
[[nodiscard]] bool Omitida(const LinhaDocumento& l) {
  return l.tipo == TipoLinha::Invalida || (l.tipo == TipoLinha::Secao && l.nome.empty());
}

// A value read with a carriage return inside: a rewrite writes it without.
[[nodiscard]] bool TemRetorno(const LinhaDocumento& l) {
  return l.tipo == TipoLinha::Chave && l.valor.find('\r') != std::string_view::npos;
}

[[nodiscard]] bool ANormalizar(const LinhaDocumento& l) { return Omitida(l) || TemRetorno(l); }

}  // namespace

void Documento::Alteracao::Atualizar(std::size_t indice, std::string valor) {
  atualizacoes_.push_back({indice, std::move(valor)});
}

void Documento::Alteracao::Inserir(std::size_t bloco, std::string_view chave, std::string valor) {
  assert(!insercao_);
  insercao_ = true;
  blocoInsercao_ = bloco;
  chave_.assign(chave);
  valor_ = std::move(valor);
}

void Documento::Alteracao::InserirComSecao(const std::string& secao, std::string_view chave, std::string valor) {
  Inserir(0, chave, std::move(valor));
  cabecalho_ = true;
  secao_ = secao;
}

Documento::Documento(std::string_view texto) {
  linhas_.reserve(kLinhas);
  blocos_.reserve(kBlocos);
  blocos_.emplace_back();
  for (std::size_t inicio = 0;;) {
    const std::size_t lf = texto.find('\n', inicio);
    const Linha l = ClassificarLinha(texto.substr(inicio, lf == std::string_view::npos ? lf : lf - inicio));
    if (l.tipo == TipoLinha::Secao) {
      blocos_.push_back({Lida(l), linhas_.size(), linhas_.size()});
    } else if (l.tipo == TipoLinha::Chave) {
      linhas_.push_back(Lida(l));
      blocos_.back().fim = linhas_.size();
    }
    if (l.tipo != TipoLinha::Invalida) aNormalizar_ = aNormalizar_ || ANormalizar(Lida(l));
    if (lf == std::string_view::npos) break;
    inicio = lf + 1;
  }
}

std::string_view Documento::Guardados::Guardar(std::string_view bytes) {
  constexpr std::size_t kBloco = 4096;
  if (bytes.size() > livres_) {
    livres_ = std::max(kBloco, bytes.size());
    livre_ = blocos_.emplace_back(std::make_unique<char[]>(livres_)).get();
  }
  const std::string_view guardados(livre_, bytes.size());
  std::copy(bytes.begin(), bytes.end(), livre_);
  livre_ += bytes.size();
  livres_ -= bytes.size();
  return guardados;
}

// The bytes end with CR LF; a header's start with the empty line before it.
// A key with no name of its own is written all the same and reads back as
// an invalid line.
LinhaDocumento Documento::Escrita(std::size_t inicioLinha, unsigned geracao) {
  const std::string_view bytes = escritas_.Guardar(rascunho_);
  LinhaDocumento d = Lida(ClassificarLinha(bytes.substr(inicioLinha, bytes.size() - inicioLinha - 1)));
  d.geracao = geracao;
  d.escrita = bytes;
  aNormalizar_ = aNormalizar_ || Omitida(d);
  return d;
}

LinhaDocumento Documento::SecaoEscrita(std::string_view nome, unsigned geracao) {
  rascunho_.clear();
  EscreverSecao(rascunho_, nome);
  return Escrita(2, geracao);  // after the empty line's CR LF
}

LinhaDocumento Documento::ChaveEscrita(std::string_view chave, std::string_view valor, unsigned geracao) {
  rascunho_.clear();
  EscreverChave(rascunho_, chave, valor);
  return Escrita(0, geracao);
}

void Documento::Aplicar(const Alteracao& alteracao) {
  const unsigned geracao = ++geracao_;
  const bool normalizar = aNormalizar_;
  aNormalizar_ = false;  // set again by a written line that the next rewrite leaves out
  // The pass's lines go where it saw them; then what the rewrite does to
  // the older lines, which may merge blocks; then a new block at the end.
  for (const Alteracao::Atualizacao& a : alteracao.atualizacoes_)
    linhas_[a.indice] = ChaveEscrita(linhas_[a.indice].nome, a.valor, geracao);
  if (alteracao.insercao_ && !alteracao.cabecalho_) {
    const std::size_t b = alteracao.blocoInsercao_;
    linhas_.insert(linhas_.begin() + static_cast<std::ptrdiff_t>(blocos_[b].fim),
                   ChaveEscrita(alteracao.chave_, alteracao.valor_, geracao));
    ++blocos_[b].fim;
    for (std::size_t c = b + 1; c < blocos_.size(); ++c) {
      ++blocos_[c].inicio;
      ++blocos_[c].fim;
    }
  }
  if (normalizar) Normalizar(geracao);
  if (alteracao.insercao_ && alteracao.cabecalho_) {
    const std::size_t fim = linhas_.size();
    blocos_.push_back({SecaoEscrita(alteracao.secao_, geracao), fim, fim + 1});
    linhas_.push_back(ChaveEscrita(alteracao.chave_, alteracao.valor_, geracao));
  }
}

void Documento::Normalizar(unsigned geracao) {
  std::vector<LinhaDocumento> linhas;
  linhas.reserve(std::max(linhas_.capacity(), kLinhas));
  std::vector<Bloco> blocos;
  blocos.reserve(blocos_.size());
  for (std::size_t b = 0; b < blocos_.size(); ++b) {
    const Bloco& bloco = blocos_[b];
    // A block under an older header with an empty name loses its header:
    // its lines join the block before it.
    if (b == 0 || bloco.cabecalho.geracao == geracao || !Omitida(bloco.cabecalho))
      blocos.push_back({bloco.cabecalho, linhas.size(), linhas.size()});
    for (std::size_t i = bloco.inicio; i < bloco.fim; ++i) {
      const LinhaDocumento& l = linhas_[i];
      if (l.geracao == geracao) {
        linhas.push_back(l);
      } else if (TemRetorno(l)) {
        linhas.push_back(ChaveEscrita(l.nome, l.valor, l.geracao));
      } else if (!Omitida(l)) {
        linhas.push_back(l);
      }
    }
    blocos.back().fim = linhas.size();
  }
  linhas_ = std::move(linhas);
  blocos_ = std::move(blocos);
}

std::string Documento::Texto() const {
  // The normal forms: "   " key " = " value CR LF, and CR LF "[" name "]" CR LF.
  auto tamanho = [&](const LinhaDocumento& l) -> std::size_t {
    if (l.geracao == geracao_) return l.escrita.size();
    if (Omitida(l)) return 0;
    return l.tipo == TipoLinha::Secao ? l.nome.size() + 6 : l.nome.size() + l.valor.size() + 8;
  };
  auto escrever = [&](std::string& texto, const LinhaDocumento& l) {
    if (l.geracao == geracao_) {
      texto += l.escrita;  // the last rewrite's own lines, as it wrote them
    } else if (Omitida(l)) {
      return;
    } else if (l.tipo == TipoLinha::Secao) {
      EscreverSecao(texto, l.nome);
    } else {
      EscreverChave(texto, l.nome, l.valor);
    }
  };
  std::size_t total = 0;
  for (const Bloco& bloco : blocos_) total += tamanho(bloco.cabecalho);
  for (const LinhaDocumento& l : linhas_) total += tamanho(l);
  std::string texto;
  texto.reserve(total);
  for (const Bloco& bloco : blocos_) {
    if (bloco.cabecalho.tipo == TipoLinha::Secao) escrever(texto, bloco.cabecalho);
    for (std::size_t i = bloco.inicio; i < bloco.fim; ++i) escrever(texto, linhas_[i]);
  }
  return texto;
}

}  // namespace Misc::ArquivoINI
