#include "tools/fake_printer/EscPosScanner.hpp"

#include <algorithm>

namespace fake_printer {

namespace {

constexpr std::uint8_t ESC = 0x1B, GS = 0x1D, FS = 0x1C, DLE = 0x10;

// What follows the parameters of a command.
enum class Rule : std::uint8_t {
    None,
    StatusQuery,       // DLE EOT n: answered
    IdentityQuery,     // GS I n: answered
    RealTime,          // DLE ENQ n: acted on, not answered
    RasterImage,       // GS v 0 m xL xH yL yH, x * y bytes
    BitImage,          // ESC * m nL nH: n bytes (m 0, 1) or 3n (m 32, 33)
    Barcode,           // GS k m: m < 65 NUL-ended data; else n, then n bytes
    Block,             // GS ( fn pL pH, pL + 256 pH bytes
    LongBlock,         // GS 8 L p1..p4, 32-bit count of bytes
    DownloadedImage,   // GS * x y, x * y * 8 bytes
    NvImages,          // FS q n, n times {xL xH yL yH, x * y * 8 bytes}
    UserCharacters,    // ESC & y c1 c2, (c2 - c1 + 1) * y * width bytes
    NulEnded,          // ESC D: bytes up to a NUL
    Cut,               // GS V m: m 65, 66, 97, 98, 103, 104 take one more byte
};

struct Row {
    std::uint8_t prefix[3];
    std::uint8_t prefixLength;
    std::uint8_t parameters;
    Rule rule;
};

// The commands of the Esc/POS set that the library sends or that a printer
// is commonly sent, with the count of parameter bytes after the prefix.
// Rows are tried in order; the first whose prefix agrees with the bytes
// collected so far is taken, so a longer prefix comes before a shorter one.
constexpr Row kRows[] = {
    // DLE
    {{DLE, 0x04}, 2, 1, Rule::StatusQuery},      // DLE EOT n
    {{DLE, 0x05}, 2, 1, Rule::RealTime},         // DLE ENQ n
    {{DLE, 0x14}, 2, 3, Rule::None},             // DLE DC4 fn a b
    // ESC
    {{ESC, 0x0C}, 2, 0, Rule::None},             // ESC FF
    {{ESC, ' '}, 2, 1, Rule::None},
    {{ESC, '!'}, 2, 1, Rule::None},
    {{ESC, '$'}, 2, 2, Rule::None},
    {{ESC, '%'}, 2, 1, Rule::None},
    {{ESC, '&'}, 2, 3, Rule::UserCharacters},
    {{ESC, '*'}, 2, 3, Rule::BitImage},
    {{ESC, '-'}, 2, 1, Rule::None},
    {{ESC, '2'}, 2, 0, Rule::None},
    {{ESC, '3'}, 2, 1, Rule::None},
    {{ESC, '='}, 2, 1, Rule::None},
    {{ESC, '?'}, 2, 1, Rule::None},
    {{ESC, '@'}, 2, 0, Rule::None},
    {{ESC, 'D'}, 2, 0, Rule::NulEnded},
    {{ESC, 'E'}, 2, 1, Rule::None},
    {{ESC, 'G'}, 2, 1, Rule::None},
    {{ESC, 'J'}, 2, 1, Rule::None},
    {{ESC, 'L'}, 2, 0, Rule::None},
    {{ESC, 'M'}, 2, 1, Rule::None},
    {{ESC, 'R'}, 2, 1, Rule::None},
    {{ESC, 'S'}, 2, 0, Rule::None},
    {{ESC, 'T'}, 2, 1, Rule::None},
    {{ESC, 'V'}, 2, 1, Rule::None},
    {{ESC, 'W'}, 2, 8, Rule::None},
    {{ESC, '\\'}, 2, 2, Rule::None},
    {{ESC, 'a'}, 2, 1, Rule::None},
    {{ESC, 'c'}, 2, 2, Rule::None},              // ESC c 0..5 n
    {{ESC, 'd'}, 2, 1, Rule::None},
    {{ESC, 'p'}, 2, 3, Rule::None},
    {{ESC, 't'}, 2, 1, Rule::None},
    {{ESC, '{'}, 2, 1, Rule::None},
    // GS
    {{GS, '!'}, 2, 1, Rule::None},
    {{GS, '$'}, 2, 2, Rule::None},
    {{GS, '('}, 2, 3, Rule::Block},              // GS ( k, GS ( L, ...
    {{GS, '*'}, 2, 2, Rule::DownloadedImage},
    {{GS, '/'}, 2, 1, Rule::None},
    {{GS, '8', 'L'}, 3, 4, Rule::LongBlock},
    {{GS, ':'}, 2, 0, Rule::None},
    {{GS, 'B'}, 2, 1, Rule::None},
    {{GS, 'H'}, 2, 1, Rule::None},
    {{GS, 'I'}, 2, 1, Rule::IdentityQuery},
    {{GS, 'L'}, 2, 2, Rule::None},
    {{GS, 'P'}, 2, 2, Rule::None},
    {{GS, 'V'}, 2, 1, Rule::Cut},
    {{GS, 'W'}, 2, 2, Rule::None},
    {{GS, '\\'}, 2, 2, Rule::None},
    {{GS, '^'}, 2, 3, Rule::None},
    {{GS, 'a'}, 2, 1, Rule::None},
    {{GS, 'f'}, 2, 1, Rule::None},
    {{GS, 'h'}, 2, 1, Rule::None},
    {{GS, 'k'}, 2, 1, Rule::Barcode},
    {{GS, 'v', '0'}, 3, 5, Rule::RasterImage},
    {{GS, 'w'}, 2, 1, Rule::None},
    // FS
    {{FS, '!'}, 2, 1, Rule::None},
    {{FS, '&'}, 2, 0, Rule::None},
    {{FS, '.'}, 2, 0, Rule::None},
    {{FS, 'p'}, 2, 2, Rule::None},
    {{FS, 'q'}, 2, 1, Rule::NvImages},
};

constexpr int kRowCount = static_cast<int>(std::size(kRows));

[[nodiscard]] bool StartsCommand(std::uint8_t b)
{
    return b == ESC || b == GS || b == FS || b == DLE;
}

// The first row that agrees with the collected bytes, or -1.
[[nodiscard]] int MatchRow(const std::uint8_t* bytes, std::size_t count)
{
    for (int i = 0; i < kRowCount; ++i) {
        const Row& row = kRows[i];
        const std::size_t n = std::min<std::size_t>(row.prefixLength, count);
        if (std::equal(bytes, bytes + n, row.prefix))
            return i;
    }
    return -1;
}

[[nodiscard]] unsigned Word(const std::uint8_t* p)
{
    return p[0] + 256u * p[1];
}

[[nodiscard]] bool CutTakesFeed(std::uint8_t m)
{
    return m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104;
}

// Bytes the command needs in all, once its first parameter is known.
[[nodiscard]] std::size_t NeededBytes(const Row& row, const std::uint8_t* command, std::size_t collected)
{
    std::size_t needed = row.prefixLength + row.parameters;
    if (collected > row.prefixLength) {
        const std::uint8_t first = command[row.prefixLength];
        if (row.rule == Rule::Barcode && first >= 65)
            ++needed;  // GS k m n
        if (row.rule == Rule::Cut && CutTakesFeed(first))
            ++needed;  // GS V m n
    }
    return needed;
}

}  // namespace

EscPosScanner::EscPosScanner(unsigned userCharacterWidth) : userCharacterWidth_(userCharacterWidth) {}

void EscPosScanner::StartPayload(std::uint64_t count)
{
    payloadLeft_ = count;
    state_ = count == 0 ? State::Text : State::Payload;
}

void EscPosScanner::Feed(const std::uint8_t* data, std::size_t length, std::vector<Query>& queries)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t b = data[i];
        switch (state_) {
        case State::Text:
            if (StartsCommand(b)) {
                command_[0] = b;
                collected_ = 1;
                state_ = State::Command;
            } else if (sink_ != nullptr) {
                sink_->OnText(b);
            }
            break;
        case State::Command: {
            command_[collected_++] = b;
            row_ = MatchRow(command_, collected_);
            if (row_ < 0) {
                state_ = State::Text;  // unknown: dropped with this byte
                break;
            }
            if (collected_ >= NeededBytes(kRows[row_], command_, collected_))
                FinishCommand(queries);
            break;
        }
        case State::Payload: {
            // The whole run of payload in this piece at once.
            const std::size_t run = static_cast<std::size_t>(
                std::min<std::uint64_t>(payloadLeft_, length - i));
            if (sink_ != nullptr)
                sink_->OnPayload(data + i, run);
            i += run - 1;
            payloadBytes_ += run;
            payloadLeft_ -= run;
            if (payloadLeft_ == 0) {
                if (nvImagesLeft_ > 0) {
                    collected_ = 0;
                    state_ = State::NvHeader;
                } else {
                    state_ = State::Text;
                }
            }
            break;
        }
        case State::NulPayload:
            if (sink_ != nullptr)
                sink_->OnPayload(data + i, 1);
            ++payloadBytes_;
            if (b == 0)
                state_ = State::Text;
            break;
        case State::NvHeader:
            command_[collected_++] = b;
            if (collected_ == 4) {
                --nvImagesLeft_;
                const std::uint64_t size = 8ull * Word(command_) * Word(command_ + 2);
                StartPayload(size);
                if (size == 0 && nvImagesLeft_ > 0) {
                    collected_ = 0;
                    state_ = State::NvHeader;
                }
            }
            break;
        }
    }
}

