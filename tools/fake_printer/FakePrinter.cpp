#include "tools/fake_printer/FakePrinter.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace fake_printer {

namespace {

constexpr int kSendLimitMs = 1000;
constexpr std::size_t kChunk = 4096;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("fake printer: " + what + ": " + std::strerror(errno));
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

[[nodiscard]] bool BytesWaiting(int fd)
{
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 && count > 0;
}

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

Replies Replies::VX693()
{
    Replies r;
    r.identification = {
        {49, "\x20" "A"},       {50, "\x02" "B"}, {51, "\x01" "1.00"},
        {65, "_03.00.11"},      {66, "_Palvo"},   {67, "_VX693"},
        {68, "_000123456789"},
    };
    return r;
}

Replies Replies::VX478()
{
    Replies r;
    r.identification = {{16, "VX478"}};
    return r;
}

Replies Replies::VX462()
{
    Replies r;
    r.identification = {{16, "VX462"}};
    return r;
}

FakePrinter::FakePrinter(Kind kind, Replies replies, Behaviour behaviour, VirtualClock* clock)
    : kind_(kind), clock_(clock), replies_(std::move(replies)), behaviour_(std::move(behaviour)),
      scanner_(behaviour_.userCharacterWidth)
{
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        Fail("pipe");
    if (clock_ != nullptr)
        device_ = clock_->AddDevice([this] { WakePipe(); });
}

std::int64_t FakePrinter::NowUs() const
{
    if (clock_ != nullptr)
        return clock_->NowMicros();
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool FakePrinter::WaitOn(int timeoutMs, const std::function<bool()>& done) const
{
    if (clock_ != nullptr) {
        return clock_->WaitUntil(
            [&] {
                std::lock_guard lock(mutex_);
                return done();
            },
            timeoutMs);
    }
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), done);
}

std::string FakePrinter::LineName() const
{
    return kind_ == Kind::PseudoTerminal ? terminalPath_ : connectionLine_;
}

void FakePrinter::CountRead(std::size_t bytes)
{
    if (device_ == nullptr || bytes == 0)
        return;
    std::string line;
    {
        std::lock_guard lock(mutex_);
        line = LineName();
        // The acknowledgement of what was read goes now: the clock cannot
        // see a delayed one on its way, and the host would learn late what
        // the printer took.
        if (kind_ == Kind::Loopback && connection_ >= 0) {
            const int on = 1;
            setsockopt(connection_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        }
    }
    device_->DeviceRead(line, bytes);
}

void FakePrinter::CountWrote(std::size_t bytes)
{
    if (device_ == nullptr || bytes == 0)
        return;
    std::string line;
    {
        std::lock_guard lock(mutex_);
        line = LineName();
    }
    device_->DeviceWrote(line, bytes);
}

std::unique_ptr<FakePrinter> FakePrinter::OnPseudoTerminal(const std::string& dir, int comNumber,
                                                           Replies replies, Behaviour behaviour,
                                                           VirtualClock* clock)
{
    return OnPseudoTerminalAt(dir + "/COM" + std::to_string(comNumber), std::move(replies),
                              std::move(behaviour), clock);
}

std::unique_ptr<FakePrinter> FakePrinter::OnPseudoTerminalAt(const std::string& linkPath, Replies replies,
                                                             Behaviour behaviour, VirtualClock* clock)
{
    std::unique_ptr<FakePrinter> p(new FakePrinter(Kind::PseudoTerminal, std::move(replies),
                                                   std::move(behaviour), clock));
    p->resetArmed_ = p->behaviour_.resetAfterCuts > 0;
    p->linkPath_ = linkPath;
    p->OpenTerminal();
    p->connections_ = 1;
    p->connectionStarts_ = {0};
    p->Start();
    if (!p->behaviour_.staleBytes.empty())
        // result dropped: a host that hung up reads nothing more, as with a real printer
        (void)p->WriteToHost(p->behaviour_.staleBytes);
    return p;
}

void FakePrinter::OpenTerminal()
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        Fail("openpty");
    SetNonBlocking(master);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const char* name = ttyname(slave);
    if (name == nullptr)
        Fail("ttyname");
    {
        std::lock_guard lock(mutex_);
        master_ = master;
        slave_ = slave;
        terminalPath_ = name;
    }
    unlink(linkPath_.c_str());
    if (symlink(name, linkPath_.c_str()) != 0)
        Fail("symlink " + linkPath_);
    if (device_ != nullptr)
        device_->Claim(name, linkPath_);
}

