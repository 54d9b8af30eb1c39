// The command interpreter: splits the byte stream into text and commands,
// runs each recognised command and collects the data some commands carry.
//
// Byte handlers (the current one is part of the engine's state, so a command
// or a data block may span any number of Interpret calls):
//
//   OnText --(byte < 32)--> MatchCommand --(complete)--> command effect
//     ^                          |                          |
//     +------(no row matches)----+      collectors <--------+
//     +-------------------------------- (block complete) ---+
//
// The collectors: OnBarcodeData (GS k), OnQRCommand (GS ( k),
// OnUserCharacterData (ESC &), OnNVImageData (FS q), OnImageData (GS v,
// ESC *), OnSkipData (the data of a refused image) and RecordMacroByte (the
// data of a command met while a macro is recorded).
#include <algorithm>
#include <cstring>

#include "korax/printer/engine/Engine.hpp"

namespace Palvo::Printer {

namespace {

constexpr uint8_t LF = 0x0A, FF = 0x0C, CAN = 0x18, ESC = 0x1B, FS = 0x1C, GS = 0x1D;

enum class Command : uint8_t {
    kLineFeed, kPrintPage, kCancelPage, kRelativeVertical, kDrawer, kStatusBack, kDefineNVImage,
    kCut, kPrintNVImage, kLineSpacing, kUpsideDown, kCharacterSpacing, kJustify, kBarcode,
    kBarcodeWidth, kBarcodeHeight, kHRIPosition, kPeripheral, kPageArea, kRelativePosition,
    kEmphasis, kFeed, kRasterImage, kAbsolutePosition, kInitialize, kLeftMargin, kPageMode,
    kBitImage, kCharacterSize, kStandardMode, kCodePage, kUnderline, kAbsoluteVertical,
    kPanelButtons, kReverse, kFont, kUserCharacters, kDefineUserCharacters, kMacro,
    kExecuteMacro, kMotionUnits, kHRIFont, kPrintAreaWidth, kQRCommand,
};

struct CommandRow {
    uint8_t prefix[6];  // zero-padded
    uint8_t params;
    uint8_t recordOnly;  // 1: only recorded, not run, while a macro is recorded
    Command command;

