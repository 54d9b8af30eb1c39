// What the hosts that load the library with dlopen share: a fresh folder
// as the current directory (and the folder of the COMn links), the library
// loaded in it and unloaded at the end (the session ends), its exports by
// name, and the lines of "log.txt".
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "korax/korax.h"

#ifndef KORAX_BIBLIOTECA
#error "KORAX_BIBLIOTECA names the library under test"
#endif

namespace host_teste {

namespace fs = std::filesystem;

inline std::string Ler(const fs::path& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    std::ostringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

inline void Escrever(const fs::path& caminho, const std::string& texto)
{
    std::ofstream(caminho, std::ios::binary) << texto;
}

// A fresh folder as the current directory and the folder of the COMn links;
// the library is loaded in it and unloaded (session end) by Descarregar.
class HostBiblioteca : public ::testing::Test {
protected:
    void SetUp() override
    {
        char modelo[] = "/tmp/korax_host_XXXXXX";
        ASSERT_NE(mkdtemp(modelo), nullptr);
        pasta = modelo;
        anterior = fs::current_path();
        fs::current_path(pasta);
        setenv("KORAX_COM_DIR", pasta.c_str(), 1);
    }
    void TearDown() override
    {
        if (biblioteca != nullptr)
            Descarregar();
        if (HasFailure())
            std::cerr << Ler(pasta / "log.txt");
        unsetenv("KORAX_COM_DIR");
        fs::current_path(anterior);
        fs::remove_all(pasta);
    }
    void Carregar()
    {
        biblioteca = dlopen(KORAX_BIBLIOTECA, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(biblioteca, nullptr) << dlerror();
    }
    void Descarregar()
    {
        EXPECT_EQ(dlclose(biblioteca), 0);
        biblioteca = nullptr;
    }
    template <class F>
    F* Simbolo(const char* nome)
    {
        void* simbolo = dlsym(biblioteca, nome);
        EXPECT_NE(simbolo, nullptr) << nome;
        return reinterpret_cast<F*>(simbolo);
    }
    // True when the log holds the record (its text after the timestamp).
    bool TemRegistro(const std::string& registro) const
    {
        std::istringstream log(Ler(pasta / "log.txt"));
        for (std::string linha; std::getline(log, linha);) {
            if (linha.size() > 24 && linha.substr(24) == registro)
                return true;
        }
        return false;
    }

    // True when a record of the log ends with the text (records that hold a
    // pointer are matched by their end).
    bool RegistroTermina(const std::string& fim) const
    {
        std::istringstream log(Ler(pasta / "log.txt"));
        for (std::string linha; std::getline(log, linha);) {
            if (linha.size() >= fim.size() && linha.compare(linha.size() - fim.size(), fim.size(), fim) == 0)
                return true;
        }
        return false;
    }

    fs::path pasta;
    fs::path anterior;
    void* biblioteca = nullptr;
};

}  // namespace host_teste

#define EXPORT(nome) Simbolo<decltype(nome)>(#nome)
