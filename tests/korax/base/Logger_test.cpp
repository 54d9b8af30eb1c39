// The logger: record format, levels, creation order, hex dump, cut-back.
#include "korax/base/EntradaLog.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "korax/base/TextoLog.hpp"

namespace fs = std::filesystem;

namespace {

// 2026-12-16 04:05:06.789 UTC.
std::chrono::system_clock::time_point MomentoFixo()
{
    // Tests install this as the logger's clock, so every record carries the same timestamp and
    // whole files can be compared against Horario.
    return std::chrono::system_clock::from_time_t(1797393906) + std::chrono::milliseconds(789);
}
// The timestamp text that records print for MomentoFixo once SetUp has set TZ to UTC, with two
// spaces between the date part and the time with milliseconds.
const std::string Horario = "16-12-2026  04:05:06.789";

// A file that does not exist reads as an empty string: the stream fails and the iterator range is
// empty.
std::string Ler(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    return {std::istreambuf_iterator<char>(arquivo), {}};
}

// Binary mode with truncation makes the file hold exactly these bytes, which the cut-back tests
// size against RegistradorLog::TamanhoMaximo.
void Escrever(const fs::path& caminho, const std::string& conteudo)
{
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo << conteudo;
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TZ is set before any logger is built, so MomentoFixo formats as Horario whatever zone
        // the machine uses.
        setenv("TZ", "UTC", 1);
        tzset();
        // mkdtemp fills in the XXXXXX in place. Each test gets a fresh folder, and TearDown
        // removes it with everything in it.
        char modelo[] = "/tmp/korax_logger_XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        caminho = pasta / "log.txt";
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Builds a logger on the fixture's file with the fixed clock and opens it. A failed open is
    // recorded but does not stop the test.
    std::unique_ptr<RegistradorLog> Abrir(int nivel)
    {
        auto registrador = std::make_unique<RegistradorLog>(caminho.string(), nivel);
        registrador->DefinirRelogio(MomentoFixo);
        EXPECT_TRUE(registrador->AbrirArquivo());
        return registrador;
    }

    fs::path pasta;
    fs::path caminho;
};

TEST_F(LoggerTest, FormatsRecordsAsTheFileHoldsThem)
{
    struct Caso {
        const char* nome;
        int nivelLogger;
        int nivelEntrada;
        bool separador;
        const char* chamada;  // null: no call text
        const char* mensagem;
        const char* nomeRetorno;  // null: no trailing text
        const char* texto;
        const char* esperado;  // the record with the timestamp taken out
    };
    const Caso casos[] = {
        {"call record at level 4", 4, 4, false, "VX693_fecharPorta", "", "TRUE", "",
         "  Rastro    VX693_fecharPorta(). Retorno = 1 (TRUE). \n"},
        {"call label below level 4", 3, 3, false, "VX693_fecharPorta", "Falhou", "FALSE", "",
         " *Falha     Fun\xE7\xE3o: VX693_fecharPorta(). Falhou Retorno = 1 (FALSE). \n"},
        {"level 1 name is Latin-1, padded to nine", 5, 1, true, nullptr, "Iniciou", nullptr, "",
         "_____\n *Exce\xE7\xE3o   Iniciou \n"},
        {"free text lines get a tab", 5, 2, false, nullptr, "M", nullptr, "a\nb\n", " *Erro      M \n\ta\n\tb\n"},
        {"text ending in an accented letter gets a line break", 5, 5, false, nullptr, "", nullptr, "a\n\xC3\xA9",
         "  Depurar   \n\ta\n\t\xC3\xA9\n"},
        {"level above five has a blank name", 9, 6, false, nullptr, "x", nullptr, "", "            x \n"},
    };
    // Each case formats an entry without writing it, then compares the record with its timestamp
    // removed.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RegistradorLog registrador(caminho.string(), caso.nivelLogger);
        registrador.DefinirRelogio(MomentoFixo);
        EntradaLog entrada(registrador, caso.nivelEntrada);
        entrada.DefinirSeparador(caso.separador);
        if (caso.chamada != nullptr)
            entrada.IniciarChamada(caso.chamada, 0);
        entrada.DefinirMensagem(caso.mensagem);
        if (caso.nomeRetorno != nullptr)
            (void)entrada.Retorno(1, caso.nomeRetorno);  // result dropped: the code given, checked above
        entrada.Texto() << caso.texto;
        const std::string registro = entrada.Formatar();
        // With the separator on, the record starts with five underscores and a newline, which is
        // six bytes before the timestamp. So "_____\n" + Horario + " *Exce..." loses bytes 6 to
        // 29.
        const std::size_t corte = caso.separador ? 6 : 0;
        ASSERT_GE(registro.size(), corte + Horario.size());
        EXPECT_EQ(registro.substr(corte, Horario.size()), Horario);
        EXPECT_EQ(registro.substr(0, corte) + registro.substr(corte + Horario.size()), caso.esperado);
    }
}