std::unique_ptr<FakePrinter> FakePrinter::OnLoopback(Replies replies, Behaviour behaviour, int port,
                                                     VirtualClock* clock)
{
    if (port < 0 || port > 65535) {
        errno = EINVAL;
        Fail("port " + std::to_string(port));
    }
    std::unique_ptr<FakePrinter> p(
        new FakePrinter(Kind::Loopback, std::move(replies), std::move(behaviour), clock));
    p->port_ = port;
    p->Listen();
    if (p->device_ != nullptr)
        p->device_->ClaimPrefix(p->Address());
    p->Start();
    return p;
}

void FakePrinter::Listen()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        Fail("socket");
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int receiveBuffer;
    {
        std::lock_guard lock(mutex_);
        receiveBuffer = behaviour_.receiveBuffer;
    }
    // Set before listening, so that connections start with the small window.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        Fail("bind");
    }
    if (listen(fd, 8) != 0) {
        close(fd);
        Fail("listen");
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listener_ = fd;
}

FakePrinter::~FakePrinter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    Wake();
    if (thread_.joinable())
        thread_.join();
    device_.reset();
    CloseFd(connection_);
    CloseFd(listener_);
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wake_[0]);
    CloseFd(wake_[1]);
    if (!linkPath_.empty())
        unlink(linkPath_.c_str());
}

std::string FakePrinter::Address() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void FakePrinter::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void FakePrinter::SetReplies(const Replies& replies)
{
    std::lock_guard lock(mutex_);
    replies_ = replies;
}

void FakePrinter::SetReceiveHook(ReceiveHook hook)
{
    std::lock_guard lock(mutex_);
    receiveHook_ = std::move(hook);
}

void FakePrinter::SetBehaviour(const Behaviour& behaviour)
{
    {
        std::lock_guard receiving(receiveMutex_);
        std::lock_guard lock(mutex_);
        behaviour_ = behaviour;
        wentAway_ = false;
        resetArmed_ = behaviour.resetAfterCuts > 0;
        cutsSinceSet_ = 0;
        stallArmed_ = behaviour.stallMs > 0;
        stallBytes_ = 0;
        if (stallArmed_ && behaviour.stallAfterBytes == 0) {
            stallArmed_ = false;
            stallEnd_ = NowUs() + std::int64_t{behaviour.stallMs} * 1000;
            ++stalls_;
        }
        changed_.notify_all();
    }
    Wake();
}

void FakePrinter::Wake()
{
    if (device_ != nullptr)
        device_->Poke();
    WakePipe();
}

void FakePrinter::WakePipe()
{
    const char byte = 0;
    [[maybe_unused]] ssize_t w = write(wake_[1], &byte, 1);
}

std::string FakePrinter::TerminalPath() const
{
    std::lock_guard lock(mutex_);
    return terminalPath_;
}

termios FakePrinter::TerminalSettings() const
{
    std::lock_guard lock(mutex_);
    termios t{};
    if (slave_ < 0 || tcgetattr(slave_, &t) != 0)
        throw std::runtime_error("fake printer: no terminal");
    return t;
}

bool FakePrinter::Send(const std::string& bytes)
{
    return WriteToHost(bytes);
}

std::string FakePrinter::Received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void FakePrinter::ClearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
    queries_.clear();
    connectionStarts_.assign(1, 0);  // the current connection, from here
}

bool FakePrinter::WaitForReceived(std::size_t count, int timeoutMs) const
{
    return WaitOn(timeoutMs, [&] { return received_.size() >= count; });
}

bool FakePrinter::WaitForBytes(std::string_view bytes, int timeoutMs) const
{
    return WaitOn(timeoutMs, [&] { return received_.find(bytes) != std::string::npos; });
}

std::vector<Query> FakePrinter::Queries() const
{
    std::lock_guard lock(mutex_);
    return queries_;
}

bool FakePrinter::WaitForQueries(std::size_t count, int timeoutMs) const
{
    return WaitOn(timeoutMs, [&] { return queries_.size() >= count; });
}

std::uint64_t FakePrinter::PayloadBytes() const
{
    std::lock_guard lock(mutex_);
    return scanner_.PayloadBytes();
}

int FakePrinter::Connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

