// What the XML tests that consult an outside reader (python3, xmllint)
// share: a fixed command line of the test run with its output, and a
// temporary file that goes when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace xml_test {

struct Saida {
    int status = -1;
    std::string texto;  // standard output and standard error
};

// Runs a command line of the test's own (no input from outside it).
inline Saida Executar(const std::string& comando) {
    Saida saida;
    FILE* pipe = ::popen((comando + " 2>&1").c_str(), "r");
    if (!pipe) return saida;
    char bloco[4096];
    for (std::size_t n; (n = std::fread(bloco, 1, sizeof bloco, pipe)) > 0;) saida.texto.append(bloco, n);
    saida.status = ::pclose(pipe);
    return saida;
}

class ArquivoTemporario {
public:
    explicit ArquivoTemporario(const std::string& conteudo) {
        char nome[] = "/tmp/kx_xml_XXXXXX";
        const int fd = ::mkstemp(nome);
        caminho_ = nome;
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, conteudo.data(), conteudo.size()), static_cast<ssize_t>(conteudo.size()));
            ::close(fd);
        }
    }
    ~ArquivoTemporario() { std::remove(caminho_.c_str()); }
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;
    const std::string& caminho() const { return caminho_; }

private:
    std::string caminho_;
};

}  // namespace xml_test
