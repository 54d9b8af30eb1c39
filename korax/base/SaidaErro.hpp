// The lines korax writes on the host's standard error on its own (a
// refusal the log cannot hold or the host must see at once): "korax: ",
// the message and a line feed, in one write, so that no other writer's
// bytes come inside a line.
#pragma once

#include <string_view>

namespace Misc {

void EscreverErroPadrao(std::string_view mensagem) noexcept;

}  // namespace Misc
