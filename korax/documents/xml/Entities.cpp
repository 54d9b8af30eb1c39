#include "korax/documents/xml/Entities.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "korax/base/CodificacaoTexto.hpp"

namespace XML {

namespace {

struct NamedEntity {
    std::string_view text;
    char character;
};

// Tried in this order, each compared over its own length.
constexpr std::array<NamedEntity, 5> kNamed{{
    {"&apos;", '\''},
    {"&quot;", '"'},
    {"&lt;", '<'},
    {"&gt;", '>'},
    {"&amp;", '&'},
}};

constexpr std::uint32_t kPastLastCharacter = 0x110000;

[[nodiscard]] int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        i = amp;
        const std::string_view rest = text.substr(i);
        if (rest.size() > 2 && rest[1] == '#') {
            const bool hex = rest[2] == 'x';
            std::size_t j = hex ? 3 : 2;
            // Held past the last character, so that a long digit run
            // cannot wrap round to a byte.
            std::uint32_t value = 0;
            const std::size_t first = j;
            for (int d; j < rest.size() && (d = DigitValue(rest[j], hex)) >= 0; ++j)
                value = std::min<std::uint32_t>(value * (hex ? 16u : 10u) + static_cast<std::uint32_t>(d),
                                                kPastLastCharacter);
            if (j > first) {
                // A reference names a Unicode character: it becomes what the
                // UTF-8 converter writes for it, a combining mark composed
                // with the letter before it as there.
                if (!Misc::ComporComMarca(out, value)) out += Misc::CaractereDaPagina(value);
                if (j < rest.size()) ++j;  // the ';'
                i += j;
                continue;
            }
        }
        bool named = false;
        for (const NamedEntity& e : kNamed) {
            if (rest.starts_with(e.text)) {
                out += e.character;
                i += e.text.size();
                named = true;
                break;
            }
        }
        if (named) continue;
        const std::size_t semicolon = text.find(';', i);
        if (semicolon == std::string_view::npos) {
            // A stray '&' with nothing to end it stays as it is.
            out += '&';
            ++i;
        } else {
            i = semicolon;  // the ';' is copied with what follows
        }
    }
    return out;
}

std::string EncodeEntities(std::string_view text, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '"':
                if (inAttribute) out += "&quot;"; else out += c;
                break;
            case '>':
                if (inAttribute) out += c; else out += "&gt;";
                break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace XML