TEST_F(LoggerTest, MessageEndingInControlByteGetsNoLineBreak)
{
    RegistradorLog registrador(caminho.string(), 5);
    registrador.DefinirRelogio(MomentoFixo);
    EntradaLog entrada(registrador, 4);
    entrada.Texto() << "dump\n";
    // A text whose last byte is a newline gets no extra break. A text ending in a printable byte,
    // like the accented-letter case above, gets one.
    EXPECT_EQ(entrada.Formatar(), Horario + "  Rastro    \n\tdump\n");
}

TEST_F(LoggerTest, WritesOnlyWhatTheLevelAllowsOrForcedOutputCarries)
{
    // At level 0 an ordinary entry is dropped when its temporary dies at the end of its block.
    auto registrador = Abrir(0);
    { EntradaLog(*registrador, 4).DefinirMensagem("oculto"); }
    {
        EntradaLog forcada = AbrirExcecao(*registrador);
        forcada.DefinirMensagem("banner");
        // Committed while the forced entry is still queued: written too.
        EntradaLog chamada(*registrador, 4);
        chamada.DefinirMensagem("junto");
    }
    EXPECT_FALSE(registrador->Forcado());
    { EntradaLog(*registrador, 4).DefinirMensagem("oculto de novo"); }
    const std::string log = Ler(caminho);
    EXPECT_EQ(log.find("oculto"), std::string::npos) << log;
    const auto banner = log.find("banner");
    const auto junto = log.find("junto");
    ASSERT_NE(banner, std::string::npos) << log;
    ASSERT_NE(junto, std::string::npos) << log;
    // chamada is destroyed before forcada, yet banner comes first in the file because records keep
    // the order in which the entries were created.
    EXPECT_LT(banner, junto);
}

TEST_F(LoggerTest, KeepsCreationOrderAndTheSlotOfAnUnwrittenEntry)
{
    auto registrador = Abrir(4);
    {
        EntradaLog chamada(*registrador, 4);
        chamada.DefinirMensagem("primeiro");
        {
            EntradaLog silenciada(*registrador, 4);
            silenciada.DefinirMensagem("silenciada");
            // Raising the level above the logger's 4 after creation keeps the entry's place in the
            // queue, but nothing of it is ever written.
            silenciada.DefinirNivel(5);
        }
        { EntradaLog(*registrador, 3).DefinirMensagem("aninhado"); }
        EXPECT_EQ(Ler(caminho), "");  // held back by the open call record
    }
    // The outer call record was created first and commits last. It still leads, the nested level 3
    // entry follows it, and the silenced entry leaves nothing.
    EXPECT_EQ(Ler(caminho), Horario + "  Rastro    primeiro \n" + Horario + " *Falha     aninhado \n");
}

TEST_F(LoggerTest, EntryWithoutLoggerIsNeverWritten)
{
    // With no logger, Formatar gives an empty record whatever the level and message.
    EntradaLog entrada(nullptr, 1);
    entrada.DefinirMensagem("x");
    EXPECT_EQ(entrada.Formatar(), "");
}

