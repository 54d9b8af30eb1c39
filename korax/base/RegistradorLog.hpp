// The library logger of "log.txt": the queue of records and the file.
//
// Records reach the file in the order in which their places were taken: a
// place not yet filled holds back every record taken after it. The entries
// that take and fill places are EntradaLog (EntradaLog.hpp).
//
// Other processes may log into the same folder (two point-of-sale programs,
// a program and its helper): the file is appended to and cut back through
// platform::file::SharedAppendFile, whose lock every writer respects, so
// that no process's records are lost to another's cut-back. The file lies
// in a folder held open since the session began, and it is never reached
// through a symbolic link: a link at its name is refused (the records are
// then dropped), and the file the link names is never written or cut.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/file/SharedAppendFile.hpp"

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

class RegistradorLog {
public:
    // Local wall-clock time of a record's timestamp; replaceable in tests.
    using Relogio = std::function<std::chrono::system_clock::time_point()>;

    RegistradorLog(std::string caminho, int nivel);
    ~RegistradorLog();
    RegistradorLog(const RegistradorLog&) = delete;
    RegistradorLog& operator=(const RegistradorLog&) = delete;

    [[nodiscard]] int Nivel() const { return nivel.load(std::memory_order_relaxed); }
    void DefinirNivel(int novo) { nivel.store(novo, std::memory_order_relaxed); }
    [[nodiscard]] const std::string& Caminho() const { return caminho; }
    // The path as records and messages name it, the file in the process's
    // current folder; with a folder, `novo` is taken in it.
    void DefinirCaminho(std::string novo) { DefinirCaminho(platform::file::Folder(), std::move(novo)); }
    void DefinirCaminho(platform::file::Folder pasta, std::string novo);
    void DefinirRelogio(Relogio novo) { relogio = std::move(novo); }

    // Name of the logger's own level: "Desligado" for 0, empty above 5.
    [[nodiscard]] std::string NomeNivel() const;

    // Opens the file for appending (created when missing, close-on-exec);
    // true when it is open. MotivoAbertura: why it was not (SymbolicLink,
    // HardLinked: a link, or a file with other names, stands at its name).
    [[nodiscard]] bool AbrirArquivo();
    [[nodiscard]] platform::file::FileError MotivoAbertura() const;
    // Closes the file; later records are dropped until it reopens.
    void FecharArquivo();
    // Cuts a file grown past TamanhoMaximo back to its last TamanhoMantido
    // bytes, from the next line break on, under the lock of every writer of
    // the file; true when the file was cut. A writer of the old file goes on
    // in the new one.
    [[nodiscard]] bool Rotacionar();

    // A record's place in the queue, from its entry's creation to its end.
    using Vaga = std::uint64_t;
    // Takes the next place in the queue and gives the record's timestamp.
    [[nodiscard]] Vaga Reservar(std::string& horario);
    // Fills the place with the text that formatar gives, run under the
    // queue's lock, so it sees the level and the forced state as they are
    // when the entry ends; a formatar that throws leaves the place empty.
    // Then writes the finished records at the front of the queue.
    void Concluir(Vaga vaga, const std::function<std::string()>& formatar);
    // Writes the finished records at the front of the queue.
    void Descarregar();
    // Writes every finished record, also those behind an entry still open
    // (an export another thread of the host is still in while the session
    // ends), and gives up the open entries' places.
    void DescarregarTudo();

    // Writes text straight to the file, without a record around it.
    void EscreverDireto(const std::string& texto);

    // Across a fork of the process: the queue's lock held, so that the
    // child finds it free (let go of in the parent and in the child).
    void TravarParaFork() { mutex.lock(); }
    void LiberarAposFork() { mutex.unlock(); }
    // In a child of the process whose session this is: the file and the
    // queue are given up without a byte written, so that nothing of the
    // child reaches the parent's log, and without taking the queue's lock,
    // which the child may have found held; the logger is not used again.
    void Abandonar();

    // Every record in the queue, and every one taken before it empties, is
    // written whatever the logger's level.
    void Forcar();
    [[nodiscard]] bool Forcado() const { return forcado; }

    // The local time as records write it: "dd-mm-yyyy  hh:mm:ss.mmm".
    [[nodiscard]] std::string Horario() const;

    static constexpr std::uintmax_t TamanhoMaximo = 266240;   // 0x41000
    static constexpr std::uintmax_t TamanhoMantido = 212992;  // 0x34000

private:
    struct Pendente {
        Vaga vaga;
        bool concluido = false;
        std::string texto;
    };
    void DescarregarTravado();

    std::atomic<int> nivel;
    std::string caminho;
    platform::file::Folder pasta;  // of the file: caminho's folder taken in it
    std::string nome;              // the file's name in pasta
    std::vector<Pendente> pendentes;
    Vaga proximaVaga = 0;
    platform::file::SharedAppendFile arquivo;
    bool forcado = false;
    bool abandonado = false;  // given up in a child (Abandonar)
    Relogio relogio;
    // The queue and the stream are shared by the exported calls and by a
    // transport that records a failed connection from another thread.
    mutable std::mutex mutex;
};

// The library logger while a session is open, null otherwise.
extern std::atomic<RegistradorLog*> RegistroGlobal;