bool FakePrinter::HungUp() const
{
    std::lock_guard lock(mutex_);
    return hungUp_;
}

int FakePrinter::Resets() const
{
    std::lock_guard lock(mutex_);
    return resets_;
}

std::vector<std::size_t> FakePrinter::ConnectionStarts() const
{
    std::lock_guard lock(mutex_);
    return connectionStarts_;
}

int FakePrinter::Stalls() const
{
    std::lock_guard lock(mutex_);
    return stalls_;
}

bool FakePrinter::Stalling() const
{
    std::lock_guard lock(mutex_);
    return NowUs() < stallEnd_;
}

bool FakePrinter::WaitForStallEnd(int count, int timeoutMs) const
{
    if (clock_ != nullptr)  // the printer parks until the stall's end
        return WaitOn(timeoutMs, [&] { return stalls_ >= count && NowUs() >= stallEnd_; });
    const std::int64_t limit = NowUs() + std::int64_t{timeoutMs} * 1000;
    std::unique_lock lock(mutex_);
    for (;;) {
        const std::int64_t now = NowUs();
        if (stalls_ >= count && now >= stallEnd_)
            return true;
        if (now >= limit)
            return false;
        // The end of a stall is a moment, not an event: wake for it.
        const std::int64_t until = stalls_ >= count ? std::min(stallEnd_, limit) : limit;
        changed_.wait_for(lock, std::chrono::microseconds(until - now));
    }
}

int FakePrinter::Returns() const
{
    std::lock_guard lock(mutex_);
    return returns_;
}

bool FakePrinter::WaitForReturns(int count, int timeoutMs) const
{
    return WaitOn(timeoutMs, [&] { return returns_ >= count; });
}

void FakePrinter::Run()
{
    // A paced line sleeps until each piece has arrived; the default slack
    // of 50 us would make every piece late by that much.
    prctl(PR_SET_TIMERSLACK, 1UL);
    for (;;) {
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {wake_[0], POLLIN, 0};
        bool reading;
        bool printing;
        int wait = -1;  // ms until a stall ends or the printer comes back
        std::int64_t moment = VirtualClock::kNever;  // that moment (us)
        bool comeBack = false;
        std::string line;
        {
            std::lock_guard lock(mutex_);
            const std::int64_t now = NowUs();
            const bool stalling = now < stallEnd_;
            reading = !behaviour_.stopReading && !stalling;
            // What the printer took goes on printing without the line.
            printing = reading && !inbox_.empty();
            if (stalling)
                moment = stallEnd_;
            if (away_) {
                comeBack = now >= backAt_;
                moment = std::min(moment, backAt_);
            }
            if (moment != VirtualClock::kNever)
                wait = static_cast<int>((moment - now) / 1000 + 1);
            if (printing)
                wait = 0;
            line = LineName();
        }
        if (comeBack) {
            ComeBack();
            continue;
        }
        const int source = !reading ? -1 : kind_ == Kind::PseudoTerminal ? master_ : connection_;
        // A printer reads a connection to its end and prints what it took
        // from it before it takes the next one (one that stopped reading is
        // the exception: the next connection replaces the one it left).
        const bool oldBytes = !inbox_.empty() || (source >= 0 && BytesWaiting(source));
        const bool listening = listener_ >= 0 && !oldBytes;
        const nfds_t listenerIndex = count;
        if (listening)
            fds[count++] = {listener_, POLLIN, 0};
        const nfds_t sourceIndex = count;
        if (source >= 0)
            fds[count++] = {source, POLLIN, 0};
        // Everything it would do now is done: the clock may move on to the
        // printer's moment, or to input on its line or a new connection.
        if (device_ != nullptr && !printing)
            device_->Park(source >= 0 ? line : std::string(), listening, moment);
        const int polled = poll(fds, count, wait);
        if (device_ != nullptr)
            device_->Unpark();
        if (polled < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0) {
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        // Bytes may have come on the current connection since the look
        // above, together with the next connection (the host wrote, closed
        // and connected again): they are read first, and the next look
        // leaves the next connection waiting.
        const bool sourceReady = source >= 0 && sourceIndex < count && fds[sourceIndex].revents != 0;
        if (listening && (fds[listenerIndex].revents & POLLIN) && !sourceReady &&
            !(source >= 0 && BytesWaiting(source)))
            Accept();
        if (sourceReady || printing)
            Receive();
        {
            // Whoever waits for the end of a stall is told once it is over.
            std::lock_guard lock(mutex_);
            changed_.notify_all();
        }
    }
}

void FakePrinter::StartConnection()
{
    ++connections_;
    connectionStarts_.push_back(received_.size());
    connectionBytes_ = 0;
    inbox_.clear();
    statusAhead_ = 0;
    line_.Restart();
    lineQueued_ = false;
    hungUp_ = false;
    scanner_ = EscPosScanner(behaviour_.userCharacterWidth);
    changed_.notify_all();
}

void FakePrinter::ComeBack()
{
    std::string stale;
    if (kind_ == Kind::PseudoTerminal) {
        OpenTerminal();
        std::lock_guard lock(mutex_);
        StartConnection();
        stale = behaviour_.staleBytes;
    } else {
        Listen();
    }
    {
        std::lock_guard lock(mutex_);
        away_ = false;
        ++returns_;
        changed_.notify_all();
    }
    if (!stale.empty())
        (void)WriteToHost(stale);  // result dropped: a host that hung up reads nothing more, as with a real printer
}

void FakePrinter::Accept()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const std::string line = Address() + "<" + std::to_string(ntohs(peer.sin_port));
    if (device_ != nullptr)
        device_->Claim(line);
    std::string stale;
    {
        std::lock_guard writing(writeMutex_);
        std::lock_guard lock(mutex_);
        if (behaviour_.receiveBuffer > 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &behaviour_.receiveBuffer, sizeof behaviour_.receiveBuffer);
        CloseFd(connection_);
        if (device_ != nullptr && !connectionLine_.empty())
            device_->Settle(connectionLine_);  // what was left on it is lost
        connection_ = fd;
        connectionLine_ = line;
        StartConnection();
        stale = behaviour_.staleBytes;
    }
    if (!stale.empty())
        (void)WriteToHost(stale);  // result dropped: a host that hung up reads nothing more, as with a real printer
}

