// The library-wide objects of libkorax.so, in the order in which loading
// builds them; unloading destroys them in reverse, so the session ends
// before the device list goes. Before any of them, the host process is
// made what the library needs (AoCarregar), and after the context the fork
// handlers are registered.
#include "korax/api/exports/Exportacao.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/host/ForkedChild.hpp"
#include "platform/host/StandardDescriptors.hpp"

namespace PALVO_KORAX {

namespace {

// First thing at load, before every static initialiser of the library
// (their priority is the default, after this one's): descriptors 0 to 2
// open before the session opens its log, and the process recorded, so that
// its children are told from it.
__attribute__((constructor(101))) void AoCarregar()
{
    platform::host::OpenStandardDescriptors();
    platform::host::RecordLoadingProcess();
}

}  // namespace

std::vector<DispositivoRede> ListaDispositivos;
int IndiceDispositivo = -1;
ContextoBiblioteca Contexto;

namespace {

// The context's locks across a fork of the host, while it lives: the
// handlers stay registered until the library is unloaded, which destroys
// this guard before the context.
std::atomic<bool> forkAtivo{false};

// The context's locks are held from the first handler to the others, which
// the analysis (one function at a time) cannot follow, and only while the
// handlers are live.
void AntesDoFork() NO_THREAD_SAFETY_ANALYSIS
{
    if (forkAtivo.load())
        Contexto.TravarParaFork();
}

void DepoisDoFork() NO_THREAD_SAFETY_ANALYSIS
{
    if (forkAtivo.load())
        Contexto.LiberarAposFork();
}

struct TratadoresFork {
    TratadoresFork() { forkAtivo.store(::pthread_atfork(AntesDoFork, DepoisDoFork, DepoisDoFork) == 0); }
    ~TratadoresFork() { forkAtivo.store(false); }
};
const TratadoresFork tratadoresFork;

}  // namespace

void CopiarParaSaida(char* saida, const std::string& texto)
{
    const std::size_t tamanho = std::min<std::size_t>(texto.size(), KORAX_TAMANHO_SAIDA - 1);
    std::memcpy(saida, texto.data(), tamanho);
    saida[tamanho] = '\0';
}

}  // namespace PALVO_KORAX
