/*
 * Builds one log record from the pieces a writer sets on a stack-held entry, and hands it to the
 * logger when the entry is destroyed. The constructor reserves a place with the logger. The
 * destructor passes Formatar as a callback, and Formatar applies the level filter. It then joins
 * separator, timestamp, level, source, call text, message, return text and indented free text. The
 * call-record methods build the call text as an exported function's parameters arrive. The free
 * functions open entries at fixed levels, or log errno through RegistroGlobal.
 */
#include "korax/base/EntradaLog.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "korax/base/FluxoClassico.hpp"
#include "korax/base/TextoLog.hpp"
#include "platform/erro/TextoErroSistema.hpp"

namespace {

// Level names as records write them; "Exceção" is Latin-1.
[[nodiscard]] const char* NomeNoRegistro(int nivel)
{
    // A level outside 1 to 5 gets an empty name, which the padding in Formatar still widens to
    // nine blanks.
    switch (nivel) {
    case NivelLog::Excecao: return "Exce\xE7\xE3o";
    case NivelLog::Erro: return "Erro";
    case NivelLog::Falha: return "Falha";
    case NivelLog::Rastro: return "Rastro";
    case NivelLog::Depurar: return "Depurar";
    default: return "";
    }
}

constexpr std::size_t TamanhoFormatado = 8192;
// Bytes per hex-dump row; the dump adds an extra blank after every 8, so a full row shows four
// groups.
constexpr unsigned BytesPorLinha = 32;

}  // namespace

EntradaLog::EntradaLog(RegistradorLog& registradorLog, int nivelInicial)
    : EntradaLog(&registradorLog, nivelInicial)
{
}

EntradaLog::EntradaLog(RegistradorLog* registradorLog, int nivelInicial)
    : nivel(nivelInicial), texto(std::make_shared<Misc::FluxoClassico>()), registrador(registradorLog)
{
    // With a logger, Reservar receives the timestamp field and returns the queue place kept in
    // vaga for the destructor; without one, MarcarHorario just clears the timestamp.
    if (registrador != nullptr)
        vaga = registrador->Reservar(horario);
    else
        MarcarHorario();
}

EntradaLog::~EntradaLog()
{
    // An entry without a logger reserved nothing, so there is nothing to complete.
    if (registrador == nullptr)
        return;
    // Destructors are implicitly noexcept, so an exception escaping from Concluir or Formatar here
    // would terminate the process; the catch keeps it inside.
    try {
        // Formatar is passed as a callback rather than called here, so producing the record text
        // is left to Concluir.
        registrador->Concluir(vaga, [this] { return Formatar(); });
    } catch (...) {
        // A record that cannot be formatted is lost; its writer goes on.
    }
}

void EntradaLog::MarcarHorario()
{
    horario = registrador != nullptr ? registrador->Horario() : std::string();
}

void EntradaLog::DefinirOrigem(std::string arquivoFonte, int linhaFonte, std::string funcaoFonte)
{
    arquivo = std::move(arquivoFonte);
    linha = linhaFonte;
    funcao = std::move(funcaoFonte);
}

std::string EntradaLog::Formatar() const
{
    // Example: with the logger at level 3, an entry at level 4 gives an empty record unless the
    // logger is forced, while an entry at level 3 or below is written.
    if (registrador == nullptr || (registrador->Nivel() < nivel && !registrador->Forcado()))
        return {};
    std::string registro;
    if (separador)
        registro += "_____\n";
    char nome[16];
    // result dropped: cut at 9 on purpose
    (void)std::snprintf(nome, sizeof nome, "%-9.9s", NomeNoRegistro(nivel));
    // Levels up to 3 are flagged with '*'; traces and debug records get a blank in the same place.
    registro += horario + " " + (nivel <= NivelLog::Falha ? "*" : " ") + nome + " ";
    if (!arquivo.empty())
        registro += "Arquivo: '" + arquivo + "', " + std::to_string(linha) + ", fun\xE7\xE3o: '" + funcao + "'\n";
    if (!chamada.empty()) {
        // The function prefix appears only while the logger's level is below 4.
        if (registrador->Nivel() < NivelLog::Rastro)
            registro += "Fun\xE7\xE3o: ";
        registro += chamada;
    }
    if (!mensagem.empty())
        registro += mensagem + " ";
    registro += final;
    const std::string livre = texto->str();
    if (!livre.empty()) {
        registro += "\n\t";
        // Continuation lines get a tab: free text "a\nb\n" becomes "\n\ta\n\tb\n", with no tab
        // after the final break.
        for (std::size_t i = 0; i < livre.size(); ++i) {
            registro += livre[i];
            if (livre[i] == '\n' && i + 1 < livre.size())
                registro += '\t';
        }
    }
    // registro is never empty here, since the timestamp and name were appended; a record already
    // ending in a line break or other control character gets no extra one.
    if (static_cast<unsigned char>(registro.back()) >= 0x20)
        registro += '\n';
    return registro;
}

void EntradaLog::EscreverFormatado(const char* formato, ...)
{
    char buffer[TamanhoFormatado];
    va_list argumentos;
    va_start(argumentos, formato);
    // result dropped: the text is cut at 8191 on purpose
    (void)std::vsnprintf(buffer, sizeof buffer, formato, argumentos);
    va_end(argumentos);
    *texto << buffer;
}

