/*
 * Decides whether the printer link counts as up. The printer's status is polled at most once per
 * interval, and the answer is kept in the atomic link state that LinkState reads in between.
 */
#include "korax/printer/engine/LinkMonitor.hpp"

#include "korax/base/VerificacaoLigacao.hpp"
#include "korax/printer/engine/Engine.hpp"
#include "korax/printer/ports/UartBase.hpp"

namespace Palvo::Printer {

bool LinkMonitor::IsReady() {
    if (IgnorarVerificacaoLigacao.load() != 0) return true;
    if (engine_.GetDevicePortType() == UART::kTypeNetwork) return true;
    const int64_t now = engine_.Now();
    // The poll interval is shorter while the last poll found the printer answering but not ready:
    // 200 ms instead of 1000.
    const int64_t interval = notReady_ ? kNotReadyPollIntervalMs : kPollIntervalMs;
    if (now - lastPollMs_ < interval) return LinkState();
    lastPollMs_ = now;
    return Poll();
}

bool LinkMonitor::Poll() {
    Driver* device = engine_.Device();
    OutputLine& line = engine_.Line();
    OutputLine::LockDevice lock(line);
    bool ok = false;
    if (!line.OpenDevicePort()) {
        // A port that does not open marks the device offline and clears the not-ready flag, so the
        // next poll waits the full interval.
        static_cast<Status&>(*device) = Status{StatusFlag::kOffline, 0};
        notReady_ = false;
    } else {
        Status status;
        ok = device->GetStatus(status);
        notReady_ = ok && (status.flags & Engine::kNotReadyMask) != 0;
    }
    SetLinkState(ok);
    line.ReleaseDevice();
    return ok;
}

}  // namespace Palvo::Printer
