// Every stream korax formats numbers with, found by reading the code, under
// the C++ global locale a host may set (digits grouped by three with ".", a
// decimal comma): each writes its numbers as the classic locale does. The
// streams korax's own code makes take the global locale when they are made,
// so each row makes its stream after the host's locale is set.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "korax/base/EntradaLog.hpp"
#include "korax/services/Marcacao.hpp"
#include "platform/file/FileStream.hpp"
#include "platform/file/RegularFile.hpp"
#include "platform/file/WholeFile.hpp"

namespace {

namespace fs = std::filesystem;

class AgrupamentoBrasileiro : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// The host's locale for the test's length, and the classic one again at
// its end.
class LocaleDoHospedeiro {
public:
    LocaleDoHospedeiro() : anterior_(std::locale::global(std::locale(std::locale::classic(), new AgrupamentoBrasileiro)))
    {
    }
    ~LocaleDoHospedeiro() { std::locale::global(anterior_); }

private:
    std::locale anterior_;
};

struct Lugar {
    const char* nome;
    std::function<std::string(const fs::path& pasta)> escrever;  // what it wrote
    std::string esperado;                                          // a part of it
};

TEST(LocaleHospedeiro, EveryStreamWritesNumbersAsTheClassicLocale)
{
    const fs::path pasta = fs::temp_directory_path() / ("kx_locale_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const std::string dados(1501, 'x');
    const Lugar lugares[] = {
        {"a log record's text and hex dump",
         [&](const fs::path& p) {
             RegistradorLog registrador((p / "log.txt").string(), 5);
             EntradaLog entrada(registrador, 4);
             entrada.Texto() << "Porta: " << 32849 << " " << 1.5;
             entrada.DespejoHex("Texto recebido: ", dados.data(), static_cast<unsigned>(dados.size()));
             return entrada.Formatar();
         },
         "Porta: 32849 1.5"},
        {"the same record's dump length", nullptr, ", size: 1501 bytes)"},
        {"a markup refusal on standard error",
         [](const fs::path&) {
             const PALVO_KORAX::DescritorTag tag{.regras = {.tamanhoMaximo = 1000}, .nome = "teste"};
             ::testing::internal::CaptureStderr();
             EXPECT_FALSE(tag.Validar(std::string(1001, 'a')));
             return ::testing::internal::GetCapturedStderr();
         },
         "Excede a extens\xC3\xA3o m\xC3\xA1xima suportada (1000 bytes).\n"},
        {"a file stream",
         [](const fs::path& p) {
             platform::file::FileStream arquivo(
                 platform::file::OpenRegularFile((p / "f.txt").string(), O_WRONLY | O_CREAT | O_TRUNC).fd);
             arquivo << 1234567 << ' ' << 0.25;
             EXPECT_TRUE(arquivo.Close());
             return platform::file::ReadWholeFile((p / "f.txt").string(), 100).text;
         },
         "1234567 0.25"},
    };
    std::string anterior;
    for (const Lugar& l : lugares) {
        SCOPED_TRACE(l.nome);
        const LocaleDoHospedeiro locale;
        const std::string escrito = l.escrever ? l.escrever(pasta) : anterior;
        EXPECT_NE(escrito.find(l.esperado), std::string::npos) << escrito.substr(0, 300);
        anterior = escrito;
    }
    fs::remove_all(pasta);
}

}  // namespace
