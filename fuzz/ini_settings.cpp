// The INI engine: the input is a "CONVERSOR.ini", loaded with every key of
// the settings declared as the library declares them. The file lives in the
// target's own temporary folder; what the engine would write back is kept in
// memory instead. A rewritten file holds only headers and key lines, and
// loading what a load wrote, or saving what a save wrote, writes nothing
// more.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.hpp"
#include "korax/settings/IniFormato.hpp"
#include "korax/settings/ParametrosDoArquivoInicializacao.hpp"

namespace {

// The settings file whose rewrites are kept in memory.
class Configuracao : public PALVO_KORAX::ArquivoConfiguracao {
public:
    using PALVO_KORAX::ArquivoConfiguracao::ArquivoConfiguracao;
    std::optional<std::string> gravado;

protected:
    platform::file::ReplaceResult GravarArquivo(const std::string& conteudo) override {
        gravado = conteudo;
        return {platform::file::Replacement::Replaced, 0};
    }
};

std::string caminho;  // "CONVERSOR.ini" in the target's own folder

// The text written as the settings file, then loaded.
std::unique_ptr<Configuracao> Carregada(std::string_view texto) {
    fuzz::WriteFile(caminho, texto);
    auto configuracao = std::make_unique<Configuracao>(caminho);
    fuzz::Require(configuracao->Carregar(), "a load of an existing file reports it");
    return configuracao;
}

// Every line of a rewritten file is empty, a header or a key line.
bool SoLinhasValidas(std::string_view texto) {
    for (std::size_t inicio = 0; inicio < texto.size();) {
        std::size_t fim = texto.find('\n', inicio);
        if (fim == std::string_view::npos) fim = texto.size();
        std::string_view linha = texto.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        if (!linha.empty() && Misc::ArquivoINI::ClassificarLinha(linha).tipo == Misc::ArquivoINI::TipoLinha::Invalida)
            return false;
        inicio = fim + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    caminho = (fuzz::TemporaryFolder("kx-fuzz-ini") / "CONVERSOR.ini").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto primeira = Carregada(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)primeira->SecaoExiste("IMPRESSORA_REDE_1");  // result dropped: the fuzzer checks only that it runs safely
    if (!primeira->gravado) return 0;
    fuzz::Require(SoLinhasValidas(*primeira->gravado), "a rewrite holds only headers and key lines");

    const auto segunda = Carregada(*primeira->gravado);
    fuzz::Require(!segunda->gravado, "loading what a load wrote writes nothing");
    fuzz::Require(segunda->Salvar(), "a save of an existing file reports it");
    if (!segunda->gravado) return 0;
    fuzz::Require(SoLinhasValidas(*segunda->gravado), "a save holds only headers and key lines");

    const auto terceira = Carregada(*segunda->gravado);
    fuzz::Require(!terceira->gravado, "loading what a save wrote writes nothing");
    fuzz::Require(terceira->Salvar(), "a save of an existing file reports it");
    fuzz::Require(!terceira->gravado, "saving what a save wrote writes nothing");
    return 0;
}
