// Both libraries in host processes as they really are: one table, a row per
// host condition, each part of a row run against korax or jov in host
// processes of their own (hospedeiro_condicoes, started with posix_spawn):
// the standard descriptors closed, a fork after the library was used (the
// child exits at once, or calls the library, or the fork comes while
// another thread is in a call), a folder changed between calls, a locale
// with digit grouping and a decimal comma, the session's own files as
// links to files outside its folder, and several hosts saving and reading
// one settings file in each way it is rewritten. Each part checks that
// every call ended within its bound, that no foreign byte reached a
// printer stream or a file, that no record was lost, and that nothing
// outside the folder changed. A row without a part for a library says why.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/condicoes_hospedeiro/Condicoes.hpp"
#include "tests/jov/BancoTeste.hpp"
#include "tests/korax/printer/raster/RasterStream.hpp"
#include "tests/support/locale_pt_br/LocalePtBr.hpp"
#include "tools/fake_printer/FakePrinter.hpp"

#ifndef HOSPEDEIRO
#error "HOSPEDEIRO names the host program"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace condicoes;

std::string Ler(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Escrever(const fs::path& p, const std::string& texto) { std::ofstream(p, std::ios::binary) << texto; }

// A shell command's standard output.
std::string SaidaDoComando(const std::string& comando)
{
    FILE* p = ::popen(comando.c_str(), "r");
    if (p == nullptr)
        return {};
    std::string saida;
    char bloco[512];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, p)) > 0;)
        saida.append(bloco, n);
    ::pclose(p);
    return saida;
}

std::size_t Ocorrencias(const std::string& texto, const std::string& parte)
{
    std::size_t n = 0;
    for (std::size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1))
        ++n;
    return n;
}

// A flock another process holds on a file for the scope, as a host stopped
// in the middle of its own use of the file holds it.
class TravaDeOutro {
public:
    TravaDeOutro(const fs::path& arquivo, int como) : fd_(::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(fd_, 0) << arquivo;
        EXPECT_EQ(::flock(fd_, como | LOCK_NB), 0) << arquivo;
    }
    ~TravaDeOutro() { Liberar(); }
    TravaDeOutro(const TravaDeOutro&) = delete;
    TravaDeOutro& operator=(const TravaDeOutro&) = delete;
    void Liberar()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A fresh folder of the test's own, readable by the unprivileged user the
// concurrent hosts may run as; removed at the end.
class Pasta {
public:
    explicit Pasta(const char* nome)
    {
        std::string modelo = (fs::temp_directory_path() / (std::string("kx_condicoes_") + nome + "_XXXXXX")).string();
        if (::mkdtemp(modelo.data()) != nullptr)
            caminho_ = modelo;
        ::chmod(caminho_.c_str(), 0755);
    }
    ~Pasta()
    {
        std::error_code erro;
        // Folders made read-only by a row are made writable to go.
        for (auto it = fs::recursive_directory_iterator(caminho_, erro); it != fs::recursive_directory_iterator();
             it.increment(erro))
            if (it->is_directory(erro) && !it->is_symlink(erro))
                ::chmod(it->path().c_str(), 0755);
        fs::remove_all(caminho_, erro);
    }
    Pasta(const Pasta&) = delete;
    Pasta& operator=(const Pasta&) = delete;
    const fs::path& Caminho() const { return caminho_; }
    fs::path operator/(const std::string& nome) const { return caminho_ / nome; }

private:
    fs::path caminho_;
};

// One host process of a row: started in a folder with its arguments and
// environment, its standard output and error in files of the test (or
// closed), the test's word on descriptor 3 and its lines on descriptor 4.
class Hospedeiro {
public:
    struct Opcoes {
        fs::path pasta;
        bool semDescritoresPadrao = false;
        std::map<std::string, std::optional<std::string>> ambiente;
    };

