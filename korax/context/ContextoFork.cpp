// The library context across a fork of the host: the locks held while the
// process is copied, and the session's end in the child.

#include "korax/context/ContextoBiblioteca.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "platform/host/CallInThisThread.hpp"

namespace PALVO_KORAX {

namespace {

// What a child's session end keeps as it is: reachable until the child
// ends, never destroyed (its destruction would close the parent's printer
// connections and wait for a raster thread the child does not have).
struct SessaoDoPai {
    std::vector<std::unique_ptr<Palvo::Printer::Driver>> impressoras;
    std::unique_ptr<Palvo::Printer::TickThread> threadRaster;
};
SessaoDoPai* sessaoDoPai = nullptr;

}  // namespace

// The locks are held from the prepare handler to the parent's and the
// child's, beyond any scope the analysis can see, and the engines' are a
// set known only at run time: the two bodies are left out of the analysis.
void ContextoBiblioteca::TravarParaFork() NO_THREAD_SAFETY_ANALYSIS
{
    // A fork on a thread inside an export (a signal handler of the host
    // run in the middle of the call, a callback) takes none: that thread
    // holds the API mutex and maybe others, and would wait for itself. The
    // child touches no lock of the session (AbandonarNoFilho), so it ends
    // all the same.
    travadoNoFork = !platform::host::CallInThisThread::Active();
    if (!travadoNoFork)
        return;
    // No export runs from here on, so the printers stay as they are.
    mutexApi.lock();
    mutexCriacaoThread.lock();
    const std::vector<Palvo::Printer::Engine*> motores = Motores();
    for (Palvo::Printer::Engine* motor : motores)
        motor->LockBandForFork();
    if (threadRaster != nullptr)
        threadRaster->LockForFork();
    for (Palvo::Printer::Engine* motor : motores)
        motor->LockForFork();
    registrador.TravarParaFork();
}

void ContextoBiblioteca::LiberarAposFork() NO_THREAD_SAFETY_ANALYSIS
{
    if (!travadoNoFork)
        return;
    travadoNoFork = false;
    registrador.LiberarAposFork();
    const std::vector<Palvo::Printer::Engine*> motores = Motores();
    for (auto motor = motores.rbegin(); motor != motores.rend(); ++motor)
        (*motor)->UnlockAfterFork();
    if (threadRaster != nullptr)
        threadRaster->UnlockAfterFork();
    for (auto motor = motores.rbegin(); motor != motores.rend(); ++motor)
        (*motor)->UnlockBandAfterFork();
    mutexCriacaoThread.unlock();
    mutexApi.unlock();
}

void ContextoBiblioteca::AbandonarNoFilho()
{
    try {
        if (sessaoDoPai == nullptr)
            sessaoDoPai = new SessaoDoPai;
        for (auto& impressora : impressorasRede)
            sessaoDoPai->impressoras.push_back(std::move(impressora));
        impressorasRede.clear();
        if (impressoraDetectada != nullptr)
            sessaoDoPai->impressoras.push_back(std::move(impressoraDetectada));
        sessaoDoPai->threadRaster = std::move(threadRaster);
    } catch (...) {
        // Without memory the objects are let go of without a holder.
        for (auto& impressora : impressorasRede)
            (void)impressora.release();  // result dropped: let go of on purpose: no memory for a holder
        (void)impressoraDetectada.release();  // result dropped: as above
        (void)threadRaster.release();  // result dropped: as above
    }
    impressoraAtual = nullptr;
    impressoraLocal = nullptr;
    registrador.Abandonar();
    RegistroGlobal = nullptr;
}

}  // namespace PALVO_KORAX