void FakePrinter::Receive()
{
    const int source = kind_ == Kind::PseudoTerminal ? master_ : connection_;
    std::unique_lock receiving(receiveMutex_);
    std::uint32_t rate;
    std::size_t piece;
    bool takesAll;  // printBytesPerSecond
    Replies replies;
    Behaviour behaviour;
    {
        std::lock_guard lock(mutex_);
        // The loop decided to read before it polled: the behaviour may have
        // changed since.
        if (behaviour_.stopReading || NowUs() < stallEnd_)
            return;
        takesAll = behaviour_.printBytesPerSecond > 0;
        rate = takesAll ? behaviour_.printBytesPerSecond : behaviour_.bytesPerSecond;
        if (takesAll) {
            replies = replies_;
            behaviour = behaviour_;
        }
        // A paced line (or print) is read in pieces of about 5 ms of its
        // time, so that what the printer sees lags what the line has carried
        // by no more than that.
        piece = rate == 0 ? kChunk : std::clamp<std::size_t>(rate / 200, 1, kChunk);
        // Nothing past the byte where a stall is to begin is read before it.
        if (stallArmed_)
            piece = std::clamp<std::size_t>(behaviour_.stallAfterBytes - stallBytes_, 1, piece);
    }
    std::uint8_t buffer[kChunk];
    ssize_t n;
    if (takesAll || !inbox_.empty()) {
        // What was taken is printed first, also once the printer is made
        // fast again.
        if (takesAll && source >= 0 && !TakeIn(source, replies, behaviour))
            HostClosed();
        n = static_cast<ssize_t>(std::min(piece, inbox_.size()));
        if (n == 0)
            return;
        std::copy_n(inbox_.data(), n, buffer);
        inbox_.erase(0, static_cast<std::size_t>(n));
    } else {
        n = read(source, buffer, piece);
        if (n > 0)
            CountRead(static_cast<std::size_t>(n));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            if (kind_ == Kind::Loopback)  // the host closed or reset the connection
                HostClosed();
            return;
        }
    }
    if (rate > 0) {
        if (!PauseUntil(line_.Carry(static_cast<std::size_t>(n), rate, NowUs(), lineQueued_)))
            return;
        lineQueued_ = !inbox_.empty() || BytesWaiting(source);
    }
    std::vector<Query> found;
    bool hangUp = false;
    bool reset = false;
    ReceiveHook hook;
    int connection;
    std::size_t taken;
    {
        std::lock_guard lock(mutex_);
        std::size_t take = static_cast<std::size_t>(n);
        if (behaviour_.closeAfterBytes > 0 && !(behaviour_.awayMs > 0 && wentAway_)) {
            take = std::min(take, behaviour_.closeAfterBytes - connectionBytes_);
            hangUp = connectionBytes_ + take >= behaviour_.closeAfterBytes;
        }
        if (resetArmed_) {
            // A byte at a time, to find where the cut that resets it ends.
            std::size_t k = 0;
            while (k < take && !reset) {
                const std::uint64_t before = scanner_.Cuts();
                scanner_.Feed(buffer + k++, 1, found);
                reset = scanner_.Cuts() != before && ++cutsSinceSet_ >= behaviour_.resetAfterCuts;
            }
            take = k;
            hangUp = hangUp && !reset;
        } else {
            scanner_.Feed(buffer, take, found);
        }
        received_.append(reinterpret_cast<const char*>(buffer), take);
        connectionBytes_ += take;
        if (stallArmed_) {
            stallBytes_ += take;
            if (stallBytes_ >= behaviour_.stallAfterBytes) {
                stallArmed_ = false;
                stallEnd_ = NowUs() + std::int64_t{behaviour_.stallMs} * 1000;
                ++stalls_;
            }
        }
        queries_.insert(queries_.end(), found.begin(), found.end());
        // A status request seen on receipt was answered then.
        std::erase_if(found, [this](const Query& q) {
            if (q.kind != QueryKind::Status || statusAhead_ == 0)
                return false;
            --statusAhead_;
            return true;
        });
        replies = replies_;
        behaviour = behaviour_;
        hook = receiveHook_;
        connection = connections_;
        taken = take;
        changed_.notify_all();
    }
    receiving.unlock();
    if (behaviour.echo && taken > 0)
        // result dropped: a host that hung up reads nothing more, as with a real printer
        (void)WriteToHost(std::string(reinterpret_cast<const char*>(buffer), taken));
    if (reset)
        Reset();
    else if (hangUp)
        HangUp();
    else if (!behaviour.silent && !behaviour.echo)
        Answer(found, replies, behaviour);
    if (hook)
        hook(connection, std::string_view(reinterpret_cast<const char*>(buffer), taken));
}