    Hospedeiro(const std::string& biblioteca, const std::string& qual, const std::string& linha,
               const std::vector<std::string>& argumentos, const Opcoes& opcoes)
        : saida_(opcoes.pasta.parent_path() / ("saida_" + std::to_string(::getpid()) + "_" + std::to_string(++contagem_)))
    {
        std::vector<std::string> argv = {HOSPEDEIRO, qual, biblioteca, linha};
        argv.insert(argv.end(), argumentos.begin(), argumentos.end());
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string item(*e);
            if (opcoes.ambiente.count(item.substr(0, item.find('='))) == 0)
                env.push_back(item);
        }
        for (const auto& [nome, valor] : opcoes.ambiente)
            if (valor)
                env.push_back(nome + "=" + *valor);
        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int palavra[2], relato[2];
        if (::pipe2(palavra, O_CLOEXEC) != 0 || ::pipe2(relato, O_CLOEXEC) != 0)
            return;
        palavra_ = palavra[1];
        relato_ = relato[0];
        // Through numbers above the child's: a pipe end may itself be 3 or 4.
        const int leitura = ::fcntl(palavra[0], F_DUPFD_CLOEXEC, 10);
        const int escrita = ::fcntl(relato[1], F_DUPFD_CLOEXEC, 10);
        ::close(palavra[0]);
        ::close(relato[1]);
        posix_spawn_file_actions_t acoes;
        ::posix_spawn_file_actions_init(&acoes);
        if (opcoes.semDescritoresPadrao) {
            for (int fd = 0; fd <= 2; ++fd)
                ::posix_spawn_file_actions_addclose(&acoes, fd);
        } else {
            ::posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
            ::posix_spawn_file_actions_addopen(&acoes, 1, (saida_.string() + ".out").c_str(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::posix_spawn_file_actions_addopen(&acoes, 2, (saida_.string() + ".err").c_str(),
                                                O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        ::posix_spawn_file_actions_adddup2(&acoes, leitura, kPalavra);
        ::posix_spawn_file_actions_adddup2(&acoes, escrita, kRelato);
        ::posix_spawn_file_actions_addchdir_np(&acoes, opcoes.pasta.c_str());
        if (::posix_spawn(&pid_, HOSPEDEIRO, &acoes, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&acoes);
        ::close(leitura);
        ::close(escrita);
    }
    ~Hospedeiro()
    {
        if (pid_ > 0 && !terminou_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(palavra_);
        ::close(relato_);
        std::error_code erro;
        fs::remove(saida_.string() + ".out", erro);
        fs::remove(saida_.string() + ".err", erro);
    }
    Hospedeiro(const Hospedeiro&) = delete;
    Hospedeiro& operator=(const Hospedeiro&) = delete;

    bool Iniciado() const { return pid_ > 0; }
    // result dropped: a wake-up byte; the reader times out without it
    void Palavra() { (void)!::write(palavra_, "x", 1); }
    // The next line the host tells, within the bound; nullopt at its end.
    std::optional<std::pair<std::string, std::string>> ProximaLinha(int ms = 120000)
    {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const std::size_t fim = lido_.find('\n');
            if (fim != std::string::npos) {
                std::string linha = lido_.substr(0, fim);
                lido_.erase(0, fim + 1);
                const std::size_t igual = linha.find('=');
                return std::make_pair(linha.substr(0, igual), igual == std::string::npos ? "" : linha.substr(igual + 1));
            }
            const auto resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
            if (resta <= 0)
                return std::nullopt;
            pollfd p{relato_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(resta)) <= 0)
                continue;
            char bloco[4096];
            const ssize_t n = ::read(relato_, bloco, sizeof bloco);
            if (n <= 0)
                return std::nullopt;
            lido_.append(bloco, static_cast<std::size_t>(n));
        }
    }
    // Waits for the line `nome`, keeping the lines before it.
    bool AguardarLinha(const std::string& nome)
    {
        while (auto l = ProximaLinha()) {
            relato[l->first] = l->second;
            if (l->first == nome)
                return true;
        }
        return false;
    }
    // Every line to the host's end, then its exit code (-1: it did not end
    // within the bound, or not normally).
    int Terminar(int ms = 120000)
    {
        while (auto l = ProximaLinha(ms))
            relato[l->first] = l->second;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int estado = 0;
        while (std::chrono::steady_clock::now() < limite) {
            if (::waitpid(pid_, &estado, WNOHANG) == pid_) {
                terminou_ = true;
                return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string ErroPadrao() const { return Ler(saida_.string() + ".err"); }
    std::string SaidaPadrao() const { return Ler(saida_.string() + ".out"); }

    std::map<std::string, std::string> relato;

private:
    static inline int contagem_ = 0;
    fs::path saida_;
    int palavra_ = -1;
    int relato_ = -1;
    pid_t pid_ = -1;
    bool terminou_ = false;
    std::string lido_;
};

// The pages a printer received, one per cut.
std::vector<std::vector<std::vector<bool>>> Paginas(const raster_test::Stream& s)
{
    std::vector<std::vector<std::vector<bool>>> paginas;
    std::size_t de = 0;
    for (const std::size_t ate : s.cutsAfterRow) {
        paginas.emplace_back(s.rows.begin() + static_cast<std::ptrdiff_t>(de),
                             s.rows.begin() + static_cast<std::ptrdiff_t>(ate));
        de = ate;
    }
    return paginas;
}

// A log's text as two runs of one session write it alike: every timestamp
// and every pointer written in a fixed form.
std::string LogNormalizado(std::string log)
{
    auto digito = [&](std::size_t i) { return i < log.size() && log[i] >= '0' && log[i] <= '9'; };
    auto hexa = [&](std::size_t i) {
        return i < log.size() && ((log[i] >= '0' && log[i] <= '9') || (log[i] >= 'A' && log[i] <= 'F'));
    };
    std::string saida;
    for (std::size_t i = 0; i < log.size();) {
        // dd-mm-yyyy  hh:mm:ss.mmm
        static const char kForma[] = "00-00-0000  00:00:00.000";
        bool horario = i + sizeof kForma - 1 <= log.size();
        for (std::size_t k = 0; horario && k < sizeof kForma - 1; ++k)
            horario = kForma[k] == '0' ? digito(i + k) : log[i + k] == kForma[k];
        if (horario) {
            saida += "HORARIO";
            i += sizeof kForma - 1;
            continue;
        }
        // XXXXXXXX:XXXXXXXXh (the pointer form of the call records)
        bool ponteiro = i + 18 <= log.size() && log[i + 8] == ':' && log[i + 17] == 'h';
        for (std::size_t k = 0; ponteiro && k < 17; ++k)
            ponteiro = k == 8 || hexa(i + k);
        if (ponteiro) {
            saida += "PONTEIRO";
            i += 18;
            continue;
        }
        saida += log[i++];
    }
    return saida;
}

// --- korax ------------------------------------------------------------------

// A korax host's world: the folder it starts in, with "CONVERSOR.ini" at
// log level 3 (every call record written) pointing at the fake printer on
// loopback.
class CenaKorax {
public:
    CenaKorax() : pasta("korax"), impressora(fake_printer::FakePrinter::OnLoopback(fake_printer::Replies::VX693())) {}

    fs::path Sessao() const { return pasta / "sessao"; }
    void Preparar(const std::string& extra = "")
    {
        fs::create_directories(Sessao());
        ::chmod(Sessao().c_str(), 0755);
        Escrever(Sessao() / "CONVERSOR.ini", Configuracao() + extra);
    }
    std::string Configuracao() const
    {
        return "[SISTEMA]\r\n   LOG = 3\r\n[VX693]\r\n   METODO_DE_COMUNICACAO = ETHERNET\r\n   IP_E_PORTA = " +
               impressora->Address() + "\r\n";
    }
    std::unique_ptr<Hospedeiro> Iniciar(const std::string& linha, const std::vector<std::string>& argumentos = {},
                                        bool semDescritores = false,
                                        std::map<std::string, std::optional<std::string>> ambiente = {})
    {
        Hospedeiro::Opcoes opcoes;
        opcoes.pasta = Sessao();
        opcoes.semDescritoresPadrao = semDescritores;
        opcoes.ambiente = std::move(ambiente);
        return std::make_unique<Hospedeiro>(KORAX_BIBLIOTECA, "korax", linha, argumentos, opcoes);
    }
    // The pages received once `n` cuts came (10 s at most); the received
    // bytes are kept in `recebido`.
    std::vector<std::vector<std::vector<bool>>> PaginasRecebidas(std::size_t n)
    {
        raster_test::Stream s;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            recebido = impressora->Received();
            s = raster_test::Read(recebido);
        } while (s.cutsAfterRow.size() < n && std::chrono::steady_clock::now() < limite &&
                 (std::this_thread::sleep_for(std::chrono::milliseconds(10)), true));
        EXPECT_FALSE(s.malformed);
        return Paginas(s);
    }
    std::string Log() const { return Ler(Sessao() / "log.txt"); }
    // A text of this scene with the printer's address written as every
    // scene's, so that two scenes' texts compare.
    std::string SemEndereco(std::string texto) const
    {
        const std::string endereco = impressora->Address();
        const std::string porta = "Porta: " + endereco.substr(endereco.rfind(':') + 1) + ",";
        for (const auto& [de, para] : {std::pair{endereco, std::string("ENDERECO")}, std::pair{porta, std::string("Porta: PORTA,")}})
            for (std::size_t i = texto.find(de); i != std::string::npos; i = texto.find(de, i + para.size()))
                texto.replace(i, de.size(), para);
        return texto;
    }

    Pasta pasta;
    std::unique_ptr<fake_printer::FakePrinter> impressora;
    std::string recebido;
};

// The pages of the receipts printed by a host in a session of its own (no
// host condition), as the printer received them: what each row's pages
// must be.
std::vector<std::vector<std::vector<bool>>> PaginasDeReferencia(const std::string& linha,
                                                                const std::vector<std::string>& argumentos,
                                                                std::size_t paginas, std::string* log = nullptr,
                                                                std::string* saida = nullptr)
{
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(linha, argumentos);
    h->Palavra();  // for a row that waits for it, at once
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    auto recebidas = cena.PaginasRecebidas(paginas);
    EXPECT_EQ(recebidas.size(), paginas);
    if (log != nullptr)
        *log = cena.SemEndereco(LogNormalizado(cena.Log()));
    if (saida != nullptr)
        *saida = h->SaidaPadrao();
    return recebidas;
}

const char* const kIniciou = "Iniciou de sess\xC3\xA3o: KORAX";
const char* const kEncerrou = "Encerrou a se\xC3\xA7\xC3\xA3o iniciada em: ";
const char* const kRecusaNoFilho =
    "korax: Chamada recusada: este processo foi criado por fork do processo que carregou a biblioteca; "
    "a sess\xC3\xA3o, o log e as impressoras s\xC3\xA3o daquele processo.\n";

// One session in the log: its opening and closing lines once each.
void UmaSessao(const std::string& log)
{
    EXPECT_EQ(Ocorrencias(log, kIniciou), 1u) << log;
    EXPECT_EQ(Ocorrencias(log, kEncerrou), 1u) << log;
}

void KoraxDescritoresFechados()
{
    std::string logReferencia, saidaReferencia;
    const auto referencia = PaginasDeReferencia(kImpressao, {}, 1, &logReferencia, &saidaReferencia);
    // The symbol's encoder writes its segments to standard output.
    ASSERT_NE(saidaReferencia.find("MARCA-PDF417-"), std::string::npos) << saidaReferencia;
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kImpressao, {}, true);
    ASSERT_TRUE(h->Iniciado());
    EXPECT_EQ(h->Terminar(), 0);
    EXPECT_EQ(h->relato["imprimir"], "1");
    EXPECT_EQ(cena.PaginasRecebidas(1), referencia);
    // The segments went to standard output (here /dev/null), not to the
    // printer's connection or the log.
    EXPECT_EQ(cena.recebido.find("MARCA-PDF417-"), std::string::npos);
    EXPECT_EQ(cena.recebido.find("\x19\xFA"), std::string::npos);  // the pulse's times
    EXPECT_EQ(cena.SemEndereco(LogNormalizado(cena.Log())), logReferencia);
    // And no file was made to take them.
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(cena.Sessao()))
        nomes.insert(e.path().filename());
    EXPECT_EQ(nomes, (std::set<std::string>{"CONVERSOR.ini", "log.txt"}));
}

void KoraxForkSai()
{
    const auto referencia = PaginasDeReferencia(kForkSai, {}, 2);
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kForkSai);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["filho"], "1");  // its exit returned (a hung one is killed: "travado")
    EXPECT_EQ(h->relato["imprimir"], "1");
    EXPECT_EQ(h->relato["imprimir2"], "1");
    EXPECT_EQ(cena.PaginasRecebidas(2), referencia);
    const std::string log = cena.Log();
    UmaSessao(log);
    EXPECT_EQ(Ocorrencias(log, "VX693_iImprimirTexto("), 2u);
    EXPECT_EQ(h->ErroPadrao(), "");
}

void KoraxForkImprime()
{
    // The parent's two receipts, as a host that forks and whose child
    // exits prints them.
    const auto referencia = PaginasDeReferencia(kForkSai, {}, 2);
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kForkImprime);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["filho"], "0");
    // Every export that answers (all but the two that return nothing),
    // each refused with 0 and its line.
    std::vector<std::string> exportacoes;
    {
        std::ifstream nomes(KX_EXPORTED_NAMES);
        for (std::string nome; std::getline(nomes, nome);)
            if (nome != "SetType" && nome != "VX693_vx693DLL")
                exportacoes.push_back(nome);
    }
    ASSERT_EQ(exportacoes.size(), 35u);
    EXPECT_EQ(h->relato["filho_chamadas"], std::to_string(exportacoes.size()));
    std::string recusas;
    for (const std::string& nome : exportacoes) {
        EXPECT_EQ(h->relato["filho_" + nome], "0") << nome;
        recusas += kRecusaNoFilho;
    }
    EXPECT_EQ(h->ErroPadrao(), recusas);
    EXPECT_EQ(h->relato["imprimir2"], "1");
    // Only the parent's two receipts, whole: the child printed nothing.
    EXPECT_EQ(cena.PaginasRecebidas(2), referencia);
    // Nothing of the child's in the parent's log, nor in its folder.
    const std::string log = cena.Log();
    UmaSessao(log);
    EXPECT_EQ(Ocorrencias(log, "VX693_iImprimirTexto("), 2u);
    for (const std::string& nome : exportacoes) {
        if (nome != "VX693_iImprimirTexto") {
            EXPECT_EQ(Ocorrencias(log, nome + "("), 0u) << nome;
        }
    }
    std::set<std::string> arquivos;
    for (const auto& e : fs::directory_iterator(cena.Sessao()))
        arquivos.insert(e.path().filename());
    EXPECT_EQ(arquivos, (std::set<std::string>{"CONVERSOR.ini", "log.txt"}));
    EXPECT_EQ(Ler(cena.Sessao() / "CONVERSOR.ini").find("TABULACAO = 4,8"), std::string::npos);
}