TEST_F(LoggerTest, CallRecordAppendsParametersInTheirForms)
{
    RegistradorLog registrador(caminho.string(), 4);
    EntradaLog entrada(registrador, 4);
    // The 5 is the count of parameters the call takes. A null pointer prints as 0000:0000h, a text
    // as quoted and escaped, a hidden one as six '#' whatever its length, and a value as given.
    // Cutting 30 characters at 22 adds "<+8>".
    entrada.IniciarChamada("F", 5)
        .ParametroInteiro(-7)
        .ParametroPonteiro(nullptr)
        .ParametroTexto("a\tb\"\xE9")
        .ParametroOculto("segredo")
        .ParametroValor(TextoEntreAspasLimitado("123456789012345678901234567890", 22))
        .ParametroInteiro(99);  // no parameter left: adds nothing
    EXPECT_EQ(entrada.Chamada(),
              "F(-7, 0000:0000h, \"a\\tb\"\\xe9\", \"######\", \"1234567890123456789012\"<+8>). ");
    // Retorno hands back the code it is given. With a null name, Final drops the parenthesis.
    EXPECT_EQ(entrada.Retorno(-99, "VX693_ERRO_PARAMETRO_INVALIDO"), -99);
    EXPECT_EQ(entrada.Final(), "Retorno = -99 (VX693_ERRO_PARAMETRO_INVALIDO). ");
    EXPECT_EQ(entrada.Retorno(3, nullptr), 3);
    EXPECT_EQ(entrada.Final(), "Retorno = 3. ");
    // ParametroInvalido sets level 2 and a message prefixed "Parametro N: ". DefinirFalha sets
    // level 3.
    entrada.ParametroInvalido(3, MensagemPonteiroNulo());
    EXPECT_EQ(entrada.Nivel(), 2);
    EXPECT_EQ(entrada.Mensagem(), "Parametro 3: Ponteiro nulo!");
    entrada.DefinirFalha("Impressora sem papel!");
    EXPECT_EQ(entrada.Nivel(), 3);

    EntradaLog oculto(registrador, 4);
    // A null hidden parameter prints as a null pointer, not as hashes.
    oculto.IniciarChamada("G", 1).ParametroOculto(nullptr);
    EXPECT_EQ(oculto.Chamada(), "G(0000:0000h). ");
}

TEST(TextoLog, QuotesEscapesAndCuts)
{
    // A limit of 0 or below means no cut. A cut appends "<+n>" with the count of dropped bytes.
    // Tab, newline, CR, other control bytes and bytes from 0x80 print escaped in lower-case hex,
    // but 0x7F stays raw. A null text prints as a null pointer.
    struct Caso {
        const char* texto;
        int limite;
        std::string esperado;
    } casos[] = {
        {"", 0, "\"\""},
        {"abc", 0, "\"abc\""},
        {"abc", 3, "\"abc\""},
        {"abcd", 3, "\"abc\"<+1>"},
        {"abc", -1, "\"abc\""},
        {"\t\n\r\x01\x7F\x80\xFF", 0, "\"\\t\\n\\r\\x01\x7F\\x80\\xff\""},
        {nullptr, 5, "0000:0000h"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TextoEntreAspas(caso.texto, caso.limite), caso.esperado);
}

TEST(TextoLog, PointerSplitsItsHalvesByAColon)
{
    EXPECT_EQ(TextoPonteiro(nullptr), "0000:0000h");
    // A value that fits in 32 bits prints as two groups of four hex digits whatever the pointer
    // size.
    EXPECT_EQ(TextoPonteiro(reinterpret_cast<const void*>(std::uintptr_t{0x0804A1B0})), "0804:A1B0h");
    // The two-groups-of-eight form is checked only where pointers take 8 bytes.
    if constexpr (sizeof(void*) == 8) {
        EXPECT_EQ(TextoPonteiro(reinterpret_cast<const void*>(std::uintptr_t{0x7FFD1234ABCDULL})),
                  "00007FFD:1234ABCDh");
    }
}

TEST(TextoLog, RangeMessages)
{
    // These messages carry UTF-8 accents, while the level names checked in LevelNames are Latin-1.
    EXPECT_EQ(MensagemForaDaFaixa(9, 1, 8), "O valor informado 9 est\xC3\xA1 fora da faixa v\xC3\xA1lida (1 a 8).");
    EXPECT_EQ(MensagemForaDaFaixaCaractere('x', '0', '1'),
              "O valor informado 'x' est\xC3\xA1 fora da faixa v\xC3\xA1lida ('0' a '1').");
    EXPECT_EQ(MensagemCampoVazio(), "Informado campo vazio!");
}

TEST_F(LoggerTest, HexDumpRowsOnlyAtLevelFive)
{
    unsigned char dados[40];
    for (unsigned i = 0; i < sizeof dados; ++i)
        dados[i] = static_cast<unsigned char>(0x41 + i);
    dados[1] = 0x80;  // printable in the dump
    dados[2] = 0x81;  // not
    RegistradorLog registrador(caminho.string(), 5);
    EntradaLog entrada(registrador, 4);
    entrada.DespejoHex("XML:", dados, sizeof dados);
    // Rows hold 32 bytes: a five-digit hex offset, four groups of eight lower-case hex bytes, then
    // the bytes as characters, with unprintable bytes shown as blanks. The 8-byte last row at
    // offset 00020 (32) pads 24 missing bytes of 3 columns each plus 3 group gaps. A blank line
    // ends the dump.
    std::ostringstream esperado;
    esperado << "XML:(" << TextoPonteiro(dados) << ", size: 40 bytes)\n"
             << "00000:  41 80 81 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  51 52 53 54 55 56 57 58  "
                "59 5a 5b 5c 5d 5e 5f 60   A\x80 DEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`\n"
             << "00020:  61 62 63 64 65 66 67 68  " << std::string(3 * 24 + 3, ' ') << " abcdefgh\n\n";
    // The record's free text is the dump, every line but the last tab-indented.
    std::string texto = esperado.str();
    // Formatar indents text lines with a tab after every newline except a final one, so the
    // expected text gets the same treatment.
    std::string indentado;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        indentado += texto[i];
        if (texto[i] == '\n' && i + 1 < texto.size())
            indentado += '\t';
    }
    EXPECT_EQ(entrada.Formatar().substr(entrada.Horario().size()), "  Rastro    \n\t" + indentado);

    // At level 4 the dump adds nothing to the record.
    RegistradorLog rastro(caminho.string(), 4);
    EntradaLog semDump(rastro, 4);
    semDump.DespejoHex("XML:", dados, sizeof dados);
    EXPECT_EQ(semDump.Formatar().find("XML:"), std::string::npos);

    EntradaLog vazio(registrador, 4);
    // Null data of size zero still gives the header line.
    vazio.DespejoHex("T", nullptr, 0);
    EXPECT_EQ(vazio.Formatar().substr(vazio.Horario().size()), "  Rastro    \n\tT(0000:0000h, size: 0 bytes)\n");
}

