// The export frame: printer-state check, internal results, the catch-all
// and the final wait.
#include "korax/api/FrameExportacao.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <type_traits>

#include "korax/base/TextoLog.hpp"
#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace fs = std::filesystem;
using namespace PALVO_KORAX;

namespace {

// Each flag set is checked against a fixed table, and a later flag in that table overrides an
// earlier one. The pairs show the order: 0x80 wins over 0x40, 0x100 over 0x2, 0x20 over 0x4, and
// with every refusing flag set the answer is 24. Code 0 means the printer is accepted.
TEST(EstadoImpressora, LastSetFlagInTableOrderWins)
{
    struct Caso {
        int flags;
        int modo;
        int codigo;
    } casos[] = {
        {0, 0, 0},
        {0x1 | 0x8 | 0x200, 0, 0},  // drawer, feed button, near end: printable
        {0x800, 0, 18},
        {0x1000, 0, 18},
        {0x4, 0, 19},
        {0x2, 0, 20},
        {0x100, 0, 21},
        {0x40, 0, 23},
        {0x80, 0, 22},
        {0x40 | 0x80, 0, 22},
        {0x4 | 0x20, 0, 24},
        {0x1800 | 0x4 | 0x2 | 0x100 | 0x40 | 0x80 | 0x20, 0, 24},
        {0x2 | 0x100, 0, 21},
        // Output that does not reach the device is never refused.
        {0x20, 1, 0},
        {0x1800, 2, 0},
        {0x1800, 3, 18},
    };
    // The flags are printed in hex on failure, so a combined mask such as 0x1800 reads as the bits
    // that were written.
    for (const auto& caso : casos)
        EXPECT_EQ(CodigoEstadoImpressora(caso.flags, caso.modo), caso.codigo) << std::hex << caso.flags;
    // The messages are compared byte for byte, so any change to their text breaks this check.
    EXPECT_STREQ(MensagemEstadoImpressora(24), "Travamento no mecanicanismo de impressão!");
    EXPECT_STREQ(MensagemEstadoImpressora(22), "Impressora em estado de erro irrecuperável!");
    // Code 0 has no message, so callers must test for nullptr before they log a refusal.
    EXPECT_EQ(MensagemEstadoImpressora(0), nullptr);
}

// What the compiler holds: an export's code is made only by closing its
// record (never from a number, a named code or an internal result), the
// frame takes only a body that answers one, and every print service answers
// an internal result or, where it closes the record itself, an export code.
template <class Corpo>
concept CorpoDoFrame = requires(ContextoBiblioteca& contexto, Corpo corpo) { ExecutarExportacao(contexto, corpo); };
// These asserts prove, at compile time, that no int, Retorno or ResultadoInterno can become an
// export code by construction. They also show that neither the code nor an internal result turns
// back into an int on its own. A refactor that adds such a constructor or conversion stops the
// build here.
static_assert(!std::is_constructible_v<CodigoExportacao, int>);
static_assert(!std::is_constructible_v<CodigoExportacao, Retorno>);
static_assert(!std::is_constructible_v<CodigoExportacao, ResultadoInterno>);
static_assert(!std::is_convertible_v<CodigoExportacao, int>);
static_assert(!std::is_convertible_v<ResultadoInterno, int>);
static_assert(!std::is_constructible_v<Retorno, ResultadoInterno>);
// The frame accepts only a body returning CodigoExportacao. Bodies returning int, ResultadoInterno
// or Retorno fail the CorpoDoFrame requirement.
static_assert(CorpoDoFrame<CodigoExportacao (*)(ContextoBiblioteca&, EntradaLog&)>);
static_assert(!CorpoDoFrame<int (*)(ContextoBiblioteca&, EntradaLog&)>);
static_assert(!CorpoDoFrame<ResultadoInterno (*)(ContextoBiblioteca&, EntradaLog&)>);
static_assert(!CorpoDoFrame<Retorno (*)(ContextoBiblioteca&, EntradaLog&)>);

// Compares the result type that a Membro wrapper carries with the result type the assert expects.
template <class Servico, class Resultado>
constexpr bool Responde = std::is_same_v<typename Servico::result_type, Resultado>;
// Exists only to carry R as result_type. The argument pack A is kept in the type but never read.
template <class R, class... A>
struct Membro {
    using result_type = R;
};
// Declared and never defined: it appears only inside decltype, where deduction from the member
// pointer yields Membro<R, A...>. A const or overloaded service would not deduce through this
// non-const, single-overload signature.
template <class R, class... A>
Membro<R, A...> DeMembro(R (ContextoBiblioteca::*)(A...));
// Expands a service name into the Membro type of that member of ContextoBiblioteca. The #undef
// below keeps the macro local to these asserts.
#define KX_RESPOSTA(servico) decltype(DeMembro(&ContextoBiblioteca::servico))
// The services that return ResultadoInterno leave the mapping to the caller. The ones asserted
// below return CodigoExportacao, and each closes its record itself.
static_assert(Responde<KX_RESPOSTA(ImprimirPDF), ResultadoInterno>);
static_assert(Responde<KX_RESPOSTA(ImprimirArquivoImagem), ResultadoInterno>);
static_assert(Responde<KX_RESPOSTA(ImprimirQRCodeTextoDireita), ResultadoInterno>);
static_assert(Responde<KX_RESPOSTA(ImprimirDocumentoXML), ResultadoInterno>);
static_assert(Responde<KX_RESPOSTA(ImprimirNFCe), ResultadoInterno>);
static_assert(Responde<KX_RESPOSTA(ImprimirCFe), ResultadoInterno>);
static_assert(Responde<KX_RESPOSTA(ImprimirArquivoTexto), CodigoExportacao>);
static_assert(Responde<KX_RESPOSTA(CarregarBMPMemoria), CodigoExportacao>);
static_assert(Responde<KX_RESPOSTA(ImprimirBMPMemoria), CodigoExportacao>);
static_assert(Responde<KX_RESPOSTA(ImprimirDocumentoXMLExportado), CodigoExportacao>);
#undef KX_RESPOSTA

// One row per internal result. The columns are the export code, the record level and message
// afterwards, and the final text. Codes 2 to 5 reach -99 only after a refusal named parameter 4,
// with the message "Parametro 4: recusado". Codes 1, 9, 14 and -1 answer 0 and leave level 4 and
// the message "antes" untouched.
TEST(CodigoRetorno, InternalResultsMapToExportCodes)
{
    struct Caso {
        int resultado;
        int codigo;
        int nivel;
        const char* mensagem;
        const char* final;
    } casos[] = {
        {0, 1, 4, "", "Retorno = 1 (TRUE). "},
        {2, -99, 2, "Parametro 4: recusado", "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). "},
        {3, -99, 2, "Parametro 4: recusado", "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). "},
        {4, -99, 2, "Parametro 4: recusado", "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). "},
        {5, -99, 2, "Parametro 4: recusado", "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). "},
        {8, -8, 3, "Falha de abertura do arquivo.", "Retorno = -8 (VX693_ERRO_FALHA_ABERTURA_ARQUIVO). "},
        {10, -27, 2, "Erro indefinido", "Retorno = -27 (VX693_ERRO_GENERICO). "},
        {13, -27, 2, "Erro indefinido", "Retorno = -27 (VX693_ERRO_GENERICO). "},
        {1, 0, 4, "antes", "Retorno = 0 (FALSE). "},
        {9, 0, 4, "antes", "Retorno = 0 (FALSE). "},
        {14, 0, 4, "antes", "Retorno = 0 (FALSE). "},
        {-1, 0, 4, "antes", "Retorno = 0 (FALSE). "},
    };
    RegistradorLog registrador("", 5);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.resultado);
        // A fresh entry at level 4 for each row keeps one case's level or message from leaking
        // into the next.
        EntradaLog registro(registrador, 4);
        registro.DefinirMensagem("antes");
        // The int goes into the enum unchecked, so -1, which names no result, exercises the
        // fallback to 0 "FALSE".
        const auto resultado = static_cast<ResultadoInterno>(caso.resultado);
        // A parameter result comes with the refusal that named the parameter.
        if (caso.codigo == -99)
            // result dropped: the refusal it records is what is checked
            (void)RecusarParametroServico(registro, resultado, 4, "recusado");
        // Valor is the only way to read the code as an int, since the asserts above forbid any
        // implicit conversion.
        EXPECT_EQ(CodigoRetornoInterno(resultado, registro).Valor(), caso.codigo);
        EXPECT_EQ(registro.Nivel(), caso.nivel);
        EXPECT_EQ(registro.Mensagem(), caso.mensagem);
        EXPECT_EQ(registro.Final(), caso.final);
    }
}

