#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fake_printer {

// A request that a printer answers or acts on at once, outside the print
// data: DLE EOT n (real-time status), GS I n (identification), DLE ENQ n
// (real-time request; no answer).
enum class QueryKind { Status, Identification, RealTimeRequest };

// Optional observer of the commands as the scanner splits them (the printer
// simulator decodes images from it). Calls come from inside Feed.
class EscPosSink {
public:
    virtual ~EscPosSink() = default;
    // A complete command: its prefix and parameters, not its payload.
    virtual void OnCommand(const std::uint8_t* bytes, std::size_t length) = 0;
    // Payload bytes of the last command (GS v 0, ESC *, GS k, ...), possibly
    // in several pieces; the header bytes of FS q images are not included.
    virtual void OnPayload(const std::uint8_t* bytes, std::size_t length) = 0;
    // A byte outside every command: text or a single control character.
    virtual void OnText(std::uint8_t byte) = 0;
};

struct Query {
    QueryKind kind;
    std::uint8_t n;
    friend bool operator==(const Query&, const Query&) = default;
};

// Splits an Esc/POS byte stream into commands the way a printer does, so
// that only real requests are reported: the parameters of every command and
// the payloads of the data-carrying ones (GS v 0, ESC *, GS k, GS ( x,
// GS 8 L, GS *, FS q, ESC &, ESC D) are skipped, whatever bytes they hold.
// A command may be split across calls of Feed. An ESC, GS, FS or DLE that
// starts no known command is dropped with the byte after it.
class EscPosScanner {
public:
    // `userCharacterWidth`: columns of one ESC & character. The library's
    // command layer sends no width byte before each character; the printer
    // takes the width from its current font (12 for the 12 x 24 font).
    explicit EscPosScanner(unsigned userCharacterWidth = 12);

    // Scans the bytes and appends the requests found to `queries`.
    void Feed(const std::uint8_t* data, std::size_t length, std::vector<Query>& queries);

    // Reports every command, payload and text byte to `sink` from now on
    // (null: to nobody). The sink must outlive its use.
    void SetSink(EscPosSink* sink) { sink_ = sink; }

    // Payload bytes skipped so far (image, bar-code and block data).
    [[nodiscard]] std::uint64_t PayloadBytes() const { return payloadBytes_; }
    // Cuts (GS V) found so far.
    [[nodiscard]] std::uint64_t Cuts() const { return cuts_; }
    // True between commands (nothing half-read).
    [[nodiscard]] bool AtCommandStart() const { return state_ == State::Text; }

private:
    enum class State { Text, Command, Payload, NulPayload, NvHeader };

    void FinishCommand(std::vector<Query>& queries);
    void StartPayload(std::uint64_t count);

    unsigned userCharacterWidth_;
    State state_ = State::Text;
    std::uint8_t command_[12] = {};
    std::size_t collected_ = 0;
    int row_ = -1;
    std::uint64_t payloadLeft_ = 0;
    unsigned nvImagesLeft_ = 0;
    std::uint64_t payloadBytes_ = 0;
    std::uint64_t cuts_ = 0;
    EscPosSink* sink_ = nullptr;
};

}  // namespace fake_printer