void EscPosScanner::FinishCommand(std::vector<Query>& queries)
{
    const Row& row = kRows[row_];
    const std::uint8_t* p = command_ + row.prefixLength;
    state_ = State::Text;
    if (sink_ != nullptr)
        sink_->OnCommand(command_, collected_);
    switch (row.rule) {
    case Rule::None:
        break;
    case Rule::Cut:
        ++cuts_;
        break;
    case Rule::StatusQuery:
        queries.push_back({QueryKind::Status, p[0]});
        break;
    case Rule::IdentityQuery:
        queries.push_back({QueryKind::Identification, p[0]});
        break;
    case Rule::RealTime:
        queries.push_back({QueryKind::RealTimeRequest, p[0]});
        break;
    case Rule::RasterImage:  // m xL xH yL yH
        StartPayload(std::uint64_t{Word(p + 1)} * Word(p + 3));
        break;
    case Rule::BitImage: {  // m nL nH
        const unsigned n = Word(p + 1);
        if (p[0] == 0 || p[0] == 1)
            StartPayload(n);
        else if (p[0] == 32 || p[0] == 33)
            StartPayload(3ull * n);
        break;
    }
    case Rule::Barcode:
        if (p[0] < 65)
            state_ = State::NulPayload;
        else
            StartPayload(p[1]);
        break;
    case Rule::Block:  // fn pL pH
        StartPayload(Word(p + 1));
        break;
    case Rule::LongBlock:
        StartPayload(p[0] | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16
                     | std::uint64_t{p[3]} << 24);
        break;
    case Rule::DownloadedImage:
        StartPayload(8ull * p[0] * p[1]);
        break;
    case Rule::NvImages:
        nvImagesLeft_ = p[0];
        collected_ = 0;
        if (nvImagesLeft_ > 0)
            state_ = State::NvHeader;
        break;
    case Rule::UserCharacters:  // y c1 c2
        if (p[2] >= p[1])
            StartPayload(std::uint64_t{p[2] - p[1] + 1u} * p[0] * userCharacterWidth_);
        break;
    case Rule::NulEnded:
        state_ = State::NulPayload;
        break;
    }
}

}  // namespace fake_printer
