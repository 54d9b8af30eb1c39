#pragma once
// The answers a printer gives in order, after printing what came before
// (its model-name query: GS I 67 on the VX693, GS I 16 on the VX462 and
// VX478), taken out of what is read on the line while such answers are due.
//
// A printer writes each answer whole, never inside another, but these come
// late: a real-time answer (DLE EOT), written as the printer reads the
// request, may come before or after them, and so may the answer of a
// request made meanwhile. Which bytes are which is told by what was asked
// and in what order, not by the bytes' values alone: while `Due()` answers
// are owed, a run of bytes that is exactly the expected answer (the model
// name as the printer gave it when it was identified, and, after it, the
// NUL that may end it) is one of them; the first `Due()` such runs belong
// to the line, since any later request's answer comes after them. Bytes
// that start like the expected answer are held until the next byte tells
// (the answer goes on, or it does not and they are someone else's) or a
// reader's wait ends (HeldEndingReply); those held before a reader's
// request (AgeHeld) are never its reply.
//
// The expected answer comes from the printer's own identification, so a
// printer that pads or changes it is not matched: its receipts are never
// confirmed this way (the output line's window bounds that).
//
// Guarded by the caller (the output line's device mutex).
#include <cstddef>
#include <cstdint>
#include <string>

namespace UART {
class Base;
}

namespace Palvo::Printer {

class InOrderAnswers {
public:
    // The answer expected; nulMayFollow: a NUL right after it is part of it.
    // Parse state and the answers owed are kept: a form only changes with
    // another identification.
    void SetForm(const std::string& answer, bool nulMayFollow);
    // No answer owed any more and nothing held (a new link: what was owed
    // on the old one never comes).
    void Restart();
    // `count` more answers owed (their requests went to the port).
    void Owe(std::size_t count) { due_ += count; }
    [[nodiscard]] std::size_t Due() const { return due_; }
    // Answers matched since the last call.
    [[nodiscard]] std::size_t TakeAnswered();

    // Bytes read from the line: the owed answers are taken out, the rest is
    // kept for Take, in order.
    void Feed(const char* data, std::size_t size);
    // Up to `size` bytes of what was fed that are no owed answer.
    [[nodiscard]] std::size_t Take(char* out, std::size_t size);
    [[nodiscard]] std::size_t Ready() const { return out_.size(); }

    // A request went to the port: the bytes held now came before its answer,
    // so those that turn out to be no owed answer are dropped, never given
    // to its reader.
    void AgeHeld() { stale_ = held_.size(); }
    // Bytes held as the start of an answer that came after the reader's
    // request (none while older ones are held).
    [[nodiscard]] std::size_t Held() const { return stale_ > 0 ? 0 : held_.size(); }
    // Up to `size` of them, for a reader whose reply they end (see
    // HeldEndingReply). What is left is looked at again.
    [[nodiscard]] std::size_t TakeHeld(char* out, std::size_t size);

private:
    void Push(char c);
    // The first byte of what was held is no answer: the reader's, or
    // dropped when it came before the reader's request.
    void Emit(char c);

    std::string answer_;
    bool nulMayFollow_ = false;
    std::size_t due_ = 0;
    std::size_t answered_ = 0;
    std::string held_;       // a prefix of answer_ read so far
    std::size_t stale_ = 0;  // how many of held_'s first bytes came before the current request
    bool nulNext_ = false;   // an answer just ended: a NUL now is its own
    std::string out_;        // bytes for the reader
};

// Reads the port as ReadAll (or, with budgetMs < 0, as Read) with the owed
// answers taken out through `answers` (none: the port as it is). A call
// that finds bytes ready from an earlier read returns them first, without
// reading.
[[nodiscard]] unsigned ReadAround(UART::Base& port, InOrderAnswers* answers, void* buffer, unsigned length,
                                  std::int64_t budgetMs);
// The bytes held as an owed answer's start that end a reader's reply of a
// known length (`got` of `want` bytes read) once its whole wait is over,
// when they complete it; else none. A printer writes each answer whole, and
// a prefix of one that stops there is the reader's (a paper sensor byte 'V'
// that begins the name "VX462"). A reply of unknown length, ended by the
// first pause, takes none: a pause inside an owed answer is no end of it.
[[nodiscard]] unsigned HeldEndingReply(InOrderAnswers* answers, char* out, unsigned got, unsigned want);

}  // namespace Palvo::Printer