TEST_F(LoggerTest, FormattedTextIsCutAtItsBuffer)
{
    RegistradorLog registrador(caminho.string(), 5);
    EntradaLog entrada(registrador, 4);
    const std::string longo(10000, 'a');
    entrada.EscreverFormatado("%s|%d", longo.c_str(), 5);
    // The cast assumes Texto() refers to an ostringstream.
    std::ostringstream& texto = static_cast<std::ostringstream&>(entrada.Texto());
    // Only 8191 of the 10000 'a' survive the cut, so "|5" never reaches the text.
    EXPECT_EQ(texto.str(), std::string(8191, 'a'));
}

// Cut-back at session start.

std::string Linhas(std::size_t tamanho)
{
    // Lines are numbered and cut to the exact size, so the last one may lack its newline.
    std::string texto;
    for (std::size_t i = 0; texto.size() < tamanho; ++i)
        texto += "linha " + std::to_string(i) + "\n";
    texto.resize(tamanho);
    return texto;
}

TEST_F(LoggerTest, CutBackKeepsTheTailFromTheNextLineBreak)
{
    struct Caso {
        std::size_t tamanho;
        bool cortado;
    } casos[] = {{RegistradorLog::TamanhoMaximo, false}, {RegistradorLog::TamanhoMaximo + 1, true}, {500000, true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tamanho);
        const std::string original = Linhas(caso.tamanho);
        Escrever(caminho, original);
        auto registrador = Abrir(4);
        EXPECT_EQ(registrador->Rotacionar(), caso.cortado);
        std::string esperado = original;
        if (caso.cortado) {
            // The tail kept starts after the first newline at or after TamanhoMantido bytes from
            // the end. A size of exactly TamanhoMaximo is left whole.
            const std::size_t inicio = original.size() - RegistradorLog::TamanhoMantido;
            esperado = original.substr(original.find('\n', inicio) + 1);
        }
        EXPECT_EQ(Ler(caminho), esperado);
        EXPECT_FALSE(fs::exists(pasta / "log.txt.tmp"));
        // The stream is open again, appending.
        { EntradaLog(*registrador, 4).DefinirMensagem("depois"); }
        // After the cut-back, the same logger appends to the shortened file.
        EXPECT_EQ(Ler(caminho), esperado + Horario + "  Rastro    depois \n");
    }
}

TEST_F(LoggerTest, CutBackOfATailWithoutLineBreakEmptiesTheFile)
{
    // The file is two bytes over TamanhoMaximo, and its last TamanhoMantido bytes are all 'x'. No
    // newline starts a tail, so the file ends up empty.
    Escrever(caminho, "x\n" + std::string(RegistradorLog::TamanhoMaximo, 'x'));
    RegistradorLog registrador(caminho.string(), 4);
    EXPECT_TRUE(registrador.Rotacionar());
    EXPECT_EQ(fs::file_size(caminho), 0u);
}

