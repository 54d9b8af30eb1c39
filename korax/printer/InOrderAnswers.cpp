#include "korax/printer/InOrderAnswers.hpp"

#include <algorithm>
#include <cstring>

#include "korax/printer/ports/UartBase.hpp"

namespace Palvo::Printer {

void InOrderAnswers::SetForm(const std::string& answer, bool nulMayFollow) {
    answer_ = answer;
    nulMayFollow_ = nulMayFollow;
}

void InOrderAnswers::Restart() {
    due_ = 0;
    nulNext_ = false;
    // What was held may have been the start of an answer that never ends:
    // it is the reader's (unless it came before the reader's request).
    for (const char c : held_) Emit(c);
    held_.clear();
}

void InOrderAnswers::Emit(char c) {
    if (stale_ > 0) {
        --stale_;
        return;
    }
    out_ += c;
}

std::size_t InOrderAnswers::TakeHeld(char* out, std::size_t size) {
    if (stale_ > 0) return 0;
    const std::size_t n = std::min(size, held_.size());
    std::memcpy(out, held_.data(), n);
    const std::string rest = held_.substr(n);
    held_.clear();
    for (const char r : rest) Push(r);
    return n;
}

std::size_t InOrderAnswers::TakeAnswered() {
    const std::size_t n = answered_;
    answered_ = 0;
    return n;
}

void InOrderAnswers::Feed(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) Push(data[i]);
}

void InOrderAnswers::Push(char c) {
    if (nulNext_) {
        nulNext_ = false;
        if (c == '\0') return;
    }
    if (due_ == 0 || answer_.empty()) {
        Emit(c);
        return;
    }
    held_ += c;
    if (answer_.compare(0, held_.size(), held_) == 0) {
        if (held_.size() < answer_.size()) return;
        stale_ = 0;  // every byte held is this answer's
        held_.clear();
        --due_;
        ++answered_;
        nulNext_ = nulMayFollow_;
        return;
    }
    // Not the answer: its first byte is the reader's, and the rest may
    // still begin one.
    const std::string rest = held_.substr(1);
    const char first = held_[0];
    held_.clear();
    Emit(first);
    for (const char r : rest) Push(r);
}

std::size_t InOrderAnswers::Take(char* out, std::size_t size) {
    const std::size_t n = std::min(size, out_.size());
    std::memcpy(out, out_.data(), n);
    out_.erase(0, n);
    return n;
}

unsigned ReadAround(UART::Base& port, InOrderAnswers* answers, void* buffer, unsigned length,
                    std::int64_t budgetMs) {
    if (!answers) return budgetMs < 0 ? port.Read(buffer, length) : port.ReadAll(buffer, length, budgetMs);
    char* out = static_cast<char*>(buffer);
    if (answers->Ready() > 0) return static_cast<unsigned>(answers->Take(out, length));
    if (budgetMs >= 0) {
        answers->Feed(out, port.ReadAll(buffer, length, budgetMs));
        return static_cast<unsigned>(answers->Take(out, length));
    }
    // Without a wait: on while the line holds bytes that were all owed
    // answers, so that a reader draining stale input stops only at an
    // empty line (bounded, for a device that never stops sending).
    for (int reads = 0; reads < 256 && answers->Ready() == 0; ++reads) {
        const unsigned n = port.Read(buffer, length);
        if (n == 0) break;
        answers->Feed(out, n);
    }
    return static_cast<unsigned>(answers->Take(out, length));
}

unsigned HeldEndingReply(InOrderAnswers* answers, char* out, unsigned got, unsigned want) {
    // Short of completing it, the reply's own bytes may still come and tell.
    if (!answers || got >= want || answers->Held() == 0 || got + answers->Held() < want) return 0;
    return static_cast<unsigned>(answers->TakeHeld(out, want - got));
}

}  // namespace Palvo::Printer
