// A child host of the session-end test: a fresh program (started with its
// role as the first argument, in the test's folder, with the test's pipes as
// descriptors 3 and 4) that loads the library, calls it as its role says
// and ends through exit, so the session ends as at a host's exit. Being a
// program of its own, it runs threads however the test that started it
// runs its own.
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "korax/korax.h"
#include "tests/korax/host/Encerramento.hpp"

#ifndef KORAX_BIBLIOTECA
#error "KORAX_BIBLIOTECA names the library under test"
#endif

namespace {

using namespace host_encerramento;

void* biblioteca = nullptr;

template <class F>
F* Simbolo(const char* nome)
{
    void* simbolo = dlsym(biblioteca, nome);
    if (simbolo == nullptr) {
        std::fprintf(stderr, "%s: not exported\n", nome);
        std::_Exit(3);
    }
    return reinterpret_cast<F*>(simbolo);
}

#define EXPORT(nome) Simbolo<decltype(nome)>(#nome)

void Avisar() { (void)!::write(kParaTeste, "x", 1); }  // result dropped: a wake-up byte; the test times out without it

// The test's word, within a minute.
bool Aguardar()
{
    pollfd p{kDoTeste, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 60000) == 1 && ::read(kDoTeste, &c, 1) == 1;
}

void Registros(const char* quem, int de, int ate)
{
    auto* velocidade = EXPORT(VX693_regVelocidade);
    for (int i = de; i < ate; ++i)
        (void)velocidade(Registro(quem, i).c_str());  // result dropped: the process ends under the call
}

bool Descarregar()
{
    const bool ok = dlclose(biblioteca) == 0;
    biblioteca = nullptr;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const char* papel = argv[1];
    biblioteca = dlopen(KORAX_BIBLIOTECA, RTLD_NOW | RTLD_LOCAL);
    if (biblioteca == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    if (std::strcmp(papel, kImprimeRecibo) == 0)
        return EXPORT(VX693_iImprimirTexto)(Recibo().c_str(), 0) == 1 ? 0 : 1;
    if (std::strcmp(papel, kReciboPerdido) == 0) {
        (void)EXPORT(VX693_iImprimirTexto)(Recibo().c_str(), 0);  // result dropped: the process ends under the call
        return 0;
    }
    if (std::strcmp(papel, kSaiDuranteRecibo) == 0) {
        auto* imprimir = EXPORT(VX693_iImprimirTexto);
        // result dropped: the process ends under the call
        std::thread([imprimir] { (void)imprimir(Recibo().c_str(), 0); }).detach();
        return Aguardar() ? 0 : 1;
    }
    if (std::strcmp(papel, kRegistrosA) == 0) {
        Registros("A", 0, 40);
        Avisar();
        if (!Aguardar())
            return 1;
        Registros("A", 40, 100);
        return Descarregar() ? 0 : 1;
    }
    if (std::strcmp(papel, kRegistrosB) == 0) {
        Avisar();
        Registros("B", 0, 100);
        return Descarregar() ? 0 : 1;
    }
    return 2;
}