class FrameTest : public ::testing::Test {
protected:
    // Each test runs inside its own mkdtemp folder, made the working directory so that the
    // relative "log.txt" lands there. The log level is Depurar so that records down to that level,
    // such as the transport records below, reach the file.
    void SetUp() override
    {
        char modelo[] = "/tmp/korax_frame_XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        anterior = fs::current_path();
        fs::current_path(pasta);
        contexto = std::make_unique<ContextoBiblioteca>("");
        contexto->registrador.DefinirNivel(NivelLog::Depurar);
    }
    // The printer pointer is cleared first because the tests point it at drivers on their own
    // stack, which are already gone. The old working directory is restored before the folder is
    // removed.
    void TearDown() override
    {
        contexto->impressoraAtual = nullptr;
        contexto.reset();
        fs::current_path(anterior);
        fs::remove_all(pasta);
    }
    // The last record of the log, without its timestamp.
    std::string UltimoRegistro()
    {
        // Empty lines and lines that start with a tab are skipped; those tab lines continue a
        // record's text, as the drop test shows. The first 24 characters, the timestamp, are
        // dropped, and a line of 24 characters or fewer is returned whole.
        std::ifstream arquivo("log.txt", std::ios::binary);
        std::string linha, ultima;
        while (std::getline(arquivo, linha))
            if (!linha.empty() && linha[0] != '\t')
                ultima = linha;
        return ultima.size() > 24 ? ultima.substr(24) : ultima;
    }