void FakePrinter::HostClosed()
{
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    CloseFd(connection_);
    if (device_ != nullptr)
        device_->Settle(connectionLine_);
    changed_.notify_all();
}

bool FakePrinter::TakeIn(int source, const Replies& replies, const Behaviour& behaviour)
{
    // With nothing taken ahead of the print, the scan on receipt starts
    // where the print's scan stands (on a new connection, or a printer just
    // made one that takes everything).
    if (inbox_.empty()) {
        std::lock_guard lock(mutex_);
        receiptScanner_ = scanner_;
        receiptScanner_.SetSink(nullptr);
        statusAhead_ = 0;
    }
    std::uint8_t buffer[kChunk];
    // At most 64 KiB a call, so that the print goes on while the host sends,
    // and no more than its own buffer holds.
    for (int k = 0; k < 16; ++k) {
        std::size_t room = sizeof buffer;
        if (behaviour.printBuffer > 0)
            room = behaviour.printBuffer > inbox_.size() ? std::min(room, behaviour.printBuffer - inbox_.size()) : 0;
        if (room == 0)
            break;
        const ssize_t n = read(source, buffer, room);
        if (n > 0)
            CountRead(static_cast<std::size_t>(n));
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        if (n <= 0)  // a pseudo-terminal's master never ends: its slave is kept
            return kind_ == Kind::PseudoTerminal;
        const auto length = static_cast<std::size_t>(n);
        inbox_.append(reinterpret_cast<const char*>(buffer), length);
        std::vector<Query> found;
        receiptScanner_.Feed(buffer, length, found);
        std::erase_if(found, [](const Query& q) { return q.kind != QueryKind::Status; });
        statusAhead_ += found.size();
        if (!found.empty() && !behaviour.silent)
            Answer(found, replies, behaviour);
        if (length < sizeof buffer)
            break;
    }
    return true;
}

