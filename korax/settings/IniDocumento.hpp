#pragma once
// The text of an INI file as the passes of one load or save see it.
//
// Every pass of the engine reads the text its predecessor left and, when it
// changes something, writes the whole file anew (IniFormato.hpp): invalid
// lines and headers with an empty name are dropped, every other line is
// written in its normal form (which leaves out a carriage return inside a
// value), and the pass's own lines are added or changed. Documento holds
// that text as its lines, each classified once, in blocks: the key lines
// before the first header, then each header with the key lines that follow
// it. A pass looks only into the blocks of its section, and adds its line at
// the end of a block or in a new block at the end. A line that a pass writes
// is kept as it reads back, beside its exact written bytes; Texto gives the
// bytes the last changing pass wrote.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "korax/settings/IniFormato.hpp"

namespace Misc::ArquivoINI {

class Documento {
 public:
  // A header or a key line, as a pass reads it. The texts point into the
  // file's text or into the written bytes, both kept while the Documento
  // lives.
  struct LinhaDocumento {
    TipoLinha tipo = TipoLinha::Invalida;
    std::string_view nome;   // section name, or key
    std::string_view valor;  // key lines only
    // The pass that wrote the line (0: read from the file), and the bytes
    // it wrote (empty for a line read from the file).
    unsigned geracao = 0;
    std::string_view escrita;
  };

  // A header and the key lines after it: lines [inicio, fim) of Linhas().
  struct Bloco {
    LinhaDocumento cabecalho;  // tipo Invalida: the lines before the first header
    std::size_t inicio = 0, fim = 0;
  };

  // What one pass changes, applied at once when the pass ends.
  class Alteracao {
   public:
    // Line `indice` of Linhas() gets the value.
    void Atualizar(std::size_t indice, std::string valor);
    // A key line at the end of block `bloco`, or, with `secao`, in a new
    // block at the end under a header for it. A pass adds one line at most.
    void Inserir(std::size_t bloco, std::string_view chave, std::string valor);
    void InserirComSecao(const std::string& secao, std::string_view chave, std::string valor);
    [[nodiscard]] bool Vazia() const { return atualizacoes_.empty() && !insercao_; }

   private:
    friend class Documento;
    struct Atualizacao {
      std::size_t indice;
      std::string valor;
    };
    std::vector<Atualizacao> atualizacoes_;
    bool insercao_ = false;
    bool cabecalho_ = false;
    std::size_t blocoInsercao_ = 0;
    std::string secao_, chave_, valor_;
  };

  // The text must outlive the Documento.
  explicit Documento(std::string_view texto);
  Documento(const Documento&) = delete;
  Documento& operator=(const Documento&) = delete;

  [[nodiscard]] const std::vector<Bloco>& Blocos() const { return blocos_; }
  [[nodiscard]] const std::vector<LinhaDocumento>& Linhas() const { return linhas_; }

  // The pass rewrote the file: the text becomes what it wrote.
  void Aplicar(const Alteracao& alteracao);
  // Whether some pass rewrote the file.
  [[nodiscard]] bool Alterado() const { return geracao_ != 0; }
  // The file as the last pass that changed it wrote it.
  [[nodiscard]] std::string Texto() const;

 private:
  // Bytes kept for the Documento's life, in blocks that never move.
  class Guardados {
   public:
    [[nodiscard]] std::string_view Guardar(std::string_view bytes);

   private:
    std::vector<std::unique_ptr<char[]>> blocos_;
    char* livre_ = nullptr;  // the free end of the last block
    std::size_t livres_ = 0;
  };

  // The line written from `rascunho_` by the pass of generation `geracao`,
  // as it reads back.
  [[nodiscard]] LinhaDocumento Escrita(std::size_t inicioLinha, unsigned geracao);
  [[nodiscard]] LinhaDocumento SecaoEscrita(std::string_view nome, unsigned geracao);
  [[nodiscard]] LinhaDocumento ChaveEscrita(std::string_view chave, std::string_view valor, unsigned geracao);
  // What a rewrite does to the lines the last pass did not write.
  void Normalizar(unsigned geracao);

  std::vector<LinhaDocumento> linhas_;  // the key lines, block after block
  std::vector<Bloco> blocos_;
  Guardados escritas_;  // every written line's bytes
  std::string rascunho_;  // where a line is written before it is kept
  unsigned geracao_ = 0;
  // Some line is one the next rewrite leaves out or writes otherwise than
  // it reads.
  bool aNormalizar_ = false;
};

}  // namespace Misc::ArquivoINI
