#pragma once

#include "tools/fake_printer/EscPosScanner.hpp"
#include "tools/fake_printer/PacedLine.hpp"
#include "tools/fake_printer/VirtualClock.hpp"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <termios.h>
#include <thread>
#include <vector>

namespace fake_printer {

// What the printer answers. Missing entries are not answered.
struct Replies {
    // The answer to DLE EOT n is status[n - 1] (n 1 to 4); "\x12" is the
    // answer of a ready printer to each.
    std::array<std::string, 4> status{"\x12", "\x12", "\x12", "\x12"};
    // The answer to GS I n, header byte included (for example "_VX693" to
    // GS I 67).
    std::map<int, std::string> identification;

    // A network or serial VX693 that identifies itself completely.
    [[nodiscard]] static Replies VX693();
    // A VX478 or a VX462: answers GS I 16 with the model name.
    [[nodiscard]] static Replies VX478();
    [[nodiscard]] static Replies VX462();
};

// How the printer misbehaves. The defaults answer every query at once.
struct Behaviour {
    bool silent = false;            // records everything, answers nothing
    int replyDelayMs = 0;           // waits this long before each answer
    std::size_t splitAfter = 0;     // > 0: an answer goes in two pieces, the
    int splitPauseMs = 0;           //   first of splitAfter bytes, then a pause
    int answersApartMs = 0;         // > 0: the answer to each query goes in a
                                    //   write of its own, this long after the
                                    //   one before (as Nagle's delay spaces a
                                    //   network printer's four status bytes)
    std::string staleBytes;         // sent before anything else: at start on a
                                    //   pseudo-terminal, on each TCP connection
    std::size_t closeAfterBytes = 0;  // > 0: hangs up once this many bytes
                                      //   came on one connection; the rest is lost
    bool resetOnClose = false;      // TCP: the hang-up is a reset (RST)
    bool stopReading = false;       // leaves the line unread, as a busy printer
                                    //   does, so that the host's writes back up
    int stallMs = 0;                // > 0: stops reading for this long (a cover
    std::size_t stallAfterBytes = 0;  //   opened, a paper roll changed) once this
                                      //   many bytes came after SetBehaviour (0: at
                                      //   once), then reads again; once per setting
    int awayMs = 0;                 // > 0, with closeAfterBytes: the hang-up (once
                                    //   per setting) is the printer going away and
                                    //   coming back after
                                    //   this long: a pseudo-terminal is closed and
                                    //   its link removed, then a new one is linked
                                    //   at the same COMn; the TCP port refuses
                                    //   connections, then listens again
    int receiveBuffer = 0;          // TCP: SO_RCVBUF of each connection (0: the
                                    //   system's), so that what the host's system
                                    //   sees acknowledged is close to what the
                                    //   printer has read
    unsigned userCharacterWidth = 12;  // see EscPosScanner
    std::uint32_t bytesPerSecond = 0;  // > 0: takes the bytes in no faster than
                                       //   a line of this rate delivers them,
                                       //   and sees (records, answers, hooks)
                                       //   each piece once it has arrived
    bool echo = false;              // sends every byte it reads straight back
                                    //   and answers nothing (a device that
                                    //   echoes its line)
    unsigned resetAfterCuts = 0;    // > 0: once it has made this many cuts
                                    //   after SetBehaviour, the printer resets
                                    //   (once per setting): what it read past
                                    //   that cut is thrown away unprinted (not
                                    //   in Received()) with its line: TCP, the
                                    //   connection is reset (RST) and the next
                                    //   one accepted; a pseudo-terminal is
                                    //   hung up and a new one linked at the
                                    //   same path after awayMs (0: at once)
    std::uint32_t printBytesPerSecond = 0;  // > 0: a printer slower than its
                                       //   line: it takes every byte from the
                                       //   line as it comes into a buffer of
                                       //   its own, answers DLE EOT on
                                       //   receipt, and prints (records,
                                       //   answers the other queries, hooks)
                                       //   no faster than this rate
    std::size_t printBuffer = 0;    // printBytesPerSecond: the most its own
                                    //   buffer holds (0: no bound); it takes
                                    //   from the line only while it has room
};

// A receipt printer for device tests. It runs on its own thread, on a
// pseudo-terminal (reachable through a link dir/COMn, so that a port opens
// it as "COMn" with KORAX_COM_DIR=dir) or on a TCP port of 127.0.0.1. It
// records every byte it receives, scans them as Esc/POS commands (skipping
// image and bar-code payloads, so that their bytes are never taken as
// queries) and answers the status and identification queries.
//
// On a VirtualClock (the factories' last argument), every moment of its
// own (a stall, a pause, a late answer, a paced line, its return) is on that
// clock, it tells the clock what it reads and writes and when it waits, and
// the waits of the observers below run on it: a test on that clock spends no
// real time on them. Without one it runs on the system's time.
//
// Thread safety: every member may be called from any thread.
class FakePrinter {
public:
    // A printer on a new pseudo-terminal, linked as dir/COM<comNumber>
    // (an existing link of that name is replaced). Throws std::runtime_error
    // when the pseudo-terminal or the link cannot be made. The clock must
    // outlive the printer.
    [[nodiscard]] static std::unique_ptr<FakePrinter> OnPseudoTerminal(const std::string& dir, int comNumber,
                                                         Replies replies = Replies::VX693(),
                                                         Behaviour behaviour = {},
                                                         VirtualClock* clock = nullptr);
    // The same, linked at any path (a device path a port is named by).
    [[nodiscard]] static std::unique_ptr<FakePrinter> OnPseudoTerminalAt(const std::string& linkPath,
                                                           Replies replies = Replies::VX693(),
                                                           Behaviour behaviour = {},
                                                           VirtualClock* clock = nullptr);
    // A printer listening on 127.0.0.1 at a free port (or at `port` when it
    // is not 0). It serves one connection at a time: a new connection
    // replaces the current one once the printer has read that one to its
    // end and printed what it took (at once when it stopped reading).
    // Throws std::runtime_error when the port cannot be had.
    [[nodiscard]] static std::unique_ptr<FakePrinter> OnLoopback(Replies replies = Replies::VX693(),
                                                   Behaviour behaviour = {}, int port = 0,
                                                   VirtualClock* clock = nullptr);