    fs::path pasta;
    fs::path anterior;
    std::unique_ptr<ContextoBiblioteca> contexto;
};

TEST_F(FrameTest, StateCheckRecoversUpdatesAndRefusesWithTheMessage)
{
    test_support::RecordingDriver impressora;
    contexto->impressoraAtual = &impressora;
    // The flags 0x4 | 0x20 map to code 24 by the table above. The check then answers true
    // (refused), raises the entry to level 3 with that code's message, and calls RecoverFromError.
    impressora.SetStatusReply(Palvo::Printer::Status{0x4 | 0x20, 0});
    RegistradorLog registrador("", 5);
    EntradaLog registro(registrador, 4);
    EXPECT_TRUE(contexto->VerificarEstadoImpressora(registro));
    EXPECT_EQ(registro.Nivel(), 3);
    EXPECT_EQ(registro.Mensagem(), "Travamento no mecanicanismo de impressão!");
    const auto recover = impressora.Find("RecoverFromError");
    ASSERT_NE(recover, nullptr);
    EXPECT_GE(impressora.Count("GetStatus"), 1u);

    // Once the driver captures instead of printing, the same status is not refused, and the entry
    // stays at level 4 with no message.
    impressora.BeginCapture();
    EntradaLog capturando(registrador, 4);
    EXPECT_FALSE(contexto->VerificarEstadoImpressora(capturando));
    EXPECT_EQ(capturando.Nivel(), 4);
    EXPECT_EQ(capturando.Mensagem(), "");
}

// A driver whose status query fails without leaving the off-line status:
// the check must not read the status it kept from before as the answer.
class StatusQueMente : public test_support::RecordingDriver {
public:
    // The status query fails every time, while the Status the driver kept stays as set.
    [[nodiscard]] bool UpdateStatus() override { return false; }
};

