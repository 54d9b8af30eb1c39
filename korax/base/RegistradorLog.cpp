#include "korax/base/RegistradorLog.hpp"

#include <cstdio>
#include <ctime>

std::atomic<RegistradorLog*> RegistroGlobal{nullptr};

RegistradorLog::RegistradorLog(std::string caminhoArquivo, int nivelInicial)
    : nivel(nivelInicial), relogio([] { return std::chrono::system_clock::now(); })
{
    DefinirCaminho(std::move(caminhoArquivo));
}

RegistradorLog::~RegistradorLog()
{
    // Given up in a child: its lock may be held by a thread the child does
    // not have, and its file is the parent's.
    if (abandonado)
        return;
    // Entries still open cannot outlive the logger; what is finished is written.
    std::lock_guard trava(mutex);
    DescarregarTravado();
    arquivo.Close();
}

std::string RegistradorLog::NomeNivel() const
{
    switch (Nivel()) {
    case NivelLog::Desligado: return "Desligado";
    case NivelLog::Excecao: return "Exce\xE7\xE3o";
    case NivelLog::Erro: return "Erro";
    case NivelLog::Falha: return "Falha";
    case NivelLog::Rastro: return "Rastro";
    case NivelLog::Depurar: return "Depurar";
    default: return "";
    }
}

void RegistradorLog::DefinirCaminho(platform::file::Folder base, std::string novo)
{
    std::lock_guard trava(mutex);
    caminho = std::move(novo);
    platform::file::PathParts partes = platform::file::SplitPath(caminho);
    pasta = partes.folder == "." ? std::move(base) : platform::file::Folder::Open(partes.folder, base);
    nome = std::move(partes.name);
}

bool RegistradorLog::AbrirArquivo()
{
    std::lock_guard trava(mutex);
    arquivo.SetPath(pasta, nome);
    return arquivo.Open();
}

platform::file::FileError RegistradorLog::MotivoAbertura() const
{
    std::lock_guard trava(mutex);
    return arquivo.OpenStatus();
}

void RegistradorLog::FecharArquivo()
{
    std::lock_guard trava(mutex);
    arquivo.Close();
}

bool RegistradorLog::Rotacionar()
{
    std::lock_guard trava(mutex);
    return platform::file::SharedAppendFile(pasta, nome).CutBack(TamanhoMaximo, TamanhoMantido);
}

std::string RegistradorLog::Horario() const
{
    const auto agora = relogio();
    const auto segundos = std::chrono::system_clock::to_time_t(agora);
    const auto milissegundos =
        std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&segundos, &local);
    char texto[64];
    // result dropped: 64 bytes hold any date and time
    (void)std::snprintf(texto, sizeof texto, "%02d-%02d-%04d  %02d:%02d:%02d.%03d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milissegundos < 0 ? milissegundos + 1000 : milissegundos));
    return texto;
}

RegistradorLog::Vaga RegistradorLog::Reservar(std::string& horario)
{
    std::lock_guard trava(mutex);
    horario = Horario();
    pendentes.push_back({proximaVaga, false, {}});
    return proximaVaga++;
}

void RegistradorLog::Concluir(Vaga vaga, const std::function<std::string()>& formatar)
{
    std::lock_guard trava(mutex);
    for (auto& pendente : pendentes) {
        if (pendente.vaga == vaga) {
            // The place is finished even when formatting fails, so that it
            // never holds back the records behind it.
            try {
                pendente.texto = formatar();
            } catch (...) {
                pendente.texto.clear();
            }
            pendente.concluido = true;
            break;
        }
    }
    DescarregarTravado();
}

void RegistradorLog::Descarregar()
{
    std::lock_guard trava(mutex);
    DescarregarTravado();
}

void RegistradorLog::DescarregarTudo()
{
    std::lock_guard trava(mutex);
    for (auto& pendente : pendentes)
        pendente.concluido = true;
    DescarregarTravado();
}

void RegistradorLog::DescarregarTravado()
{
    // The finished records go in one write, so that another process's
    // records never come between them.
    std::size_t escritos = 0;
    std::string texto;
    while (escritos < pendentes.size() && pendentes[escritos].concluido) {
        texto += pendentes[escritos].texto;
        ++escritos;
    }
    pendentes.erase(pendentes.begin(), pendentes.begin() + static_cast<std::ptrdiff_t>(escritos));
    // A record the file did not take is lost: the log has nowhere else to
    // say so, and no call's answer depends on it.
    if (!texto.empty())
        (void)arquivo.Append(texto);  // result dropped: the log cannot report itself
    if (pendentes.empty())
        forcado = false;
}

void RegistradorLog::EscreverDireto(const std::string& texto)
{
    std::lock_guard trava(mutex);
    // As in DescarregarTravado: a line the file did not take is lost.
    (void)arquivo.Append(texto);  // result dropped: the log cannot report itself
}

void RegistradorLog::Abandonar()
{
    // Without the lock: the child has one thread, and the lock may have
    // been copied held (a fork made without the fork handlers, or on a
    // thread inside an export, which took none). The queue's memory is
    // left as it is, the file's descriptor only closed.
    abandonado = true;
    arquivo.Close();
}

void RegistradorLog::Forcar()
{
    std::lock_guard trava(mutex);
    forcado = true;
}
