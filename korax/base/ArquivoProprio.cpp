#include "korax/base/ArquivoProprio.hpp"

#include "korax/base/EntradaLog.hpp"
#include "korax/base/SaidaErro.hpp"

namespace Misc {

std::string MensagemLigacaoRecusada(const std::string& caminho)
{
    return "O arquivo '" + caminho +
           "' é uma ligação simbólica e não foi gravado, nem o arquivo para o qual ela aponta.";
}

std::string MensagemLogLigacao(const std::string& caminho)
{
    return "O arquivo de log '" + caminho +
           "' é uma ligação simbólica e não foi aberto: os registros desta sessão não serão gravados.";
}

void RecusarLigacao(const std::string& caminho)
{
    const std::string mensagem = MensagemLigacaoRecusada(caminho);
    EscreverErroPadrao(mensagem);
    RegistradorLog* registrador = RegistroGlobal.load();
    if (registrador == nullptr)
        return;
    registrador->Forcar();
    EntradaLog aviso = AbrirFalha(*registrador);
    aviso.DefinirMensagem(mensagem);
}

}  // namespace Misc