TEST_F(FrameTest, StateCheckRefusesAPrinterThatDidNotAnswerWhateverStatusItKept)
{
    StatusQueMente impressora;
    contexto->impressoraAtual = &impressora;
    // The kept Status is reset to its default, with no flags. Any refusal must therefore come from
    // the failed query, which the check reports as off-line.
    static_cast<Palvo::Printer::Status&>(impressora) = Palvo::Printer::Status{};
    RegistradorLog registrador("", 5);
    EntradaLog registro(registrador, 4);
    EXPECT_TRUE(contexto->VerificarEstadoImpressora(registro));
    EXPECT_EQ(registro.Mensagem(), "Impressora off-line!");

    impressora.BeginCapture();
    EntradaLog capturando(registrador, 4);
    EXPECT_FALSE(contexto->VerificarEstadoImpressora(capturando));
}

TEST_F(FrameTest, ExceptionsEndAsFalseAtLevelTwoAndReleaseTheMutex)
{
    // The exception escapes after the call was started with its one parameter. The record
    // therefore names VX693_teste(7), adds "Exceção: " and what(), and ends 0 "FALSE" at the *Erro
    // level.
    const int codigo = ExecutarExportacao(*contexto, [](ContextoBiblioteca&, EntradaLog& registro) -> CodigoExportacao {
        registro.IniciarChamada("VX693_teste", 1).ParametroInteiro(7);
        throw std::runtime_error("quebrou");
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(UltimoRegistro(), " *Erro      VX693_teste(7). Exceção: quebrou Retorno = 0 (FALSE). ");
    // try_lock succeeds only if the frame released mutexApi while it unwound the exception.
    ASSERT_TRUE(contexto->mutexApi.try_lock());
    contexto->mutexApi.unlock();

    // A thrown value that is not a std::exception gives "Exceção desconhecida". The record names
    // no call because the body started none.
    EXPECT_EQ(ExecutarExportacao(*contexto, [](ContextoBiblioteca&, EntradaLog&) -> CodigoExportacao { throw 5; }), 0);
    EXPECT_EQ(UltimoRegistro(), " *Erro      Exceção desconhecida. Retorno = 0 (FALSE). ");

    // A MODELO without a printer object, and no other model tried: the
    // detection's allocation failure ends as FALSE too.
    contexto->configuracao.modelo = "TALMA";
    // The next call asks the context for its current printer. With this configuration, detection
    // finds none and throws, and the frame turns that into 0 like any other exception.
    contexto->configuracao.salvarIni = false;
    EXPECT_EQ(ExecutarExportacao(*contexto,
                                 [&](ContextoBiblioteca&, EntradaLog& registro) {
                                     registro.IniciarChamada("VX693_iAcionarGaveta", 0);
                                     contexto->ImpressoraAtual()->OpenDrawer(0, 300, 500);
                                     return Retornar(registro, Retorno::Verdadeiro);
                                 }),
              0);
    EXPECT_EQ(UltimoRegistro(),
              " *Erro      VX693_iAcionarGaveta(). Exceção: Nenhuma impressora foi detectada! Retorno = 0 (FALSE). ");
}

// A parameter result whose record names no parameter is the library's own
// fault: the export answers as for an internal failure, never a bare -99.
TEST_F(FrameTest, AParameterResultWithoutItsParameterIsAnInternalFailure)
{
    // Each of the parameter results 2 to 5, returned without a prior RecusarParametroServico,
    // makes the frame answer 0. Its record carries an exception that names the number.
    for (int resultado : {2, 3, 4, 5}) {
        SCOPED_TRACE(resultado);
        EXPECT_EQ(ExecutarExportacao(*contexto,
                                     [&](ContextoBiblioteca&, EntradaLog& registro) {
                                         registro.IniciarChamada("VX693_teste", 0);
                                         return CodigoRetornoInterno(static_cast<ResultadoInterno>(resultado), registro);
                                     }),
                  0);
        EXPECT_EQ(UltimoRegistro(), " *Erro      VX693_teste(). Exceção: resultado de parâmetro " +
                                        std::to_string(resultado) +
                                        " sem o parâmetro recusado Retorno = 0 (FALSE). ");
    }
}

TEST_F(FrameTest, WaitsForTheCurrentPrinterAfterTheRecordAndCreatesNone)
{
    EXPECT_EQ(ExecutarExportacao(*contexto,
                                 [](ContextoBiblioteca&, EntradaLog& registro) {
                                     registro.IniciarChamada("VX693_fecharPorta", 0);
                                     return Retornar(registro, Retorno::Verdadeiro);
                                 }),
              1);
    // A call with no current printer leaves impressoraAtual null; the frame does not detect or
    // create one just to wait.
    EXPECT_EQ(contexto->impressoraAtual, nullptr);

    test_support::RecordingDriver impressora;
    contexto->impressoraAtual = &impressora;
    // WaitUntilPrinted answering false still lets the call return 1.
    impressora.SetWaitResult(false);  // the answer is not used
    bool registroAberto = false;
    EXPECT_EQ(ExecutarExportacao(*contexto,
                                 [&](ContextoBiblioteca&, EntradaLog& registro) {
                                     registro.IniciarChamada("VX693_fecharPorta", 0);
                                     // The count is taken inside the body, while the record is
                                     // open. Zero there plus one afterwards shows the wait runs
                                     // only after the body has returned.
                                     registroAberto = impressora.Count("WaitUntilPrinted") == 0;
                                     return Retornar(registro, Retorno::Verdadeiro);
                                 }),
              1);
    EXPECT_TRUE(registroAberto);
    ASSERT_EQ(impressora.Count("WaitUntilPrinted"), 1u);
    // The wait is given 10000 as its one argument.
    EXPECT_EQ(impressora.Find("WaitUntilPrinted")->args, std::vector<long long>{10000});
    EXPECT_EQ(UltimoRegistro(), "  Rastro    VX693_fecharPorta(). Retorno = 1 (TRUE). ");
}

// What a call left off the paper fails it: a call that would answer 1
// answers 0 "FALSE" at level 3 with the message of what was not printed; a
// call that failed already keeps its code and its message, and gets the
// drops in its text. Each call starts with none.
TEST_F(FrameTest, ADropFailsTheCallThatWouldSucceed)
{
    using Misc::Descarte;
    test_support::RecordingDriver impressora;
    contexto->impressoraAtual = &impressora;
    // descartes lists what the printer drops during the call, as (kind, detail) pairs. resultado
    // is either a Retorno value, or -27 to take the internal-failure path.
    struct Caso {
        const char* nome;
        std::vector<std::pair<Descarte, std::string>> descartes;
        int resultado;  // what the body answers
        int codigo;
        const char* registro;
        const char* texto;  // in the record's text, when not null
    } casos[] = {
        {"nothing dropped", {}, 1, 1, "  Rastro    VX693_teste(). Retorno = 1 (TRUE). ", nullptr},
        {"one drop", {{Descarte::CaractereAlemDaLinha, "\x01"}}, 1, 0,
         " *Falha     VX693_teste(). Impress\xC3\xA3o incompleta: caracteres al\xC3\xA9m do fim da linha: \\x01. "
         "Retorno = 0 (FALSE). ",
         nullptr},
        {"a place twice and another",
         {{Descarte::ImagemAlemDaBorda, ""}, {Descarte::PulsoGavetaNaoEnviado, ""}, {Descarte::ImagemAlemDaBorda, "x"}},
         1, 0,
         " *Falha     VX693_teste(). Impress\xC3\xA3o incompleta: parte de imagem al\xC3\xA9m da borda direita do papel "
         "(2 vezes); pulso da gaveta, que a impressora n\xC3\xA3o recebeu. Retorno = 0 (FALSE). ",
         nullptr},
        {"a call that failed already", {{Descarte::PaginaPDFIlegivel, "2"}}, -27, -27,
         " *Erro      VX693_teste(). Erro indefinido Retorno = -27 (VX693_ERRO_GENERICO). ",
         "\tImpress\xC3\xA3o incompleta: p\xC3\xA1gina de PDF que deixou de se ler: 2."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The drops go through c.ImpressoraAtual() so they land in this call's context, as they
        // would on a real print path.
        const int codigo = ExecutarExportacao(*contexto, [&](ContextoBiblioteca& c, EntradaLog& registro) {
            registro.IniciarChamada("VX693_teste", 0);
            // Through the printer, as a print path drops: the current
            // printer records into the call's context.
            for (const auto& [local, detalhe] : caso.descartes)
                c.ImpressoraAtual()->Drop(local, detalhe);
            // -27 takes CodigoRetornoInterno with ErroIndefinidoServico, so the code and message
            // are the failure's own. The drop text is added as a tab-led line, which is why it is
            // searched for in the whole file.
            if (caso.resultado == -27)
                return CodigoRetornoInterno(ResultadoInterno::ErroIndefinidoServico, registro);
            return Retornar(registro, static_cast<Retorno>(caso.resultado));
        });
        EXPECT_EQ(codigo, caso.codigo);
        EXPECT_EQ(UltimoRegistro(), caso.registro);
        if (caso.texto != nullptr) {
            std::ifstream arquivo("log.txt", std::ios::binary);
            std::string log((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
            EXPECT_NE(log.find(std::string(caso.texto) + "\n"), std::string::npos) << log;
        }
    }
    // The drops were the calls' own: the next call starts clean.
    EXPECT_EQ(ExecutarExportacao(*contexto,
                                 [](ContextoBiblioteca&, EntradaLog& registro) {
                                     registro.IniciarChamada("VX693_teste", 0);
                                     return Retornar(registro, Retorno::Verdadeiro);
                                 }),
              1);
}

TEST(FrameParametros, RefusalsCarryPositionAndDetail)
{
    RegistradorLog registrador("", 5);
    EntradaLog registro(registrador, 4);
    // By default a refusal answers -99 and writes "Parametro N: " followed by the message.
    EXPECT_EQ(RecusarParametro(registro, 3, MensagemPonteiroNulo()).Valor(), -99);
    EXPECT_EQ(registro.Mensagem(), "Parametro 3: Ponteiro nulo!");
    EXPECT_EQ(registro.Final(), "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    EntradaLog falso(registrador, 4);
    // Passing Retorno::Falso turns the same refusal into 0 "FALSE" at level 2.
    EXPECT_EQ(RecusarParametro(falso, 1, MensagemPonteiroNulo(), Retorno::Falso).Valor(), 0);
    EXPECT_EQ(falso.Final(), "Retorno = 0 (FALSE). ");
    EXPECT_EQ(falso.Nivel(), 2);
}

}  // namespace

namespace {

// Four threads make 50 framed calls each while a fifth records 50 transport errors outside the
// mutex. Exact counts of well-formed lines at offset 24 show that no record was torn or
// interleaved.
TEST_F(FrameTest, CallsFromManyThreadsAndATransportRecordStayWhole)
{
    constexpr int Threads = 4;
    constexpr int Chamadas = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < Chamadas; ++i) {
                EXPECT_EQ(ExecutarExportacao(*contexto,
                                             [&](ContextoBiblioteca&, EntradaLog& registro) {
                                                 registro.IniciarChamada("VX693_teste", 2)
                                                     .ParametroInteiro(t)
                                                     .ParametroInteiro(i);
                                                 return Retornar(registro, Retorno::Verdadeiro);
                                             }),
                          1);
            }
        });
    }
    // A transport records a failed connection outside the API mutex.
    threads.emplace_back([] {
        for (int i = 0; i < Chamadas; ++i) {
            // errno is set before each record, as a failed connect would leave it.
            errno = ECONNREFUSED;
            RegistrarErroSistema("Falha na abertura do socket TCP/IP: 127.0.0.1:9 (erro: 111).");
        }
    });
    for (auto& thread : threads)
        thread.join();
    std::ifstream arquivo("log.txt", std::ios::binary);
    int chamadas = 0, transporte = 0;
    for (std::string linha; std::getline(arquivo, linha);) {
        // A call's line must begin at the timestamp offset and end with its TRUE final. A line
        // broken by another writer fails one of the two tests and is not counted.
        if (linha.find("  Rastro    VX693_teste(") == 24 && linha.ends_with("). Retorno = 1 (TRUE). "))
            ++chamadas;
        else if (linha.find("  Depurar   Falha na abertura do socket TCP/IP: ") == 24)
            ++transporte;
    }
    // 4 × 50 = 200 whole call records, plus exactly 50 transport records.
    EXPECT_EQ(chamadas, Threads * Chamadas);
    EXPECT_EQ(transporte, Chamadas);
}

}  // namespace
