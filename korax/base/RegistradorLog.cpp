#include "korax/base/RegistradorLog.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>

std::atomic<RegistradorLog*> RegistroGlobal{nullptr};

namespace {

// Copy size of the cut-back.
constexpr std::size_t TamanhoBloco = 23552;  // 0x5C00

}  // namespace

RegistradorLog::RegistradorLog(std::string caminhoArquivo, int nivelInicial)
    : nivel(nivelInicial),
      caminho(std::move(caminhoArquivo)),
      fluxo(std::make_unique<std::ofstream>()),
      saida(fluxo.get()),
      relogio([] { return std::chrono::system_clock::now(); })
{
}

RegistradorLog::~RegistradorLog()
{
    // Entries still open cannot outlive the logger; what is finished is written.
    std::lock_guard trava(mutex);
    DescarregarTravado();
    fluxo->close();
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

bool RegistradorLog::AbrirArquivo()
{
    std::lock_guard trava(mutex);
    if (fluxo->is_open())
        fluxo->close();
    fluxo->clear();
    fluxo->open(caminho, std::ios::out | std::ios::app | std::ios::binary);
    return fluxo->good();
}

void RegistradorLog::FecharArquivo()
{
    std::lock_guard trava(mutex);
    fluxo->close();
}

bool RegistradorLog::Rotacionar()
{
    std::unique_lock trava(mutex);
    const bool estavaAberto = fluxo->is_open();
    fluxo->close();
    bool cortado = false;
    {
        std::ifstream entrada(caminho, std::ios::in | std::ios::binary);
        std::error_code erro;
        const auto tamanho = entrada ? std::filesystem::file_size(caminho, erro) : 0;
        if (entrada && !erro && tamanho > TamanhoMaximo) {
            // The tail goes to a temporary file first; only a fully written
            // copy replaces the log, in one rename, so a failure keeps the log.
            const std::string temporario = caminho + ".tmp";
            std::ofstream copia(temporario, std::ios::out | std::ios::trunc | std::ios::binary);
            if (copia) {
                entrada.seekg(static_cast<std::streamoff>(tamanho - TamanhoMantido));
                for (char c; entrada.get(c) && c != '\n';) {
                }
                std::vector<char> bloco(TamanhoBloco);
                while (entrada) {
                    entrada.read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
                    copia.write(bloco.data(), entrada.gcount());
                }
                const bool lido = entrada.eof() && !entrada.bad();
                copia.close();
                entrada.close();
                if (lido && copia && std::rename(temporario.c_str(), caminho.c_str()) == 0)
                    cortado = true;
                else
                    std::remove(temporario.c_str());
            }
        }
    }
    if (estavaAberto) {
        fluxo->clear();
        fluxo->open(caminho, std::ios::out | std::ios::app | std::ios::binary);
    }
    return cortado;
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
    std::snprintf(texto, sizeof texto, "%02d-%02d-%04d  %02d:%02d:%02d.%03d", local.tm_mday, local.tm_mon + 1,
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

void RegistradorLog::DescarregarTravado()
{
    std::size_t escritos = 0;
    while (escritos < pendentes.size() && pendentes[escritos].concluido) {
        const std::string& texto = pendentes[escritos].texto;
        if (!texto.empty())
            saida->write(texto.data(), static_cast<std::streamsize>(texto.size()));
        ++escritos;
    }
    pendentes.erase(pendentes.begin(), pendentes.begin() + static_cast<std::ptrdiff_t>(escritos));
    saida->flush();
    if (pendentes.empty())
        forcado = false;
}

void RegistradorLog::EscreverDireto(const std::string& texto)
{
    std::lock_guard trava(mutex);
    saida->write(texto.data(), static_cast<std::streamsize>(texto.size()));
    saida->flush();
}

void RegistradorLog::Forcar()
{
    std::lock_guard trava(mutex);
    forcado = true;
}
