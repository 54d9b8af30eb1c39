// One entry of the library logger: a record of "log.txt", also the call
// record of an export.
//
// An entry lives on the stack of its writer: it takes its place in the
// logger's queue when it is made and fills it when it is destroyed.
#pragma once

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "korax/base/RegistradorLog.hpp"

class EntradaLog {
public:
    EntradaLog(RegistradorLog& registrador, int nivel);
    // A null logger gives an entry that is never written.
    EntradaLog(RegistradorLog* registrador, int nivel);
    ~EntradaLog();
    // The logger's queue keeps the entry's address.
    EntradaLog(const EntradaLog&) = delete;
    EntradaLog(EntradaLog&&) = delete;
    EntradaLog& operator=(const EntradaLog&) = delete;
    EntradaLog& operator=(EntradaLog&&) = delete;

    // The record; empty when the entry is not to be written.
    [[nodiscard]] std::string Formatar() const;
    void MarcarHorario();

    // Free text below the record's line.
    [[nodiscard]] std::ostream& Texto() { return *texto; }
    // printf-style text into the entry's text, cut at 8191 characters.
    void EscreverFormatado(const char* formato, ...) __attribute__((format(printf, 2, 3)));
    // Hex dump of the data into the entry's text, only at logger level 5.
    void DespejoHex(const char* titulo, const void* dados, unsigned tamanho);

    // Call record of an exported function.
    EntradaLog& IniciarChamada(const char* nome, int parametros);
    EntradaLog& ParametroInteiro(int valor);
    EntradaLog& ParametroPonteiro(const void* ponteiro);
    EntradaLog& ParametroTexto(const char* texto);
    // A text that must not reach the log: "######", or the pointer form of null.
    EntradaLog& ParametroOculto(const char* texto);
    EntradaLog& ParametroValor(const std::string& formatado);
    // Level 2, message "Parametro " + posição + ": " + detalhe.
    void ParametroInvalido(int posicao, const std::string& detalhe);
    // Whether ParametroInvalido has named a refused parameter.
    [[nodiscard]] bool ParametroRecusado() const { return parametroRecusado; }
    // Level 3 and the message.
    void DefinirFalha(const std::string& texto);
    void DefinirMensagem(const std::string& texto);
    // Trailing text "Retorno = " + code [+ " (" + name + ")"] + ". ".
    [[nodiscard]] int Retorno(int codigo, const char* nome);

    [[nodiscard]] int Nivel() const { return nivel; }
    void DefinirNivel(int novo) { nivel = novo; }
    void DefinirSeparador(bool valor) { separador = valor; }
    void DefinirOrigem(std::string arquivoFonte, int linhaFonte, std::string funcaoFonte);
    [[nodiscard]] const std::string& Horario() const { return horario; }
    void DefinirHorario(std::string valor) { horario = std::move(valor); }
    [[nodiscard]] const std::string& Chamada() const { return chamada; }
    [[nodiscard]] const std::string& Mensagem() const { return mensagem; }
    [[nodiscard]] const std::string& Final() const { return final; }
    [[nodiscard]] RegistradorLog* Registrador() const { return registrador; }

private:
    EntradaLog& AcrescentarParametro(const std::string& forma);

    int nivel;
    std::shared_ptr<std::ostringstream> texto;
    std::string horario;
    std::string arquivo;
    std::string funcao;
    std::string chamada;
    std::string mensagem;
    bool separador = false;
    std::string final;
    int parametrosRestantes = 0;
    bool mensagemDefinida = false;
    bool parametroRecusado = false;
    int linha = -1;
    RegistradorLog* registrador;
    RegistradorLog::Vaga vaga = 0;
};

// Entries opened at a level, built in the caller's storage.
[[nodiscard]] EntradaLog AbrirRastro(RegistradorLog& registrador);
[[nodiscard]] EntradaLog AbrirFalha(RegistradorLog& registrador);
[[nodiscard]] EntradaLog AbrirDepurar(RegistradorLog& registrador);
// Level 1 with forced output: written whatever the logger's level.
[[nodiscard]] EntradaLog AbrirExcecao(RegistradorLog& registrador);
// A forced level-1 entry with the message, committed at once.
void EscreverFinal(RegistradorLog& registrador, const std::string& mensagem);

// A level-5 record of errno ("Erro " + errno + ", " + strerror + ".") after
// the prefix, through RegistroGlobal; nothing when errno is 0 or no session
// is open. errno is left as it is.
void RegistrarErroSistema(const std::string& prefixo);