void KoraxForkDuranteImpressao()
{
    const auto referencia = PaginasDeReferencia(kForkDuranteImpressao, {}, 1);
    CenaKorax cena;
    cena.Preparar();
    // A printer slower than its line: the print's frame waits for it a
    // while, and the fork comes then.
    fake_printer::Behaviour lenta;
    lenta.printBytesPerSecond = 200000;
    cena.impressora->SetBehaviour(lenta);
    auto h = cena.Iniciar(kForkDuranteImpressao);
    ASSERT_TRUE(h->AguardarLinha("impressao"));
    ASSERT_TRUE(cena.impressora->WaitForReceived(1, 30000));
    h->Palavra();
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["filho"], "1") << h->ErroPadrao();
    EXPECT_EQ(h->relato["imprimir"], "1");
    EXPECT_EQ(cena.PaginasRecebidas(1), referencia);
    UmaSessao(cena.Log());
}

void KoraxPastaTrocada()
{
    CenaKorax cena;
    cena.Preparar();
    // Another folder with its own settings, which the host's session must
    // neither read nor write.
    const fs::path outra = cena.pasta / "outra";
    fs::create_directories(outra);
    const std::string deOutra = "[SISTEMA]\r\n   LOG = 1\r\n[VX693]\r\n   IP_E_PORTA = 10.0.0.1:9100\r\n";
    Escrever(outra / "CONVERSOR.ini", deOutra);
    const std::string bmp = KX_FIXTURES_DIR "/bmp/1bit_black_white.bmp";
    auto h = cena.Iniciar(kPastaTrocada, {outra.string(), bmp});
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    for (const char* chamada : {"imprimir", "tabulacao", "carregar", "imprimir2", "imprimir3", "enter"})
        EXPECT_EQ(h->relato[chamada], "1") << chamada;
    EXPECT_EQ(cena.PaginasRecebidas(3).size(), 3u);

    // The other folder is as it was: its file, and no other.
    EXPECT_EQ(Ler(outra / "CONVERSOR.ini"), deOutra);
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(outra))
        nomes.push_back(e.path().filename());
    EXPECT_EQ(nomes, std::vector<std::string>{"CONVERSOR.ini"});
    // The session's folder has every file of the session.
    const std::string ini = Ler(cena.Sessao() / "CONVERSOR.ini");
    EXPECT_NE(ini.find("   TABULACAO = 4,8\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("   ENTERAUTOMATICO = 1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find(cena.impressora->Address()), std::string::npos) << ini;
    EXPECT_EQ(Ler(cena.Sessao() / "VX693_iCarregarBMPMemoria.bmp"), Ler(bmp));
    EXPECT_EQ(Ler(cena.Sessao() / "data.bin"), "despejo\n");
    const std::string log = cena.Log();
    UmaSessao(log);
    EXPECT_EQ(Ocorrencias(log, "VX693_iImprimirTexto("), 3u);
    EXPECT_EQ(Ocorrencias(log, "VX693_regTabulacao("), 1u);
    EXPECT_EQ(Ocorrencias(log, "VX693_iCarregarBMPMemoria("), 1u);
    EXPECT_EQ(Ocorrencias(log, "VX693_regEnterFinal("), 1u);
}