    [[nodiscard]] constexpr int PrefixLength() const {
        int n = 0;
        while (n < 6 && prefix[n]) ++n;
        return n;
    }
};

// In matching order: the first row whose prefix agrees with the collected
// bytes is taken.
constexpr CommandRow kCommands[] = {
    /*  0 */ {{LF}, 0, 1, Command::kLineFeed},
    /*  1 */ {{ESC, FF}, 0, 1, Command::kPrintPage},
    /*  2 */ {{CAN}, 0, 0, Command::kCancelPage},
    /*  3 */ {{GS, '\\'}, 2, 1, Command::kRelativeVertical},
    /*  4 */ {{ESC, 'p'}, 3, 1, Command::kDrawer},
    /*  5 */ {{GS, 'a'}, 1, 1, Command::kStatusBack},
    /*  6 */ {{FS, 'q'}, 5, 0, Command::kDefineNVImage},
    /*  7 */ {{GS, 'V'}, 1, 1, Command::kCut},
    /*  8 */ {{FS, 'p'}, 2, 1, Command::kPrintNVImage},
    /*  9 */ {{ESC, '3'}, 1, 1, Command::kLineSpacing},
    /* 10 */ {{ESC, '{'}, 1, 1, Command::kUpsideDown},
    /* 11 */ {{ESC, ' '}, 1, 1, Command::kCharacterSpacing},
    /* 12 */ {{ESC, 'a'}, 1, 1, Command::kJustify},
    /* 13 */ {{GS, 'k'}, 2, 0, Command::kBarcode},
    /* 14 */ {{GS, 'w'}, 1, 1, Command::kBarcodeWidth},
    /* 15 */ {{GS, 'h'}, 1, 1, Command::kBarcodeHeight},
    /* 16 */ {{GS, 'H'}, 1, 1, Command::kHRIPosition},
    /* 17 */ {{ESC, '='}, 1, 1, Command::kPeripheral},
    /* 18 */ {{ESC, 'W'}, 8, 1, Command::kPageArea},
    /* 19 */ {{ESC, '\\'}, 2, 1, Command::kRelativePosition},
    /* 20 */ {{ESC, 'E'}, 1, 1, Command::kEmphasis},
    /* 21 */ {{ESC, 'J'}, 1, 1, Command::kFeed},
    /* 22 */ {{GS, 'v'}, 6, 0, Command::kRasterImage},
    /* 23 */ {{ESC, '$'}, 2, 1, Command::kAbsolutePosition},
    /* 24 */ {{ESC, '@'}, 0, 1, Command::kInitialize},
    /* 25 */ {{GS, 'L'}, 2, 1, Command::kLeftMargin},
    /* 26 */ {{ESC, 'L'}, 0, 1, Command::kPageMode},
    /* 27 */ {{ESC, '*'}, 3, 0, Command::kBitImage},
    /* 28 */ {{GS, '!'}, 1, 1, Command::kCharacterSize},
    /* 29 */ {{ESC, 'S'}, 0, 1, Command::kStandardMode},
    /* 30 */ {{ESC, 't'}, 1, 1, Command::kCodePage},
    /* 31 */ {{ESC, '-'}, 1, 1, Command::kUnderline},
    /* 32 */ {{GS, '$'}, 2, 1, Command::kAbsoluteVertical},
    /* 33 */ {{ESC, 'c', '5'}, 1, 1, Command::kPanelButtons},
    /* 34 */ {{GS, 'B'}, 1, 1, Command::kReverse},
    /* 35 */ {{ESC, 'M'}, 1, 1, Command::kFont},
    /* 36 */ {{ESC, '%'}, 1, 1, Command::kUserCharacters},
    /* 37 */ {{ESC, '&'}, 3, 0, Command::kDefineUserCharacters},
    /* 38 */ {{GS, ':'}, 0, 0, Command::kMacro},
    /* 39 */ {{GS, '^'}, 3, 0, Command::kExecuteMacro},
    /* 40 */ {{GS, 'P'}, 2, 1, Command::kMotionUnits},
    /* 41 */ {{GS, 'f'}, 1, 1, Command::kHRIFont},
    /* 42 */ {{GS, 'W'}, 2, 1, Command::kPrintAreaWidth},
    /* 43 */ {{GS, '(', 'k'}, 2, 1, Command::kQRCommand},
};
static_assert(std::size(kCommands) == 44);

[[nodiscard]] constexpr int Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The stored images and the bit images the interpreter accepts at most.
constexpr uint64_t kMaxNVImageBytes = 4u << 20;

}  // namespace

void Engine::Interpret(const uint8_t* data, unsigned length) {
    if (!data) return;
    for (unsigned i = 0; i < length; ++i) (this->*handler_)(data[i]);
}

Driver& Engine::PrintText(const std::string& text) {
    Interpret(reinterpret_cast<const uint8_t*>(text.data()), static_cast<unsigned>(text.size()));
    return *this;
}

void Engine::MatchCommand(uint8_t b) {
    if (commandCount_ < sizeof command_) command_[commandCount_++] = b;
    if (recording_) macro_.push_back(static_cast<char>(b));
    handler_ = &Engine::MatchCommand;
    int match = -1;
    for (int i = 0; i < int(std::size(kCommands)); ++i) {
        int n = std::min(kCommands[i].PrefixLength(), int(commandCount_));
        if (std::memcmp(kCommands[i].prefix, command_, size_t(n)) == 0) {
            match = i;
            break;
        }
    }
    if (match < 0) {
        commandCount_ = 0;
        ResetByteHandler();
        return;
    }
    const CommandRow& row = kCommands[match];
    int prefix = row.PrefixLength();
    if (commandCount_ < prefix + row.params) return;
    uint8_t params[8] = {};
    std::memcpy(params, command_ + prefix, row.params);
    commandCount_ = 0;
    ResetByteHandler();
    if (recording_ && row.recordOnly) return;
    ExecuteCommandRow(match, params);
}

void Engine::ExecuteCommandRow(int index, const uint8_t* p) {
    switch (kCommands[index].command) {
    case Command::kLineFeed: PrintLine(); break;
    case Command::kPrintPage: PrintPageData(); break;
    case Command::kCancelPage: CancelPageData(); break;
    case Command::kRelativeVertical: SetRelativeVerticalPosition(Word(p)); break;
    // ESC p gives the pulse in units of 2 ms; the driver operation takes
    // milliseconds, which the device turns back into the same units.
    case Command::kDrawer: OpenDrawer(p[0], p[1] * 2, p[2] * 2); break;
    case Command::kStatusBack: SetStatusBackMask(p[0]); break;
    case Command::kDefineNVImage:
        if (p[0] > 7) {
            // No such image: its data is dropped all the same.
            EndMacro();
            Drop(Misc::Descarte::ImagemGuardadaRecusada);
            SkipData(8ull * Word(p + 1) * Word(p + 3));
        } else {
            DefineNVImageFromStream(p[0], 8ull * Word(p + 1), 8ull * Word(p + 3));
        }
        break;
    case Command::kCut:
        if (p[0] == '0') Cut(kFullCut);
        else if (p[0] == '1') Cut(kPartialCut);
        break;
    case Command::kPrintNVImage: PrintNVImage(p[0], p[1]); break;
    case Command::kLineSpacing: SetLineSpacing(p[0]); break;
    case Command::kUpsideDown: SetUpsideDown(p[0] & 1); break;
    case Command::kCharacterSpacing: SetCharacterSpacing(p[0]); break;
    case Command::kJustify: {
        int v = p[0] | 0x30;
        if (v <= '4') SetJustification(v - '0');
        break;
    }
    case Command::kBarcode:
        barcodeSystem_ = int(p[0]) - 65;
        barcodeLength_ = p[1];
        barcodeReceived_ = 0;
        barcodeData_.clear();
        if (barcodeLength_ > 0) CollectData(barcodeLength_, &Engine::OnBarcodeData);
        break;
    case Command::kBarcodeWidth: SetBarcodeWidth(p[0]); break;
    case Command::kBarcodeHeight: SetBarcodeHeight(p[0]); break;
    case Command::kHRIPosition: {
        int v = p[0] | 0x30;
        if (v <= '3') SetHRIPosition(v);
        break;
    }
    case Command::kPeripheral: SelectPeripheral(p[0] & 1); break;
    case Command::kPageArea: SetPageArea(Word(p), Word(p + 2), unsigned(Word(p + 4)), Word(p + 6)); break;
    case Command::kRelativePosition: SetRelativePosition(Word(p)); break;
    case Command::kEmphasis: SetEmphasized(p[0] & 1); break;
    case Command::kFeed: FeedDots(p[0]); break;
    case Command::kRasterImage: {
        unsigned width = 8u * unsigned(Word(p + 2));
        unsigned height = unsigned(Word(p + 4));
        uint64_t bytes = uint64_t(Word(p + 2)) * height;
        // A refused image's data is dropped, never read as text and commands.
        if (p[1] >= 4) {
            Drop(Misc::Descarte::ImagemNaoEnviada);
            SkipData(bytes);
        } else if (!StartImage(p[1], width, height)) {
            SkipData(bytes);
        }
        break;
    }
    case Command::kAbsolutePosition: SetAbsolutePosition(Word(p)); break;
    case Command::kInitialize: Initialize(); break;
    case Command::kLeftMargin: SetLeftMargin(Word(p)); break;
    case Command::kPageMode: SelectPageMode(); break;
    case Command::kBitImage: {
        int mode, height;
        switch (p[0]) {
        case 0: mode = 4, height = 8; break;
        case 1: mode = 5, height = 8; break;
        case 32: mode = 6, height = 24; break;
        case 33: mode = 7, height = 24; break;
        // No such density: as on the printer, the command is ignored (its
        // size is unknown, so what follows is read as usual), and the
        // image is not printed.
        default: return Drop(Misc::Descarte::ImagemNaoEnviada);
        }
        unsigned width = unsigned(Word(p + 1));
        if (!StartImage(mode, width, unsigned(height))) SkipData(uint64_t(width) * height / 8);
        break;
    }
    case Command::kCharacterSize: SetCharacterSize(p[0] >> 4, p[0] & 15); break;
    case Command::kStandardMode: SelectStandardMode(); break;
    case Command::kCodePage:
        // Both pages are taken: 255 needs no map, the other has one.
        if (p[0] == 255) {
            // result dropped: the ISO 8859-1 page, which needs no map, is always taken.
            (void)SetCodePage(255);
        } else if (const CodePageGlyphMap* m = Fonts::MapForEscPosPage(p[0])) {
            (void)SetCodePage(m->libraryPage);  // result dropped: a page with a map is taken
        }
        break;
    case Command::kUnderline: SetUnderline(p[0] & 1); break;
    case Command::kAbsoluteVertical: SetAbsoluteVerticalPosition(Word(p)); break;
    case Command::kPanelButtons:
        if (p[0] & 1) DisablePanelButtons();
        else EnablePanelButtons();
        break;
    case Command::kReverse: SetReverse(p[0] & 1); break;
    case Command::kFont: SelectFont(p[0] >= 0x30 ? p[0] - 0x30 : p[0]); break;
    case Command::kUserCharacters:
        if (p[0] & 1) SelectUserCharacters();
        else CancelUserCharacters();
        break;
    case Command::kDefineUserCharacters: BeginUserCharacters(p[1], p[2], p[0]); break;
    case Command::kMacro: BeginMacro(); break;
    case Command::kExecuteMacro:
        if (recording_) {
            // GS ^ is never part of a macro: a replay would call itself.
            macro_.resize(macro_.size() >= 5 ? macro_.size() - 5 : 0);
        }
        ExecuteMacro();
        break;
    case Command::kMotionUnits: SetMotionUnits(p[0], p[1]); break;
    case Command::kHRIFont: SelectHRIFont((p[0] | 0x30) - '0'); break;
    case Command::kPrintAreaWidth: SetPrintAreaWidth(Word(p)); break;
    case Command::kQRCommand: BeginQRCommand(unsigned(Word(p))); break;
    }
}

void Engine::CollectData(uint64_t n, ByteHandler handler) {
    if (recording_ && n != 0) {
        macroDataLeft_ = n;
        handler_ = &Engine::RecordMacroByte;
        return;
    }
    handler_ = handler;
}

void Engine::RecordMacroByte(uint8_t b) {
    macro_.push_back(static_cast<char>(b));
    if (--macroDataLeft_ == 0) ResetByteHandler();
}

void Engine::SkipData(uint64_t n) {
    skipLeft_ = n;
    if (n) CollectData(n, &Engine::OnSkipData);
}

void Engine::OnSkipData(uint8_t) {
    if (skipLeft_ == 0 || --skipLeft_ == 0) ResetByteHandler();
}

// --- Bar codes ---------------------------------------------------------------

void Engine::OnBarcodeData(uint8_t b) {
    barcodeData_.push_back(static_cast<char>(b));
    if (++barcodeReceived_ < barcodeLength_) return;
    ResetByteHandler();
    std::string symbol = ParseCode128Escapes(barcodeSystem_, barcodeData_);
    PrintBarcode(barcodeSystem_, symbol.data(), static_cast<int>(symbol.size()));
}

std::string Engine::ParseCode128Escapes(int system, const std::string& text) {
    if (system != 8) return text;
    std::string out;
    int set = 0;  // unknown; else 103, 104, 105 for sets A, B, C
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '{' || i + 1 == text.size()) {
            out.push_back(c);
            continue;
        }
        char e = text[++i];
        switch (e) {
        case '1': out.push_back(char(102)); break;
        case '2': out.push_back(char(97)); break;
        case '3': out.push_back(char(96)); break;
        case '4':
            if (set == 103) out.push_back(char(101));
            else if (set == 104) out.push_back(char(100));
            break;
        case 'A':
        case 'B':
        case 'C': {
            int v = e + 38;
            if (i == 1) out.push_back(char(v));
            else if (v != set) out.push_back(char(204 - v));
            set = v;
            break;
        }
        case 'S':
            out.push_back(char(98));
            set = set == 103 ? 104 : 103;
            break;
        case '{': out.push_back('{'); break;
        default: break;
        }
    }
    return out;
}

