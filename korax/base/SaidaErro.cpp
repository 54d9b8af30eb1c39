/*
 * Writes one newline-ended line, with the "korax: " prefix, to standard error, retrying
 * interrupted writes and continuing partial ones until every byte is out.
 */
#include "korax/base/SaidaErro.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace Misc {

void EscreverErroPadrao(std::string_view mensagem) noexcept
{
    try {
        std::string linha = "korax: ";
        linha.append(mensagem);
        linha.push_back('\n');
        for (std::size_t feito = 0; feito < linha.size();) {
            const ssize_t n = ::write(STDERR_FILENO, linha.data() + feito, linha.size() - feito);
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as failure, so the loop never spins without progress.
            if (n <= 0)
                return;
            feito += static_cast<std::size_t>(n);
        }
    } catch (...) {
        // Without memory there is no line to write.
    }
}

}  // namespace Misc