void KoraxLocale()
{
    ASSERT_FALSE(test_support::PastaLocalePtBr().empty()) << "localedef could not make pt_BR.UTF-8";
    // The same calls in a host of the classic locale.
    CenaKorax classica;
    classica.Preparar();
    auto referencia = classica.Iniciar(kLocale, {kClassico});
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kLocale, {}, false, {{"LOCPATH", test_support::PastaLocalePtBr()}});
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["locale"], "pt_BR");
    EXPECT_EQ(h->relato["imprimir"], "1");
    EXPECT_EQ(h->relato["tabulacao"], "1");
    // The hex dump's length is decimal, as every number of the log.
    const std::string log = cena.Log();
    EXPECT_NE(log.find(", size: 1501 bytes)"), std::string::npos) << log;
    EXPECT_EQ(log.find("1.501"), std::string::npos);
    EXPECT_EQ(referencia->Terminar(), 0);
    EXPECT_EQ(referencia->relato["locale"], "classico");
    EXPECT_EQ(cena.SemEndereco(LogNormalizado(log)), classica.SemEndereco(LogNormalizado(classica.Log())));
    EXPECT_EQ(cena.SemEndereco(Ler(cena.Sessao() / "CONVERSOR.ini")),
              classica.SemEndereco(Ler(classica.Sessao() / "CONVERSOR.ini")));
    EXPECT_EQ(cena.PaginasRecebidas(1), classica.PaginasRecebidas(1));
}

void KoraxLigacoes()
{
    const std::string bmp = KX_FIXTURES_DIR "/bmp/1bit_black_white.bmp";
    // The files outside the folder the links point at: a log grown past
    // the cut-back's bound, an image and a dump file.
    Pasta fora("fora");
    std::string grande;
    for (int i = 0; grande.size() < 380000; ++i)
        grande += "linha de fora " + std::to_string(i) + "\n";
    Escrever(fora / "log.txt", grande);
    Escrever(fora / "imagem.bmp", "nao e imagem");
    Escrever(fora / "despejo.bin", "despejo de fora");
    auto mtime = [](const fs::path& p) {
        struct stat info {};
        ::stat(p.c_str(), &info);
        return info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    };
    const std::map<std::string, std::string> antes = {{"log.txt", grande},
                                                     {"imagem.bmp", "nao e imagem"},
                                                     {"despejo.bin", "despejo de fora"}};
    std::map<std::string, long long> tempos;
    for (const auto& [nome, texto] : antes)
        tempos[nome] = mtime(fora / nome);

    // What standard error and the log say of each refused file.
    const std::string simbolica = " \xC3\xA9 uma liga\xC3\xA7\xC3\xA3o simb\xC3\xB3lica e n\xC3\xA3o foi gravado, nem o "
                                  "arquivo para o qual ela aponta.";
    const std::string fisica = " tem outras liga\xC3\xA7\xC3\xB5" "es f\xC3\xADsicas (outros nomes do mesmo arquivo) e "
                               "n\xC3\xA3o foi gravado.";
    const std::string logSimbolico = "korax: O arquivo de log './log.txt' \xC3\xA9 uma liga\xC3\xA7\xC3\xA3o "
                                     "simb\xC3\xB3lica e n\xC3\xA3o foi aberto: os registros desta sess\xC3\xA3o "
                                     "n\xC3\xA3o ser\xC3\xA3o gravados.\n";
    const std::string logFisico = "korax: O arquivo de log './log.txt' tem outras liga\xC3\xA7\xC3\xB5" "es f\xC3\xADsicas "
                                  "(outros nomes do mesmo arquivo) e n\xC3\xA3o foi aberto: os registros desta "
                                  "sess\xC3\xA3o n\xC3\xA3o ser\xC3\xA3o gravados.\n";
    struct Caso {
        const char* nome;
        bool fisica;       // hard links (another name of the outside file), not symbolic ones
        bool logLigado;    // log.txt is a link too
        bool pendentes;    // the links name files that do not exist
    };
    const Caso casos[] = {{"todos ligados", false, true, false},
                          {"log comum", false, false, false},
                          {"ligacoes pendentes", false, true, true},
                          {"ligacoes fisicas", true, true, false},
                          {"ligacoes fisicas, log comum", true, false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CenaKorax cena;
        cena.Preparar();
        const auto alvo = [&](const char* nome) { return fora / (c.pendentes ? std::string("nada_") + nome : nome); };
        const auto ligar = [&](const char* nome, const char* naSessao) {
            if (c.fisica)
                fs::create_hard_link(alvo(nome), cena.Sessao() / naSessao);
            else
                fs::create_symlink(alvo(nome), cena.Sessao() / naSessao);
        };
        if (c.logLigado)
            ligar("log.txt", "log.txt");
        ligar("imagem.bmp", "VX693_iCarregarBMPMemoria.bmp");
        ligar("despejo.bin", "data.bin");
        auto h = cena.Iniciar(kLigacoes, {bmp});
        EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
        EXPECT_EQ(h->relato["imprimir"], "1");
        // The image is kept in memory, but its file was not written: 0.
        EXPECT_EQ(h->relato["carregar"], "0");
        const std::string& motivo = c.fisica ? fisica : simbolica;
        const std::string ligacaoImagem = "O arquivo 'VX693_iCarregarBMPMemoria.bmp'" + motivo;
        const std::string ligacaoDespejo = "O arquivo 'data.bin'" + motivo;
        std::string erro;
        if (c.logLigado)
            erro += c.fisica ? logFisico : logSimbolico;
        erro += "korax: " + ligacaoImagem + "\nkorax: " + ligacaoDespejo + "\n";
        EXPECT_EQ(h->ErroPadrao(), erro);
        if (!c.logLigado) {
            const std::string log = cena.Log();
            UmaSessao(log);
            EXPECT_NE(log.find(ligacaoImagem), std::string::npos) << log;
            EXPECT_NE(log.find(ligacaoDespejo), std::string::npos) << log;
        }
        for (const char* nome : {"log.txt", "VX693_iCarregarBMPMemoria.bmp", "data.bin"}) {
            if (!c.logLigado && std::string(nome) == "log.txt")
                continue;
            if (c.fisica)
                EXPECT_EQ(fs::hard_link_count(cena.Sessao() / nome), 2u) << nome;
            else
                EXPECT_TRUE(fs::is_symlink(cena.Sessao() / nome)) << nome;
        }
        EXPECT_EQ(cena.PaginasRecebidas(1).size(), 1u);
        // Nothing outside changed, and nothing was made there.
        for (const auto& [nome, texto] : antes) {
            const std::string agora = Ler(fora / nome);
            EXPECT_TRUE(agora == texto) << nome << ": " << agora.size() << " bytes, " << texto.size() << " before";
            EXPECT_EQ(mtime(fora / nome), tempos[nome]) << nome;
        }
        std::size_t arquivos = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(fora.Caminho()))
            ++arquivos;
        EXPECT_EQ(arquivos, antes.size());
    }
}

// The log replaced by another host's cut-back: a new file with its text
// renamed over it, so that this host's next record opens the name again.
void CortarLogComoOutroHospedeiro(const fs::path& sessao)
{
    fs::copy_file(sessao / "log.txt", sessao / "log.novo");
    fs::rename(sessao / "log.novo", sessao / "log.txt");
}