// --- QR commands --------------------------------------------------------------

void Engine::BeginQRCommand(unsigned length) {
    // The block is the command's whatever its length: a refused one is
    // skipped, never read as text and commands.
    if (length < 3 || length > 8192) {
        Drop(Misc::Descarte::ComandoQRRecusado);
        SkipData(length);
        return;
    }
    qrBlock_.clear();
    qrLength_ = length;
    CollectData(length, &Engine::OnQRCommand);
}

void Engine::OnQRCommand(uint8_t b) {
    qrBlock_.push_back(static_cast<char>(b));
    if (qrBlock_.size() < qrLength_) return;
    ResetByteHandler();
    uint8_t fn = static_cast<uint8_t>(qrBlock_[1]);
    int n = static_cast<uint8_t>(qrBlock_[2]);
    switch (fn) {
    case 'A': SetQRModel(n - '1'); break;
    case 'C': SetQRModuleSize(static_cast<unsigned>(n)); break;
    case 'E': SetQRErrorLevel(static_cast<unsigned>(n - '0')); break;
    case 'P': StoreQRData(qrBlock_.substr(3)); break;
    case 'Q': PrintStoredQRCode(); break;
    default: break;
    }
}

// --- User-defined characters ----------------------------------------------

void Engine::BeginUserCharacters(int c1, int c2, int y) {
    EndMacro();
    const EngineFont& font = Fonts::Slot(style & TextStyle::kFontMask);
    if (c1 < 32 || c1 > 126 || c2 < 32 || c2 > 126 || c2 < c1 || y != 3) return;
    if (font.width < 8 || font.width > 16) return;
    userCode_ = c1;
    userLastCode_ = c2;
    userBytesPerChar_ = font.width * 3;
    userReceived_ = 0;
    std::memset(userBuffer_, 0, sizeof userBuffer_);
    handler_ = &Engine::OnUserCharacterData;
}

