/*
 * Turns a refusal to write through a symbolic link, or through a file with other hard links, into
 * the text the user reads, and reports it. The two RecusadoPorLigacao overloads tell whether a
 * reason from opening a file (FileError) or from rewriting one (Replacement) is such a refusal.
 * The Replacement forms of the message go through Motivo to the FileError form, so both read the
 * same. RecusarLigacao builds the message and always writes it to standard error, then adds it as
 * a failure record only when a global registrar is set.
 */
#include "korax/base/ArquivoProprio.hpp"

#include "korax/base/EntradaLog.hpp"
#include "korax/base/SaidaErro.hpp"

namespace Misc {

namespace {

using platform::file::FileError;
using platform::file::Replacement;

[[nodiscard]] FileError Motivo(Replacement motivo)
{
    // Any Replacement other than HardLinked maps to SymbolicLink, so the result is right only for
    // a motivo that RecusadoPorLigacao accepts.
    return motivo == Replacement::HardLinked ? FileError::HardLinked : FileError::SymbolicLink;
}

}  // namespace

bool RecusadoPorLigacao(FileError motivo)
{
    return motivo == FileError::SymbolicLink || motivo == FileError::HardLinked;
}

bool RecusadoPorLigacao(Replacement motivo)
{
    return motivo == Replacement::SymbolicLink || motivo == Replacement::HardLinked;
}

std::string MensagemLigacaoRecusada(const std::string& caminho, FileError motivo)
{
    if (motivo == FileError::HardLinked)
        return "O arquivo '" + caminho +
               "' tem outras ligações físicas (outros nomes do mesmo arquivo) e não foi gravado.";
    return "O arquivo '" + caminho +
           "' é uma ligação simbólica e não foi gravado, nem o arquivo para o qual ela aponta.";
}

std::string MensagemLigacaoRecusada(const std::string& caminho, Replacement motivo)
{
    return MensagemLigacaoRecusada(caminho, Motivo(motivo));
}

std::string MensagemLogLigacao(const std::string& caminho, FileError motivo)
{
    // Any FileError other than HardLinked gets the symbolic-link wording.
    const std::string porque = motivo == FileError::HardLinked
                                   ? "' tem outras ligações físicas (outros nomes do mesmo arquivo)"
                                   : "' é uma ligação simbólica";
    return "O arquivo de log '" + caminho + porque +
           " e não foi aberto: os registros desta sessão não serão gravados.";
}

void RecusarLigacao(const std::string& caminho, FileError motivo)
{
    const std::string mensagem = MensagemLigacaoRecusada(caminho, motivo);
    // Standard error is written first and in every case, so the refusal is told even when no
    // session has a log open.
    EscreverErroPadrao(mensagem);
    RegistradorLog* registrador = RegistroGlobal.load();
    if (registrador == nullptr)
        return;
    // Forcar is called on the registrar before AbrirFalha opens the record that takes the message.
    registrador->Forcar();
    EntradaLog aviso = AbrirFalha(*registrador);
    aviso.DefinirMensagem(mensagem);
}

}  // namespace Misc