void FakePrinter::Answer(const std::vector<Query>& queries, const Replies& replies,
                         const Behaviour& behaviour)
{
    std::vector<std::string> answers;
    for (const Query& q : queries) {
        if (q.kind == QueryKind::Status && q.n >= 1 && q.n <= 4)
            answers.push_back(replies.status[q.n - 1]);
        if (q.kind == QueryKind::Identification) {
            const auto it = replies.identification.find(q.n);
            if (it != replies.identification.end())
                answers.push_back(it->second);
        }
    }
    std::erase_if(answers, [](const std::string& a) { return a.empty(); });
    if (answers.empty())
        return;
    if (behaviour.replyDelayMs > 0 && !Pause(behaviour.replyDelayMs))
        return;
    if (behaviour.answersApartMs > 0) {
        for (std::size_t i = 0; i < answers.size(); ++i) {
            if ((i > 0 && !Pause(behaviour.answersApartMs)) || !WriteToHost(answers[i]))
                return;
        }
        return;
    }
    std::string answer;
    for (const std::string& a : answers)
        answer += a;
    if (behaviour.splitAfter > 0 && behaviour.splitAfter < answer.size()) {
        if (!WriteToHost(answer.substr(0, behaviour.splitAfter)) || !Pause(behaviour.splitPauseMs))
            return;
        answer.erase(0, behaviour.splitAfter);
    }
    (void)WriteToHost(answer);  // result dropped: a host that hung up reads nothing more, as with a real printer
}

void FakePrinter::HangUp()
{
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    const bool away = behaviour_.awayMs > 0;
    inbox_.clear();  // what was taken and not printed is lost with the line
    if (device_ != nullptr)
        device_->Settle(LineName());
    if (kind_ == Kind::PseudoTerminal) {
        CloseFd(master_);
        CloseFd(slave_);
        if (away)
            unlink(linkPath_.c_str());
    } else if (connection_ >= 0) {
        if (behaviour_.resetOnClose) {
            const linger reset{1, 0};
            setsockopt(connection_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else {
            shutdown(connection_, SHUT_RDWR);
        }
        CloseFd(connection_);
    }
    if (away) {
        if (kind_ == Kind::Loopback)
            CloseFd(listener_);  // connections are refused while it is away
        away_ = true;
        wentAway_ = true;
        backAt_ = NowUs() + std::int64_t{behaviour_.awayMs} * 1000;
    }
    hungUp_ = true;
    changed_.notify_all();
}

void FakePrinter::Reset()
{
    std::lock_guard writing(writeMutex_);
    std::lock_guard lock(mutex_);
    resetArmed_ = false;
    ++resets_;
    inbox_.clear();  // taken and not printed: gone with the reset
    if (device_ != nullptr)
        device_->Settle(LineName());
    if (kind_ == Kind::PseudoTerminal) {
        CloseFd(master_);
        CloseFd(slave_);
        unlink(linkPath_.c_str());
        away_ = true;
        backAt_ = NowUs() + std::int64_t{behaviour_.awayMs} * 1000;
    } else if (connection_ >= 0) {
        const linger reset{1, 0};
        setsockopt(connection_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        CloseFd(connection_);
    }
    changed_.notify_all();
}

bool FakePrinter::WriteToHost(const std::string& bytes)
{
    std::lock_guard writing(writeMutex_);
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = kind_ == Kind::PseudoTerminal ? master_ : connection_;
    }
    if (fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendLimitMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = kind_ == Kind::Loopback
                              ? send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL)
                              : write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            CountWrote(static_cast<std::size_t>(n));
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
    return true;
}

bool FakePrinter::Pause(int ms)
{
    return PauseUntil(NowUs() + std::int64_t{ms} * 1000);
}

bool FakePrinter::PauseUntil(std::int64_t endUs)
{
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return false;
        }
        const std::int64_t left = endUs - NowUs();
        if (left <= 0)
            return true;
        // The printer reads nothing while it pauses.
        if (device_ != nullptr)
            device_->Park({}, false, endUs);
        // ppoll: a paced line waits fractions of a millisecond, and poll's
        // whole milliseconds would add up to a slower line.
        const timespec wait{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
        pollfd p{wake_[0], POLLIN, 0};
        ppoll(&p, 1, &wait, nullptr);
        if (device_ != nullptr)
            device_->Unpark();
        if (p.revents != 0) {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return false;
            // A behaviour change: the loop rereads the behaviour anyway.
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

}  // namespace fake_printer
