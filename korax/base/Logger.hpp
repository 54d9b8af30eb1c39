// The library logger: "log.txt" and its records.
//
// RegistradorLog writes the records; EntradaLog is one entry, which lives on
// the stack of its writer and is handed to the logger when it is destroyed.
// Records reach the file in the order in which their entries were created:
// an open entry holds back every record created after it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Entry levels. 0 writes only forced entries; a record is written when its
// level is at most the logger's level.
namespace NivelLog {
constexpr int Desligado = 0;
constexpr int Excecao = 1;
constexpr int Erro = 2;
constexpr int Falha = 3;
constexpr int Rastro = 4;
constexpr int Depurar = 5;
}  // namespace NivelLog

class EntradaLog;

class RegistradorLog {
public:
    // Local wall-clock time of a record's timestamp; replaceable in tests.
    using Relogio = std::function<std::chrono::system_clock::time_point()>;

    RegistradorLog(std::string caminho, int nivel);
    ~RegistradorLog();
    RegistradorLog(const RegistradorLog&) = delete;
    RegistradorLog& operator=(const RegistradorLog&) = delete;

    int Nivel() const { return nivel.load(std::memory_order_relaxed); }
    void DefinirNivel(int novo) { nivel.store(novo, std::memory_order_relaxed); }
    const std::string& Caminho() const { return caminho; }
    void DefinirCaminho(std::string novo) { caminho = std::move(novo); }
    void DefinirRelogio(Relogio novo) { relogio = std::move(novo); }

    // Name of the logger's own level: "Desligado" for 0, empty above 5.
    std::string NomeNivel() const;

    // Opens the file for appending (binary); true when the stream is good.
    bool AbrirArquivo();
    // Closes the file stream; later records are dropped until it reopens.
    void FecharArquivo();
    // Cuts a file grown past TamanhoMaximo back to its last TamanhoMantido
    // bytes, from the next line break on; true when the file was cut.
    bool Rotacionar();

    // Entry life cycle; run by EntradaLog's constructor and destructor.
    void Registrar(EntradaLog& entrada);
    void Concluir(EntradaLog& entrada);
    // Writes the finished records at the front of the queue.
    void Descarregar();

    // Writes text straight to the file, without a record around it.
    void EscreverDireto(const std::string& texto);

    // Entries opened at a level, built in the caller's storage.
    EntradaLog AbrirRastro();
    EntradaLog AbrirFalha();
    EntradaLog AbrirDepurar();
    // Level 1 with forced output: written whatever the logger's level.
    EntradaLog AbrirExcecao();
    // A forced level-1 entry with the message, committed at once.
    void EscreverFinal(const std::string& mensagem);

    bool Forcado() const { return forcado; }

    static constexpr std::uintmax_t TamanhoMaximo = 266240;   // 0x41000
    static constexpr std::uintmax_t TamanhoMantido = 212992;  // 0x34000

private:
    friend class EntradaLog;
    struct Pendente {
        EntradaLog* entrada;  // null once the entry is finished
        std::string texto;
    };
    void DescarregarTravado();
    std::string Horario() const;

    std::atomic<int> nivel;
    std::string caminho;
    std::vector<Pendente> pendentes;
    std::unique_ptr<std::ofstream> fluxo;
    std::ostream* saida;
    bool forcado = false;
    Relogio relogio;
    // The queue and the stream are shared by the exported calls and by a
    // transport that records a failed connection from another thread.
    mutable std::mutex mutex;
};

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
    std::string Formatar() const;
    void MarcarHorario();

    // Free text below the record's line.
    std::ostream& Texto() { return *texto; }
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
    // Level 3 and the message.
    void DefinirFalha(const std::string& texto);
    void DefinirMensagem(const std::string& texto);
    // Trailing text "Retorno = " + code [+ " (" + name + ")"] + ". ".
    int Retorno(int codigo, const char* nome);

    int Nivel() const { return nivel; }
    void DefinirNivel(int novo) { nivel = novo; }
    void DefinirSeparador(bool valor) { separador = valor; }
    void DefinirOrigem(std::string arquivoFonte, int linhaFonte, std::string funcaoFonte);
    const std::string& Horario() const { return horario; }
    void DefinirHorario(std::string valor) { horario = std::move(valor); }
    const std::string& Chamada() const { return chamada; }
    const std::string& Mensagem() const { return mensagem; }
    const std::string& Final() const { return final; }
    RegistradorLog* Registrador() const { return registrador; }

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
    int linha = -1;
    RegistradorLog* registrador;
};

// The library logger while a session is open, null otherwise.
extern std::atomic<RegistradorLog*> RegistroGlobal;

// A level-5 record of errno ("Erro " + errno + ", " + strerror + ".") after
// the prefix, through RegistroGlobal; nothing when errno is 0 or no session
// is open. errno is left as it is.
void RegistrarErroSistema(const std::string& prefixo);