    FakePrinter(const FakePrinter&) = delete;
    FakePrinter& operator=(const FakePrinter&) = delete;
    // Stops the thread, closes everything and removes the link.
    ~FakePrinter();

    // Pseudo-terminal: the link (dir/COMn) and the terminal it points at.
    [[nodiscard]] const std::string& LinkPath() const { return linkPath_; }
    [[nodiscard]] std::string TerminalPath() const;
    // Pseudo-terminal: the terminal settings of the line now (what the host
    // set); throws std::runtime_error on TCP or after a hang-up.
    [[nodiscard]] termios TerminalSettings() const;
    // TCP: the port, and "127.0.0.1:port".
    [[nodiscard]] int Port() const { return port_; }
    [[nodiscard]] std::string Address() const;

    void SetReplies(const Replies& replies);
    void SetBehaviour(const Behaviour& behaviour);

    // Sends bytes to the host now (unsolicited); false when nobody is
    // connected or the bytes could not all be sent within a second.
    [[nodiscard]] bool Send(const std::string& bytes);

    // Called on the printer's thread with every piece of bytes it reads,
    // after they were recorded and answered; `connection` counts the TCP
    // connections from 1 (always 1 on a pseudo-terminal), so that a change
    // tells the start of a new one. The hook may call ClearReceived to keep
    // memory flat on a long run; it must not destroy the printer.
    using ReceiveHook = std::function<void(int connection, std::string_view bytes)>;
    void SetReceiveHook(ReceiveHook hook);

    // Every byte received so far, over all connections, in order.
    [[nodiscard]] std::string Received() const;
    void ClearReceived();
    // Waits until at least count bytes were received; false on time-out.
    [[nodiscard]] bool WaitForReceived(std::size_t count, int timeoutMs) const;
    // Waits until the bytes are among those received; false on time-out.
    [[nodiscard]] bool WaitForBytes(std::string_view bytes, int timeoutMs) const;

    // The requests found in the stream so far, in order (answered or not).
    [[nodiscard]] std::vector<Query> Queries() const;
    [[nodiscard]] bool WaitForQueries(std::size_t count, int timeoutMs) const;
    // Payload bytes of images, bar codes and blocks skipped so far.
    [[nodiscard]] std::uint64_t PayloadBytes() const;

    // TCP: connections accepted so far. Pseudo-terminal: 1, and one more
    // each time the printer came back on a new pseudo-terminal.
    [[nodiscard]] int Connections() const;
    // Where in Received() each connection began; ClearReceived leaves the
    // current one, at 0.
    [[nodiscard]] std::vector<std::size_t> ConnectionStarts() const;
    // Stalls begun so far (stallMs), and whether the printer is in one now.
    [[nodiscard]] int Stalls() const;
    [[nodiscard]] bool Stalling() const;
    // Waits until the stalls begun reach count and the last one has ended.
    [[nodiscard]] bool WaitForStallEnd(int count, int timeoutMs) const;
    // Times the printer came back after going away (awayMs), and the wait
    // until it has come back count times; false on time-out.
    [[nodiscard]] int Returns() const;
    [[nodiscard]] bool WaitForReturns(int count, int timeoutMs) const;
    // True once the printer hung up (closeAfterBytes); a pseudo-terminal
    // stays hung up, a TCP printer accepts the next connection.
    [[nodiscard]] bool HungUp() const;
    // Times the printer reset (resetAfterCuts).
    [[nodiscard]] int Resets() const;

private:
    enum class Kind { PseudoTerminal, Loopback };