void KoraxDescritoresFechadosDepois()
{
    // The same calls by a host that keeps its descriptors: what the pages,
    // the log and the standard output must be.
    CenaKorax classica;
    classica.Preparar();
    auto referencia = classica.Iniciar(kFechaDescritores, {kManterDescritores});
    ASSERT_TRUE(referencia->AguardarLinha("pronto"));
    CortarLogComoOutroHospedeiro(classica.Sessao());
    referencia->Palavra();
    EXPECT_EQ(referencia->Terminar(), 0);
    ASSERT_NE(referencia->SaidaPadrao().find("MARCA-PDF417-"), std::string::npos);

    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kFechaDescritores);
    ASSERT_TRUE(h->AguardarLinha("pronto"));
    CortarLogComoOutroHospedeiro(cena.Sessao());
    h->Palavra();
    EXPECT_EQ(h->Terminar(), 0);
    for (const char* chamada : {"imprimir", "imprimir2", "imprimir3"})
        EXPECT_EQ(h->relato[chamada], "1") << chamada;
    EXPECT_EQ(cena.PaginasRecebidas(3), classica.PaginasRecebidas(3));
    // The symbol's segments went to the closed standard output, not into
    // the printer's connection nor into the log opened again.
    EXPECT_EQ(cena.recebido.find("MARCA-PDF417-"), std::string::npos);
    const std::string log = cena.Log();
    EXPECT_EQ(log.find("TMARCA-PDF417-"), std::string::npos) << log;
    EXPECT_EQ(cena.SemEndereco(LogNormalizado(log)), classica.SemEndereco(LogNormalizado(classica.Log())));
    std::set<std::string> nomes;
    for (const auto& e : fs::directory_iterator(cena.Sessao()))
        nomes.insert(e.path().filename());
    EXPECT_EQ(nomes, (std::set<std::string>{"CONVERSOR.ini", "log.txt"}));
}

void KoraxLogTravado()
{
    std::string logReferencia;
    const auto referencia = PaginasDeReferencia(kImpressao, {}, 1, &logReferencia);
    // Another process holds the log's lock from before the host loads to
    // after it ends: exclusively (the host's records wait for it), or
    // shared over a log grown past the cut-back's bound (the cut waits).
    struct Caso {
        const char* nome;
        int como;
        std::size_t tamanho;  // of the log before the host
    };
    const Caso casos[] = {{"exclusiva", LOCK_EX, 1000}, {"compartilhada, log a cortar", LOCK_SH, 300000}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CenaKorax cena;
        cena.Preparar();
        std::string antes;
        for (int i = 0; antes.size() < c.tamanho; ++i)
            antes += "registro anterior " + std::to_string(i) + "\n";
        Escrever(cena.Sessao() / "log.txt", antes);
        TravaDeOutro trava(cena.Sessao() / "log.txt", c.como);
        auto h = cena.Iniciar(kImpressao);
        // The host loads, prints and ends while the lock is still held.
        EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
        EXPECT_EQ(h->relato["imprimir"], "1");
        EXPECT_EQ(cena.PaginasRecebidas(1), referencia);
        // Nothing lost: the log as it was, with the session's records after.
        const std::string log = cena.Log();
        ASSERT_GE(log.size(), antes.size());
        EXPECT_EQ(log.substr(0, antes.size()), antes);
        EXPECT_EQ(cena.SemEndereco(LogNormalizado(log.substr(antes.size()))), logReferencia);
    }
}

void KoraxConfiguracaoTravada()
{
    CenaKorax cena;
    cena.Preparar();
    const fs::path ini = cena.Sessao() / "CONVERSOR.ini";
    auto h = cena.Iniciar(kConfiguracaoTravada);
    ASSERT_TRUE(h->AguardarLinha("pronto"));
    const std::string antes = Ler(ini);
    {
        // Another process holds the file's lock past the wait.
        TravaDeOutro trava(ini, LOCK_EX);
        h->Palavra();
        ASSERT_TRUE(h->AguardarLinha("salvo"));
        EXPECT_EQ(Ler(ini), antes);
    }
    h->Palavra();
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    // The setting was not stored: the call says so, and the session keeps
    // what the file holds.
    EXPECT_NE(h->relato["lida"], "9,9");
    EXPECT_EQ(Ler(ini), antes);
    const std::string log = cena.Log();
    const std::string travado = ". O arquivo de configura\xC3\xA7\xC3\xA3o './CONVERSOR.ini' ficou travado por outro "
                                "processo por mais de 10 s e n\xC3\xA3o foi lido nem gravado. Retorno = 0 (FALSE).";
    const std::pair<const char*, const char*> setters[] = {{"tabulacao", "VX693_regTabulacao(\"9,9\")"},
                                                           {"codepage", "VX693_regCodePageAutomatico(\"0\")"},
                                                           {"enter", "VX693_regEnterFinal(\"0\")"}};
    for (const auto& [relato, chamada] : setters) {
        EXPECT_EQ(h->relato[relato], "0") << chamada;
        EXPECT_NE(log.find(chamada + travado), std::string::npos) << chamada << "\n" << log;
    }
}

void KoraxForkNoSinal()
{
    const auto referencia = PaginasDeReferencia(kForkDuranteImpressao, {}, 1);
    // The signal at the thread in the call, or at the process (whichever
    // thread the kernel gives it to that does not block it).
    for (const char* alvo : {"thread", "processo"}) {
        SCOPED_TRACE(alvo);
        CenaKorax cena;
        cena.Preparar();
        fake_printer::Behaviour lenta;
        lenta.printBytesPerSecond = 200000;
        cena.impressora->SetBehaviour(lenta);
        auto h = cena.Iniciar(kForkNoSinal, {alvo});
        ASSERT_TRUE(h->AguardarLinha("impressao"));
        ASSERT_TRUE(cena.impressora->WaitForReceived(1, 30000));
        h->Palavra();
        EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
        EXPECT_EQ(h->relato["filho"], "7") << h->ErroPadrao();
        EXPECT_EQ(h->relato["imprimir"], "1");
        EXPECT_EQ(cena.PaginasRecebidas(1), referencia);
        UmaSessao(cena.Log());
    }
}

void KoraxClone()
{
    const auto referencia = PaginasDeReferencia(kForkSai, {}, 2);
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kClone);
    ASSERT_TRUE(h->AguardarLinha("pronto"));
    {
        // The log's lock held, so that a call of the host's other thread
        // waits inside the logger as the clone is made.
        TravaDeOutro trava(cena.Sessao() / "log.txt", LOCK_EX);
        h->Palavra();
        ASSERT_TRUE(h->AguardarLinha("liberar"));
    }
    h->Palavra();
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["filho"], "1");  // its exit returned
    EXPECT_EQ(h->relato["filho_fechar"], "0");
    EXPECT_EQ(h->relato["fechar"], "1");
    EXPECT_EQ(h->relato["vfork"], "1");
    EXPECT_EQ(h->relato["imprimir"], "1");
    EXPECT_EQ(h->relato["imprimir2"], "1");
    EXPECT_EQ(h->ErroPadrao(), kRecusaNoFilho);
    EXPECT_EQ(cena.PaginasRecebidas(2), referencia);
    const std::string log = cena.Log();
    UmaSessao(log);
    EXPECT_EQ(Ocorrencias(log, "VX693_fecharPorta("), 1u);
    EXPECT_EQ(Ocorrencias(log, "VX693_iImprimirTexto("), 2u);
}

