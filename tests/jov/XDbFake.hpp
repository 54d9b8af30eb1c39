#pragma once
// A back-end that records what the components ask of it and answers from a
// script: the statements run with their values, the connection strings
// connected with, and an error to raise on the next call.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Backend.hpp"

namespace jov::teste {

struct Gravacao {
  std::vector<std::string> eventos;  // "connect:CS", "session:SQL", "run:SQL", "disconnect"
  std::vector<std::vector<platform::component::Variant>> valores;  // one list per run
  std::vector<std::vector<platform::component::Variant>> sessao;   // one list per session setting
  std::optional<platform::data::DatabaseError> falha;  // raised by the next connect or run
  std::optional<platform::data::DatabaseError> falhaSessao;  // raised by a session setting
  std::size_t falhaNaSessao = 0;  // by the one of this index after a connect (0: the first)
  std::vector<platform::data::ResultSet> resposta;  // what every run returns
  // When set, answers each run in place of `resposta` (it may raise).
  std::function<std::vector<platform::data::ResultSet>(std::string_view sql,
                                                       const std::vector<platform::component::Variant>& valores)>
      responder;
};

class BackendGravador final : public platform::data::Backend {
 public:
  explicit BackendGravador(std::shared_ptr<Gravacao> g) : g_(std::move(g)) {}
  void Connect(std::string_view cs) override {
    g_->eventos.push_back("connect:" + std::string(cs));
    sessoes_ = 0;
    Falhar();
    connected_ = true;
  }
  void Disconnect() override {
    g_->eventos.push_back("disconnect");
    connected_ = false;
  }
  bool Connected() const override { return connected_; }
  std::vector<platform::data::ResultSet> Run(std::string_view sql, const std::vector<platform::component::Variant>& v) override {
    g_->eventos.push_back("run:" + std::string(sql));
    g_->valores.push_back(v);
    Falhar();
    return g_->responder ? g_->responder(sql, v) : g_->resposta;
  }
  void SetSession(std::string_view sql, const std::vector<platform::component::Variant>& v) override {
    g_->eventos.push_back("session:" + std::string(sql));
    g_->sessao.push_back(v);
    const std::size_t esta = sessoes_++;
    if (g_->falhaSessao && esta == g_->falhaNaSessao) {
      auto e = *g_->falhaSessao;
      g_->falhaSessao.reset();
      throw e;
    }
  }
  void StartTransaction() override { inTx_ = true; }
  void Commit() override { inTx_ = false; }
  void Rollback() override { inTx_ = false; }
  bool InTransaction() const override { return inTx_; }

 private:
  void Falhar() {
    if (g_->falha) {
      auto e = *g_->falha;
      g_->falha.reset();
      throw e;
    }
  }
  std::shared_ptr<Gravacao> g_;
  bool connected_ = false, inTx_ = false;
  std::size_t sessoes_ = 0;  // session settings since the last connect
};

// Puts the recording back-end in place for the life of the object.
class ComBackendGravador {
 public:
  ComBackendGravador() : g(std::make_shared<Gravacao>()) {
    anterior_ = platform::data::SetBackendFactory([g = g] { return std::make_unique<BackendGravador>(g); });
  }
  // result dropped: the factory it replaces is this fake's own
  ~ComBackendGravador() { (void)platform::data::SetBackendFactory(std::move(anterior_)); }
  std::shared_ptr<Gravacao> g;

 private:
  platform::data::BackendFactory anterior_;
};

}  // namespace jov::teste