void Engine::OnUserCharacterData(uint8_t b) {
    userBuffer_[userReceived_++] = b;
    if (userReceived_ < userBytesPerChar_) return;
    const EngineFont& font = Fonts::Slot(style & TextStyle::kFontMask);
    DefineUserCharacter(userCode_, font.width, 3, userBuffer_);
    userReceived_ = 0;
    std::memset(userBuffer_, 0, sizeof userBuffer_);
    if (++userCode_ > userLastCode_) ResetByteHandler();
}

// --- Stored images -------------------------------------------------------------

void Engine::DefineNVImageFromStream(int n, uint64_t width, uint64_t height) {
    EndMacro();
    width = (width + 7) / 8 * 8;
    height = (height + 7) / 8 * 8;
    uint64_t bytes = width * height / 8;
    // An image wider than the band or larger than any receipt could hold
    // is refused, and its data is dropped.
    if (width > band_.Width() || height > band_.Rows() || bytes > kMaxNVImageBytes) {
        Drop(Misc::Descarte::ImagemGuardadaRecusada);
        SkipData(bytes);
        return;
    }
    NVImage& img = nvImages_[n];
    img.width = static_cast<uint32_t>(width);
    img.height = static_cast<uint32_t>(height);
    img.byteCount = static_cast<uint32_t>(bytes);
    img.received = 0;
    img.data.assign(bytes, 0);
    if (bytes == 0) return;
    nvFilling_ = &img;
    handler_ = &Engine::OnNVImageData;
}