// The children of a host that unloads the library and loads it again: the
// fork handlers of the unloaded library are gone with it.
const char* const kFilhosDaRecarga[] = {"filho", "filho_descarregada", "filho_recarregada", "filho_descarrega"};

void KoraxRecarga()
{
    const auto referencia = PaginasDeReferencia(kForkSai, {}, 2);
    CenaKorax cena;
    cena.Preparar();
    auto h = cena.Iniciar(kRecarga);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    for (const char* filho : kFilhosDaRecarga)
        EXPECT_EQ(h->relato[filho], "1") << filho;
    EXPECT_EQ(h->relato["imprimir1"], "1");
    EXPECT_EQ(h->relato["imprimir2"], "1");
    EXPECT_EQ(cena.PaginasRecebidas(2), referencia);
    // A session for each load, each closed once.
    const std::string log = cena.Log();
    EXPECT_EQ(Ocorrencias(log, kIniciou), 2u) << log;
    EXPECT_EQ(Ocorrencias(log, kEncerrou), 2u) << log;
    EXPECT_EQ(h->ErroPadrao(), "");
}

// The ways "CONVERSOR.ini" is rewritten: by a new file renamed over it, or
// in place (a folder the hosts may not write, a file with another link,
// another user's file), each shared by hosts saving and reading at once.
struct ModoReescrita {
    const char* nome;
    bool semPrivilegios;  // the hosts run as the unprivileged user
    // Made in the folder (which the hosts' user owns), from the settings;
    // returns the extra name that must keep seeing the file, if any.
    std::function<std::string(const fs::path& pasta, const std::string& ini, uid_t uid, gid_t gid)> preparar;
};

void KoraxConcorrencia()
{
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = ::geteuid() == 0 ? (nobody ? nobody->pw_uid : 65534) : ::geteuid();
    const gid_t gid = ::geteuid() == 0 ? (nobody ? nobody->pw_gid : 65534) : ::getegid();
    const auto criar = [](const fs::path& p, const std::string& texto, mode_t modo, uid_t u, gid_t g) {
        Escrever(p, texto);
        ::chown(p.c_str(), u, g);
        ::chmod(p.c_str(), modo);
    };
    const ModoReescrita modos[] = {
        {"renomeia", false,
         [&](const fs::path& p, const std::string& ini, uid_t, gid_t) {
             // A second user granted writing by the access list, and an
             // attribute of the file's own, which the new file keeps.
             criar(p / "CONVERSOR.ini", ini, 0644, ::geteuid(), ::getegid());
             const std::string arquivo = " '" + (p / "CONVERSOR.ini").string() + "'";
             EXPECT_EQ(std::system(("setfacl -m u:nobody:rw" + arquivo).c_str()), 0);
             EXPECT_EQ(std::system(("setfattr -n user.kx.caixa -v 3" + arquivo).c_str()), 0);
             return std::string();
         }},
        {"pasta_somente_leitura", true,
         [&](const fs::path& p, const std::string& ini, uid_t u, gid_t g) {
             criar(p / "CONVERSOR.ini", ini, 0644, u, g);
             ::chmod(p.c_str(), 0555);
             return std::string();
         }},
        {"ligacao_fisica", false,
         [&](const fs::path& p, const std::string& ini, uid_t, gid_t) {
             criar(p / "CONVERSOR.ini", ini, 0644, ::geteuid(), ::getegid());
             fs::create_hard_link(p / "CONVERSOR.ini", p / "copia.ini");
             return std::string("copia.ini");
         }},
        {"arquivo_de_outro_usuario", true,
         [&](const fs::path& p, const std::string& ini, uid_t, gid_t) {
             criar(p / "CONVERSOR.ini", ini, 0666, 0, 0);
             return std::string();
         }},
    };
    const int kSalvamentos = 25;
    for (const ModoReescrita& modo : modos) {
        if (modo.semPrivilegios && ::geteuid() != 0 && std::string(modo.nome) == "arquivo_de_outro_usuario")
            continue;  // only root makes another user's file
        for (const int hosts : {2, 4, 8}) {
            SCOPED_TRACE(std::string(modo.nome) + ", " + std::to_string(hosts) + " hosts");
            Pasta pasta("concorrencia");
            const fs::path sessao = pasta / "sessao";
            const fs::path logs = pasta / "logs";
            fs::create_directories(sessao);
            fs::create_directories(logs);
            ::chown(sessao.c_str(), uid, gid);
            ::chown(logs.c_str(), uid, gid);
            // Every key present, so that a load that reads the file whole
            // finds nothing to add.
            std::string ini = Ler(KX_FIXTURES_DIR "/config/conversor_vazio_carregado.ini");
            const std::string log0 = "   LOG = 0\r\n", pasta0 = "   PASTA_LOG = ./\r\n";
            ini.replace(ini.find(log0), log0.size(), "   LOG = 3\r\n");
            ini.replace(ini.find(pasta0), pasta0.size(), "   PASTA_LOG = " + logs.string() + "\r\n");
            const std::string outroNome = modo.preparar(sessao, ini, uid, gid);
            struct stat antes {};
            ::stat((sessao / "CONVERSOR.ini").c_str(), &antes);
            const std::string atributos = "getfattr --absolute-names -d -m - -e hex '" +
                                          (sessao / "CONVERSOR.ini").string() + "' 2>&1";
            const std::string atributosAntes = SaidaDoComando(atributos);

            std::vector<std::unique_ptr<Hospedeiro>> hospedeiros;
            Hospedeiro::Opcoes opcoes;
            opcoes.pasta = sessao;
            for (int i = 0; i < hosts; ++i) {
                std::vector<std::string> argumentos;
                if (modo.semPrivilegios)
                    argumentos.push_back(kSemPrivilegios);
                argumentos.push_back(std::to_string(i + 1));
                argumentos.push_back(std::to_string(kSalvamentos));
                hospedeiros.push_back(
                    std::make_unique<Hospedeiro>(KORAX_BIBLIOTECA, "korax", kConcorrencia, argumentos, opcoes));
            }
            for (auto& h : hospedeiros)
                ASSERT_TRUE(h->AguardarLinha("pronto")) << h->ErroPadrao();
            for (auto& h : hospedeiros)
                h->Palavra();
            for (auto& h : hospedeiros) {
                EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
                EXPECT_EQ(h->relato["falhas"], "0");
                EXPECT_EQ(h->relato["ruins"], "0") << h->relato["ruim"];
                EXPECT_EQ(h->ErroPadrao(), "");
            }
            // The final file is one host's last save whole: the loaded file
            // with that host's last TABULACAO.
            const std::string final = Ler(sessao / "CONVERSOR.ini");
            const std::string tab0 = "   TABULACAO = \r\n";
            bool deUmHost = false;
            for (int i = 1; i <= hosts; ++i) {
                std::string esperado = ini;
                esperado.replace(esperado.find(tab0), tab0.size(),
                                 "   TABULACAO = " + Tabulacao(static_cast<char>('0' + i), kSalvamentos - 1) + "\r\n");
                deUmHost = deUmHost || final == esperado;
            }
            EXPECT_TRUE(deUmHost) << final.size() << " bytes: " << final.substr(0, 400);
            struct stat depois {};
            ::stat((sessao / "CONVERSOR.ini").c_str(), &depois);
            EXPECT_EQ(depois.st_mode, antes.st_mode);
            EXPECT_EQ(depois.st_uid, antes.st_uid);
            EXPECT_EQ(depois.st_nlink, antes.st_nlink);
            EXPECT_EQ(SaidaDoComando(atributos), atributosAntes);  // the access list among them
            if (!outroNome.empty()) {
                EXPECT_EQ(Ler(sessao / outroNome), final);
            }
            // No temporary left, no other file made in the folder.
            std::size_t nomes = 0;
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(sessao))
                ++nomes;
            EXPECT_EQ(nomes, outroNome.empty() ? 1u : 2u);
            // Every host's every save has its record.
            const std::string log = Ler(logs / "log.txt");
            for (int i = 1; i <= hosts; ++i)
                EXPECT_EQ(Ocorrencias(log, "VX693_regTabulacao(\"" + std::to_string(i) + ","),
                          static_cast<std::size_t>(kSalvamentos))
                    << i;
            EXPECT_EQ(Ocorrencias(log, kIniciou), static_cast<std::size_t>(hosts));
            EXPECT_EQ(Ocorrencias(log, kEncerrou), static_cast<std::size_t>(hosts));
            // No host found the file held past the wait: each held it for
            // one read and one write.
            EXPECT_EQ(Ocorrencias(log, "ficou travado"), 0u);
        }
    }
}

