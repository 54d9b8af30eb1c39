// The paper a RecordingDriver would have printed, rebuilt from its top-level
// calls: texts at their column, line feeds, absolute positions and the left
// margin, in characters of a fixed width. Enough to compare the layout of
// a printout line by line.
#pragma once

#include <string>
#include <vector>

#include "tests/support/recording_driver/RecordingDriver.hpp"

namespace test_support {

struct Papel {
    std::vector<std::string> linhas{std::string()};
    int coluna = 0;
    int margem = 0;
    bool linhaVazia = true;

    void Escrever(const std::string& texto) {
        std::string& linha = linhas.back();
        if (linha.size() < static_cast<std::size_t>(coluna)) linha.resize(static_cast<std::size_t>(coluna), ' ');
        for (char c : texto) {
            if (c == '\n') {
                NovaLinha();
                continue;
            }
            std::string& l = linhas.back();
            if (l.size() <= static_cast<std::size_t>(coluna)) l.resize(static_cast<std::size_t>(coluna) + 1, ' ');
            l[static_cast<std::size_t>(coluna)] = c;
            ++coluna;
            linhaVazia = false;
        }
    }
    void NovaLinha() {
        linhas.emplace_back();
        coluna = margem;
        linhaVazia = true;
    }

    // Every line, trailing blanks removed; the last line only when it holds text.
    std::vector<std::string> Linhas() const {
        std::vector<std::string> saida;
        for (std::string l : linhas) {
            while (!l.empty() && l.back() == ' ') l.pop_back();
            saida.push_back(l);
        }
        if (!saida.empty() && saida.back().empty()) saida.pop_back();
        return saida;
    }
};

// largura: dots per character for positions and margins.
inline Papel Imprimido(const RecordingDriver& driver, int largura) {
    Papel papel;
    for (const RecordingDriver::Call& call : driver.Calls()) {
        if (call.depth != 0) continue;
        if (call.name == "PrintTextStream" || call.name == "PrintFormatted") {
            papel.Escrever(call.bytes);
        } else if (call.name == "FeedLines") {
            for (long long i = 0; i < call.args[0]; ++i) papel.NovaLinha();
        } else if (call.name == "SetAbsolutePosition") {
            papel.coluna = static_cast<int>(call.args[0]) / largura;
        } else if (call.name == "SetLeftMargin") {
            papel.margem = static_cast<int>(call.args[0]) / largura;
            if (papel.linhaVazia) papel.coluna = papel.margem;
        }
    }
    return papel;
}

// The non-empty texts sent, in order, each PrintTextStream or PrintFormatted one entry.
inline std::vector<std::string> Textos(const RecordingDriver& driver) {
    std::vector<std::string> textos;
    for (const RecordingDriver::Call& call : driver.Calls())
        if (call.depth == 0 && !call.bytes.empty() &&
            (call.name == "PrintTextStream" || call.name == "PrintFormatted"))
            textos.push_back(call.bytes);
    return textos;
}

}  // namespace test_support