    FakePrinter(Kind kind, Replies replies, Behaviour behaviour, VirtualClock* clock);
    void Start();
    void Run();
    void Accept();
    void Receive();
    void HostClosed();  // the host closed or reset the TCP connection
    void HangUp();
    void Reset();  // resetAfterCuts (printer thread)
    // The printer comes back after going away (printer thread).
    void ComeBack();
    void OpenTerminal();  // a new pseudo-terminal, linked (printer thread or start)
    void Listen();        // the listener on port_ (printer thread or start)
    void StartConnection();  // under mutex_: the bookkeeping of a new connection
    void Answer(const std::vector<Query>& queries, const Replies& replies,
                const Behaviour& behaviour);
    // printBytesPerSecond: takes what the line holds into inbox_ and answers
    // the status requests in it; false when the host closed the connection.
    [[nodiscard]] bool TakeIn(int source, const Replies& replies, const Behaviour& behaviour);
    [[nodiscard]] bool WriteToHost(const std::string& bytes);
    [[nodiscard]] bool Pause(int ms);  // false when the printer is stopping
    [[nodiscard]] bool PauseUntil(std::int64_t endUs);
    void Wake();      // the printer thread looks again
    void WakePipe();  // the same, from the clock (no lock taken)
    // Microseconds, on the printer's clock.
    [[nodiscard]] std::int64_t NowUs() const;
    // Waits at most timeoutMs (on the printer's clock) for done, looked at
    // under mutex_.
    [[nodiscard]] bool WaitOn(int timeoutMs, const std::function<bool()>& done) const;
    // The line the printer reads now, as the clock names it (empty: none).
    [[nodiscard]] std::string LineName() const;  // mutex_ held
    // The clock's counts of what the printer moved on its line.
    void CountRead(std::size_t bytes);
    void CountWrote(std::size_t bytes);

    const Kind kind_;
    VirtualClock* const clock_;
    std::unique_ptr<VirtualClock::Device> device_;  // on clock_
    std::string linkPath_;
    std::string terminalPath_;
    int port_ = 0;

    int master_ = -1;    // pseudo-terminal master
    int slave_ = -1;     // kept open so that the master never reads EIO
    int listener_ = -1;  // TCP
    int connection_ = -1;
    std::string connectionLine_;  // "127.0.0.1:port<peer port" of connection_
    int wake_[2] = {-1, -1};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::mutex writeMutex_;  // one writer to the host at a time
    // Held by a read from the host's line from the look at the behaviour
    // until what it read is recorded, and taken by SetBehaviour: once that
    // returns, no read decided under the old behaviour is still to land
    // (a printer told to stop reading records nothing more). Taken before
    // writeMutex_ and mutex_.
    std::mutex receiveMutex_;
    Replies replies_;
    Behaviour behaviour_;
    ReceiveHook receiveHook_;
    EscPosScanner scanner_;
    // printBytesPerSecond: what the printer took from the line and has not
    // printed, and the scan of the real-time requests on receipt, which runs
    // ahead of scanner_ over the same bytes (from where scanner_ stood when
    // inbox_ was last empty). Printer thread only.
    std::string inbox_;
    EscPosScanner receiptScanner_;
    std::size_t statusAhead_ = 0;  // status requests seen on receipt that
                                   //   scanner_ has not reached yet
    std::string received_;
    std::vector<Query> queries_;
    std::size_t connectionBytes_ = 0;
    PacedLine line_;           // paced line: printer thread only
    bool lineQueued_ = false;  //   bytes were waiting as the last piece arrived
    int connections_ = 0;
    std::vector<std::size_t> connectionStarts_;
    bool hungUp_ = false;
    bool stallArmed_ = false;  // a stall is still to come for this setting
    std::size_t stallBytes_ = 0;  // bytes since the setting, while armed
    std::int64_t stallEnd_ = 0;  // us
    int stalls_ = 0;
    std::int64_t backAt_ = 0;  // us
    bool away_ = false;
    bool wentAway_ = false;  // awayMs: it goes away once per setting
    int returns_ = 0;
    bool resetArmed_ = false;  // resetAfterCuts: the reset is still to come
    unsigned cutsSinceSet_ = 0;  // cuts made since the setting, while armed
    int resets_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace fake_printer