// --- jov --------------------------------------------------------------------

// A jov host's world: a schema of its own on the test server, the registry
// file with the connection string stored enciphered, the key files, and
// the stand-in signing library on the loader's path (or not).
class CenaJov {
public:
    CenaJov() : pasta("jov")
    {
        if (!jov::teste::BancoTeste::Disponivel())
            return;
        banco = std::make_unique<jov::teste::BancoTeste>();
        relatorios = pasta / "relatorios";
        fs::create_directories(relatorios);
        fs::create_directories(pasta / "hospedeiro");
        cifra = Protegido("cipher.key", Ler(KX_FIXTURES_DIR "/jov/chave_teste.key"));
        ead = Protegido("ead.key", std::string(256, 'c') + "\n" + std::string(256, '7') + "\n");
        const std::string plano = Protegido("plano.txt", banco->StringConexao());
        std::string guardado = Executar({JOV_CIFRA_TOOL, cifra}, plano);
        while (!guardado.empty() && (guardado.back() == '\n' || guardado.back() == '\r'))
            guardado.pop_back();
        registro = Protegido("registry.reg",
                             "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\KALVORI\\Sistemas Integrados Kalvori\\WebSrv]\n"
                             "\"DBConnType\"=\"ADO\"\n\"UsedDatabase\"=\"POSTGRESQL\"\n\"StringConex\"=\"" +
                                 guardado + "\"\n");
    }
    bool Disponivel() const { return banco != nullptr; }
    std::unique_ptr<Hospedeiro> Iniciar(const std::string& linha, std::vector<std::string> arquivos,
                                        bool assinatura, bool semDescritores = false,
                                        std::map<std::string, std::optional<std::string>> extra = {})
    {
        Hospedeiro::Opcoes opcoes;
        opcoes.pasta = pasta / "hospedeiro";
        opcoes.semDescritoresPadrao = semDescritores;
        opcoes.ambiente = {{"JOV_REGISTRY", registro},
                           {"JOV_KEY_FILE", cifra},
                           {"JOV_EAD_KEY_FILE", ead},
                           {"LSAN_OPTIONS", "print_suppressions=0"},
                           {"LD_LIBRARY_PATH", assinatura ? std::optional<std::string>(
                                                                fs::path(SIGN_BEMA_COMPLETA).parent_path().string())
                                                          : std::nullopt}};
        for (auto& [nome, valor] : extra)
            opcoes.ambiente[nome] = valor;
        arquivos.insert(arquivos.begin(), relatorios.string() + "/");
        return std::make_unique<Hospedeiro>(JOV_LIBRARY, "jov", linha, arquivos, opcoes);
    }
    // The golden report, signed or not.
    static std::string Esperado(bool assinado)
    {
        return Ler(KX_FIXTURES_DIR "/jov/relatorios/requisicao_externa_0001.txt") + (assinado ? "EADSIMULADA\r\n" : "");
    }
    std::string Relatorio(const std::string& nome) const { return Ler(relatorios / nome); }
    std::size_t Relatorios() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(relatorios))
            ++n;
        return n;
    }

    Pasta pasta;
    std::unique_ptr<jov::teste::BancoTeste> banco;
    fs::path relatorios;
    std::string cifra, ead, registro;

private:
    std::string Protegido(const std::string& nome, const std::string& texto)
    {
        const fs::path p = pasta / nome;
        Escrever(p, texto);
        ::chmod(p.c_str(), 0600);
        return p.string();
    }
    // A tool's standard output, its input from the file.
    static std::string Executar(const std::vector<std::string>& argv, const std::string& entrada)
    {
        std::string comando;
        for (const auto& a : argv)
            comando += "'" + a + "' ";
        return SaidaDoComando(comando + "< '" + entrada + "'");
    }
};

const char* const kNaoAssinado = "jov: Erro: Biblioteca de assinatura libsign_bema.so n\xE3o carregada; arquivo n\xE3o "
                                 "assinado: ";

#define CENA_JOV(cena)                                   \
    CenaJov cena;                                        \
    if (!cena.Disponivel())                              \
        GTEST_SKIP() << "no test server (scripts/postgres.sh)"

void JovDescritoresFechados()
{
    CENA_JOV(cena);
    // Unsigned, so that each export writes its line on standard error: with
    // descriptor 2 closed the line would go into whatever the library
    // opened there (the report, the database's socket).
    auto referencia = cena.Iniciar(kImpressao, {"R1.txt", "R2.txt"}, false);
    EXPECT_EQ(referencia->Terminar(), 0);
    EXPECT_EQ(Ocorrencias(referencia->ErroPadrao(), kNaoAssinado), 2u) << referencia->ErroPadrao();
    EXPECT_EQ(cena.Relatorio("R1.txt"), CenaJov::Esperado(false));
    auto h = cena.Iniciar(kImpressao, {"W1.txt", "W2.txt"}, false, true);
    EXPECT_EQ(h->Terminar(), 0);
    EXPECT_EQ(h->relato["exportar"], "0");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(false));
    EXPECT_EQ(cena.Relatorio("W2.txt"), CenaJov::Esperado(false));
}

void JovForkSai()
{
    CENA_JOV(cena);
    auto h = cena.Iniciar(kForkSai, {"W1.txt", "W2.txt", "W3.txt"}, true);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["exportar"], "0");
    EXPECT_EQ(h->relato["filho"], "1");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorio("W3.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorios(), 2u);
    EXPECT_EQ(h->ErroPadrao(), "");
}

void JovForkImprime()
{
    CENA_JOV(cena);
    auto h = cena.Iniciar(kForkImprime, {"W1.txt", "W2.txt", "W3.txt"}, true);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["filho"], "0");
    EXPECT_EQ(h->relato["filho_exportar"], "-1");
    EXPECT_EQ(h->ErroPadrao(), "jov: Erro: RequisicaoExterna n\xE3o gerado: este processo foi criado por fork do "
                               "processo que carregou a biblioteca, e as conex\xF5" "es com o banco de dados s\xE3o "
                               "daquele processo.\n");
    // The parent's connection is whole: its next report is too.
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorio("W3.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorios(), 2u);
}