void EntradaLog::DespejoHex(const char* titulo, const void* dados, unsigned tamanho)
{
    // Checked before any output, so at lower logger levels nothing of the dump, not even its
    // title, reaches the text.
    if (registrador == nullptr || registrador->Nivel() < NivelLog::Depurar)
        return;
    std::ostream& saida = *texto;
    saida << (titulo != nullptr ? titulo : "") << "(" << TextoPonteiro(dados) << ", size: " << tamanho
          << " bytes)\n";
    // Null or empty data leaves only the title line.
    if (dados == nullptr || tamanho == 0)
        return;
    const auto* bytes = static_cast<const unsigned char*>(dados);
    char campo[16];
    for (unsigned inicio = 0; inicio < tamanho; inicio += BytesPorLinha) {
        // result dropped: the field holds any offset
        (void)std::snprintf(campo, sizeof campo, "%05x:  ", inicio);
        std::string linhaDump = campo;
        for (unsigned i = 0; i < BytesPorLinha; ++i) {
            if (inicio + i < tamanho) {
                // result dropped: the field holds any byte
                (void)std::snprintf(campo, sizeof campo, "%02x ", bytes[inicio + i]);
                linhaDump += campo;
            } else {
                // Missing bytes on the last row are padded with three blanks each, so its
                // character column lines up with the full rows.
                linhaDump += "   ";
            }
            if (i % 8 == 7)
                linhaDump += ' ';
        }
        linhaDump += ' ';
        for (unsigned i = 0; i < BytesPorLinha && inicio + i < tamanho; ++i) {
            const unsigned char c = bytes[inicio + i];
            // Bytes outside the tested range print as a blank in the character column.
            linhaDump += c >= 0x20 && c <= 0x80 ? static_cast<char>(c) : ' ';
        }
        saida << linhaDump << '\n';
    }
    saida << '\n';
}

// Call record of an exported function: "Name(" + parameters + "). ".

EntradaLog& EntradaLog::IniciarChamada(const char* nome, int parametros)
{
    // Example: IniciarChamada("F", 2), then ParametroInteiro(1) and ParametroInteiro(2), builds
    // "F(1, 2). ".
    chamada = std::string(nome) + "(";
    parametrosRestantes = parametros;
    // A call with no parameters is closed at once and the counter set to 0, so later parameters
    // are ignored.
    if (parametros <= 0) {
        chamada += "). ";
        parametrosRestantes = 0;
    }
    return *this;
}

EntradaLog& EntradaLog::AcrescentarParametro(const std::string& forma)
{
    // Parameters beyond the announced count are dropped, which keeps the closing "). " last.
    if (parametrosRestantes <= 0)
        return *this;
    chamada += forma;
    chamada += --parametrosRestantes > 0 ? ", " : "). ";
    return *this;
}

EntradaLog& EntradaLog::ParametroInteiro(int valor)
{
    return AcrescentarParametro(TextoInteiro(valor));
}

EntradaLog& EntradaLog::ParametroPonteiro(const void* ponteiro)
{
    return AcrescentarParametro(TextoPonteiro(ponteiro));
}

EntradaLog& EntradaLog::ParametroTexto(const char* textoParametro)
{
    return AcrescentarParametro(TextoEntreAspas(textoParametro));
}

EntradaLog& EntradaLog::ParametroOculto(const char* textoParametro)
{
    return ParametroTexto(textoParametro != nullptr ? "######" : nullptr);
}

EntradaLog& EntradaLog::ParametroValor(const std::string& formatado)
{
    return AcrescentarParametro(formatado);
}

void EntradaLog::ParametroInvalido(int posicao, const std::string& detalhe)
{
    // The level is set to Erro whatever it was before, so the refused parameter shows at logger
    // level 2 and up.
    nivel = NivelLog::Erro;
    DefinirMensagem("Parametro " + std::to_string(posicao) + ": " + detalhe);
    parametroRecusado = true;
}

void EntradaLog::DefinirFalha(const std::string& textoFalha)
{
    nivel = NivelLog::Falha;
    DefinirMensagem(textoFalha);
}

void EntradaLog::DefinirMensagem(const std::string& textoMensagem)
{
    mensagem = textoMensagem;
    mensagemDefinida = true;
}

int EntradaLog::Retorno(int codigo, const char* nome)
{
    // Replaces any earlier return text; the code is handed back so a caller can return through
    // this call.
    final = "Retorno = " + std::to_string(codigo);
    if (nome != nullptr)
        final += std::string(" (") + nome + ")";
    final += ". ";
    return codigo;
}

EntradaLog AbrirRastro(RegistradorLog& registrador)
{
    return EntradaLog(registrador, NivelLog::Rastro);
}

EntradaLog AbrirFalha(RegistradorLog& registrador)
{
    return EntradaLog(registrador, NivelLog::Falha);
}

EntradaLog AbrirDepurar(RegistradorLog& registrador)
{
    return EntradaLog(registrador, NivelLog::Depurar);
}

EntradaLog AbrirExcecao(RegistradorLog& registrador)
{
    // The force is set on the logger, which Formatar checks, so this record passes the level
    // filter.
    registrador.Forcar();
    return EntradaLog(registrador, NivelLog::Excecao);
}

void EscreverFinal(RegistradorLog& registrador, const std::string& mensagem)
{
    // The entry is destroyed when the function returns, which commits the record.
    EntradaLog entrada = AbrirExcecao(registrador);
    entrada.DefinirMensagem(mensagem);
}

void RegistrarErroSistema(const std::string& prefixo)
{
    // errno is read first, since building the message and writing the entry can change it.
    const int erro = errno;
    RegistradorLog* registrador = RegistroGlobal.load();
    if (erro == 0 || registrador == nullptr)
        return;
    {
        // The inner block ends the entry, and so hands it to the logger, before errno is restored.
        EntradaLog entrada(*registrador, NivelLog::Depurar);
        std::string mensagem;
        if (!prefixo.empty())
            mensagem = prefixo + " ";
        mensagem += "Erro " + std::to_string(erro) + ", " + platform::TextoErroSistema(erro) + ".";
        entrada.DefinirMensagem(mensagem);
    }
    errno = erro;
}