void Engine::OnNVImageData(uint8_t b) {
    NVImage& img = *nvFilling_;
    uint32_t k = img.received;
    uint32_t column = uint32_t(8ull * k / img.height);
    uint32_t row = uint32_t(8ull * k % img.height);
    uint32_t rowBytes = img.width / 8;
    for (int bit = 0; bit < 8; ++bit)
        if (b & (0x80 >> bit))
            img.data[size_t(row + bit) * rowBytes + column / 8] |= uint8_t(0x80 >> (column % 8));
    if (++img.received >= img.byteCount) {
        nvFilling_ = nullptr;
        ResetByteHandler();
    }
}

// --- Macros ---------------------------------------------------------------

void Engine::BeginMacro() {
    if (recording_) {
        EndMacro();
        return;
    }
    recording_ = true;
    macro_.clear();
    ResetByteHandler();
}

void Engine::EndMacro() {
    if (!recording_) return;
    recording_ = false;
    if (macro_.size() >= 2 && uint8_t(macro_[macro_.size() - 2]) == GS && macro_.back() == ':')
        macro_.resize(macro_.size() - 2);
    ResetByteHandler();
}

void Engine::ExecuteMacro() {
    EndMacro();
    if (replaying_) return;  // a replay never starts another
    std::string text = macro_;  // the replay may record a new macro
    replaying_ = true;
    Interpret(reinterpret_cast<const uint8_t*>(text.data()), static_cast<unsigned>(text.size()));
    replaying_ = false;
}

}  // namespace Palvo::Printer