void JovPastaTrocada()
{
    CENA_JOV(cena);
    const fs::path outra = cena.pasta / "outra";
    fs::create_directories(outra);
    auto h = cena.Iniciar(kPastaTrocada, {"W1.txt", "W2.txt", outra.string()}, true);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["exportar"], "0");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorio("W2.txt"), CenaJov::Esperado(true));
    EXPECT_TRUE(fs::is_empty(outra));
}

void JovLocale()
{
    ASSERT_FALSE(test_support::PastaLocalePtBr().empty()) << "localedef could not make pt_BR.UTF-8";
    CENA_JOV(cena);
    auto h = cena.Iniciar(kLocale, {"W1.txt", "W2.txt"}, true, false, {{"LOCPATH", test_support::PastaLocalePtBr()}});
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["locale"], "pt_BR");
    EXPECT_EQ(h->relato["exportar"], "0");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorio("W2.txt"), CenaJov::Esperado(true));
}

void JovDescritoresFechadosDepois()
{
    CENA_JOV(cena);
    // Unsigned, so that each export writes its line on the closed standard
    // error: it must reach neither the report nor the database's socket.
    auto h = cena.Iniciar(kFechaDescritores, {"W1.txt", "W2.txt"}, false);
    EXPECT_EQ(h->Terminar(), 0);
    EXPECT_EQ(h->relato["exportar"], "0");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(false));
    EXPECT_EQ(cena.Relatorio("W2.txt"), CenaJov::Esperado(false));
    EXPECT_EQ(cena.Relatorios(), 2u);
}

void JovForkNoSinal()
{
    CENA_JOV(cena);
    for (const char* alvo : {"thread", "processo"}) {
        SCOPED_TRACE(alvo);
        // The branch table locked, so that the export waits in its first
        // query while the signal comes.
        cena.banco->Executar("BEGIN; LOCK TABLE FILIAL IN ACCESS EXCLUSIVE MODE");
        auto h = cena.Iniciar(kForkNoSinal, {std::string("A_") + alvo + ".txt", std::string("B_") + alvo + ".txt", alvo},
                              true);
        ASSERT_TRUE(h->AguardarLinha("exportando"));
        const std::string esperando = "SELECT count(*) FROM pg_locks l JOIN pg_class c ON c.oid = l.relation "
                                      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE NOT l.granted AND "
                                      "c.relname = 'filial' AND n.nspname = '" + cena.banco->Esquema() + "'";
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (cena.banco->Valor(esperando) == "0" && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        h->Palavra();
        const bool filho = h->AguardarLinha("filho");
        cena.banco->Executar("COMMIT");
        ASSERT_TRUE(filho);
        EXPECT_EQ(h->relato["filho"], "7") << h->ErroPadrao();
        EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
        EXPECT_EQ(h->relato["exportar"], "0");
        EXPECT_EQ(h->relato["exportar2"], "0");
        EXPECT_EQ(cena.Relatorio(std::string("A_") + alvo + ".txt"), CenaJov::Esperado(true));
        EXPECT_EQ(cena.Relatorio(std::string("B_") + alvo + ".txt"), CenaJov::Esperado(true));
    }
}

void JovClone()
{
    CENA_JOV(cena);
    auto h = cena.Iniciar(kClone, {"W1.txt", "W2.txt", "W3.txt"}, true);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    EXPECT_EQ(h->relato["exportar"], "0");
    EXPECT_EQ(h->relato["filho"], "0");
    EXPECT_EQ(h->relato["filho_exportar"], "-1");
    EXPECT_EQ(h->relato["vfork"], "1");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(h->ErroPadrao(), "jov: Erro: RequisicaoExterna n\xE3o gerado: este processo foi criado por fork do "
                               "processo que carregou a biblioteca, e as conex\xF5" "es com o banco de dados s\xE3o "
                               "daquele processo.\n");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorio("W3.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorios(), 2u);
}

void JovRecarga()
{
    CENA_JOV(cena);
    auto h = cena.Iniciar(kRecarga, {"W1.txt", "W2.txt"}, true);
    EXPECT_EQ(h->Terminar(), 0) << h->ErroPadrao();
    for (const char* filho : kFilhosDaRecarga)
        EXPECT_EQ(h->relato[filho], "1") << filho;
    EXPECT_EQ(h->relato["exportar1"], "0");
    EXPECT_EQ(h->relato["exportar2"], "0");
    EXPECT_EQ(cena.Relatorio("W1.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorio("W2.txt"), CenaJov::Esperado(true));
    EXPECT_EQ(cena.Relatorios(), 2u);
    EXPECT_EQ(h->ErroPadrao(), "");
}

// --- the table ---------------------------------------------------------------

struct Linha {
    const char* nome;
    void (*korax)();
    void (*jov)();
    const char* semParte;  // why a library has no part in the row
};

const Linha kLinhas[] = {
    {"descritores_fechados", KoraxDescritoresFechados, JovDescritoresFechados, nullptr},
    {"fork_e_sai", KoraxForkSai, JovForkSai, nullptr},
    {"fork_e_chama", KoraxForkImprime, JovForkImprime, nullptr},
    {"fork_durante_impressao", KoraxForkDuranteImpressao, nullptr,
     "jov: its exports' lock is one mutex, taken as the fork_e_* rows take it"},
    {"pasta_trocada", KoraxPastaTrocada, JovPastaTrocada, nullptr},
    {"locale_com_agrupamento", KoraxLocale, JovLocale, nullptr},
    {"arquivos_da_sessao_ligados", KoraxLigacoes, nullptr,
     "jov writes no file of its own: its reports go where the host names them"},
    {"hospedeiros_concorrentes", KoraxConcorrencia, nullptr, "jov keeps no settings file"},
    {"descritores_fechados_depois_da_carga", KoraxDescritoresFechadosDepois, JovDescritoresFechadosDepois, nullptr},
    {"log_travado_por_outro", KoraxLogTravado, nullptr, "jov writes no file of its own"},
    {"configuracao_travada_por_outro", KoraxConfiguracaoTravada, nullptr, "jov keeps no settings file"},
    {"fork_em_tratador_de_sinal", KoraxForkNoSinal, JovForkNoSinal, nullptr},
    {"clone_e_vfork_sem_tratadores", KoraxClone, JovClone, nullptr},
    {"descarregada_e_carregada_entre_forks", KoraxRecarga, JovRecarga, nullptr},
};

struct Parte {
    const Linha* linha;
    bool korax;
};

void PrintTo(const Parte& p, std::ostream* os) { *os << p.linha->nome << (p.korax ? " (korax)" : " (jov)"); }

std::vector<Parte> Partes()
{
    std::vector<Parte> partes;
    for (const Linha& l : kLinhas) {
        if (l.korax != nullptr)
            partes.push_back({&l, true});
        if (l.jov != nullptr)
            partes.push_back({&l, false});
    }
    return partes;
}

class CondicaoHospedeiro : public ::testing::TestWithParam<Parte> {};

TEST_P(CondicaoHospedeiro, CallsEndNothingForeignIsWrittenNothingIsLost)
{
    const Parte& p = GetParam();
    (p.korax ? p.linha->korax : p.linha->jov)();
}

INSTANTIATE_TEST_SUITE_P(Tabela, CondicaoHospedeiro, ::testing::ValuesIn(Partes()),
                         [](const ::testing::TestParamInfo<Parte>& info) {
                             return std::string(info.param.linha->nome) + (info.param.korax ? "_korax" : "_jov");
                         });

}  // namespace
