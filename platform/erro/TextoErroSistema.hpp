#pragma once
// The system's text of an error number, in Portuguese, as the system's
// messages are: the C library gives its texts in English (the C locale, and
// the libraries never change the locale), so the errors that a host can read
// in a message are named here. An error not in the table reads as "erro do
// sistema". Two forms: UTF-8 (korax's log) and Latin-1, which is Windows-1252
// for these letters (jov's lines).

#include <cerrno>
#include <string>

namespace platform {

namespace detalhe {

struct TextoDeErro {
    int erro;
    const char* latin1;
};

// Latin-1 bytes; the errors of files, folders, devices and connections.
inline constexpr TextoDeErro kTextosDeErro[] = {
    {EPERM, "Opera\xE7\xE3o n\xE3o permitida"},
    {ENOENT, "Arquivo ou pasta inexistente"},
    {EIO, "Erro de entrada e sa\xED" "da"},
    {ENXIO, "Dispositivo ou endere\xE7o inexistente"},
    {EBADF, "Descritor de arquivo inv\xE1lido"},
    {EAGAIN, "Recurso temporariamente indispon\xEDvel"},
    {ENOMEM, "Mem\xF3ria insuficiente"},
    {EACCES, "Permiss\xE3o negada"},
    {EBUSY, "Dispositivo ou recurso ocupado"},
    {EEXIST, "O arquivo j\xE1 existe"},
    {EXDEV, "Liga\xE7\xE3o entre dispositivos inv\xE1lida"},
    {ENODEV, "Dispositivo inexistente"},
    {ENOTDIR, "N\xE3o \xE9 uma pasta"},
    {EISDIR, "\xC9 uma pasta"},
    {EINVAL, "Argumento inv\xE1lido"},
    {ENFILE, "Arquivos abertos demais no sistema"},
    {EMFILE, "Arquivos abertos demais"},
    {ENOTTY, "N\xE3o \xE9 um terminal"},
    {EFBIG, "Arquivo grande demais"},
    {ENOSPC, "N\xE3o h\xE1 espa\xE7o livre no dispositivo"},
    {ESPIPE, "Posicionamento inv\xE1lido"},
    {EROFS, "Sistema de arquivos somente de leitura"},
    {EMLINK, "Liga\xE7\xF5" "es demais"},
    {EPIPE, "Conex\xE3o interrompida (pipe)"},
    {ENAMETOOLONG, "Nome de arquivo longo demais"},
    {ENOTEMPTY, "Pasta n\xE3o vazia"},
    {ELOOP, "Liga\xE7\xF5" "es simb\xF3licas demais"},
    {EDQUOT, "Cota de disco excedida"},
    {ETIMEDOUT, "Tempo de conex\xE3o esgotado"},
    {ECONNREFUSED, "Conex\xE3o recusada"},
    {ECONNRESET, "Conex\xE3o reiniciada pelo outro lado"},
    {ECONNABORTED, "Conex\xE3o abortada"},
    {EHOSTUNREACH, "Host inalcan\xE7\xE1vel"},
    {ENETUNREACH, "Rede inalcan\xE7\xE1vel"},
    {ENETDOWN, "A rede est\xE1 fora do ar"},
    {EADDRINUSE, "Endere\xE7o j\xE1 em uso"},
    {EADDRNOTAVAIL, "Endere\xE7o indispon\xEDvel"},
    {EINPROGRESS, "Opera\xE7\xE3o em andamento"},
    {EALREADY, "Opera\xE7\xE3o j\xE1 em andamento"},
    {ENOTCONN, "Socket n\xE3o conectado"},
    {EINTR, "Chamada de sistema interrompida"},
};

}  // namespace detalhe

// The text of `erro` in Latin-1.
[[nodiscard]] inline std::string TextoErroSistemaLatin1(int erro)
{
    for (const detalhe::TextoDeErro& t : detalhe::kTextosDeErro)
        if (t.erro == erro)
            return t.latin1;
    return "Erro do sistema";
}

// The text of `erro` in UTF-8.
[[nodiscard]] inline std::string TextoErroSistema(int erro)
{
    const std::string latin1 = TextoErroSistemaLatin1(erro);
    std::string utf8;
    utf8.reserve(latin1.size() + 8);
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (b >> 6));
            utf8 += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return utf8;
}

}  // namespace platform