// Whatever holds the name the cut-back once wrote through ("log.txt.tmp":
// a folder, a link to someone else's file) neither stops it nor is written;
// a temporary that cannot be written whole (the file-size limit) leaves the
// log whole. Either way the logger goes on appending.
TEST_F(LoggerTest, CutBackWritesOnlyItsOwnTemporary)
{
    const std::string original = Linhas(RegistradorLog::TamanhoMaximo + 100);
    const std::string cortado = original.substr(original.find('\n', original.size() - RegistradorLog::TamanhoMantido) + 1);
    const std::string alheio = "24 bytes of someone's.\n\n";
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        bool cortado;
    } casos[] = {
        {"folder at log.txt.tmp", [&] { fs::create_directory(pasta / "log.txt.tmp"); }, true},
        {"link at log.txt.tmp",
         [&] {
             Escrever(pasta / "alheio", alheio);
             fs::create_symlink("alheio", pasta / "log.txt.tmp");
         },
         true},
        {"file-size limit", [] {}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from an empty folder, since the previous case leaves its folder, link
        // or files behind.
        for (const auto& e : fs::directory_iterator(pasta))
            fs::remove_all(e.path());
        Escrever(caminho, original);
        caso.preparar();
        auto registrador = Abrir(4);
        rlimit antes{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
        if (!caso.cortado) {
            // SIGXFSZ is ignored so that a write past the limit fails with an error instead of
            // ending the test process. The soft limit drops to 4096 bytes and the hard limit stays
            // as it was.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limite{4096, antes.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
        }
        EXPECT_EQ(registrador->Rotacionar(), caso.cortado);
        // The limit is restored before the file is read back and appended to.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &antes), 0);
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(Ler(caminho), caso.cortado ? cortado : original);
        // The log stays a regular file and never becomes the link that was placed at the
        // temporary's name.
        EXPECT_FALSE(fs::is_symlink(caminho));
        if (fs::exists(pasta / "alheio")) {
            EXPECT_EQ(Ler(pasta / "alheio"), alheio);
        }
        { EntradaLog(*registrador, 4).DefinirMensagem("ainda"); }
        EXPECT_EQ(Ler(caminho), (caso.cortado ? cortado : original) + Horario + "  Rastro    ainda \n");
    }
}

TEST_F(LoggerTest, MissingFileOrFolderWritesNothingAndFailsQuietly)
{
    // The folder does not exist, so opening and cutting back fail. The entry and EscreverFinal
    // must not create the folder.
    RegistradorLog registrador((pasta / "nao_existe" / "log.txt").string(), 5);
    EXPECT_FALSE(registrador.AbrirArquivo());
    EXPECT_FALSE(registrador.Rotacionar());
    { EntradaLog(registrador, 1).DefinirMensagem("perdido"); }
    EscreverFinal(registrador, "fim");
    EXPECT_FALSE(fs::exists(pasta / "nao_existe"));
}

TEST_F(LoggerTest, SystemErrorRecordGoesThroughTheGlobalLogger)
{
    auto registrador = Abrir(5);
    errno = ECONNREFUSED;
    RegistrarErroSistema("");  // no session: nothing
    EXPECT_EQ(errno, ECONNREFUSED);
    // With RegistroGlobal set, the record appends "Erro", errno's number and the system's text for
    // it, and errno is left unchanged.
    RegistroGlobal = registrador.get();
    RegistrarErroSistema("Falha na abertura do socket TCP/IP: 127.0.0.1:9 (erro: 111).");
    EXPECT_EQ(errno, ECONNREFUSED);
    errno = 0;
    // With errno at 0 nothing is written, as the single record read at the end shows.
    RegistrarErroSistema("nada");
    // RegistroGlobal is cleared before the logger it points at is destroyed.
    RegistroGlobal = nullptr;
    EXPECT_EQ(Ler(caminho), Horario +
                                "  Depurar   Falha na abertura do socket TCP/IP: 127.0.0.1:9 (erro: 111). Erro 111, "
                                "Conexão recusada. \n");
}

TEST_F(LoggerTest, LevelNames)
{
    // Level 6 and above have an empty name. The level 1 name is Latin-1.
    const char* nomes[] = {"Desligado", "Exce\xE7\xE3o", "Erro", "Falha", "Rastro", "Depurar", ""};
    for (int nivel = 0; nivel <= 6; ++nivel) {
        RegistradorLog registrador(caminho.string(), nivel);
        EXPECT_EQ(registrador.NomeNivel(), nomes[nivel]);
    }
}

}  // namespace
