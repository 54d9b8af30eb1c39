/*
 * Clones comment nodes and writes them as "<!-- text -->", the text converted and entity-encoded,
 * with one blank inside each marker.
 */
#include "korax/documents/xml/Comment.hpp"

#include "korax/documents/xml/Entities.hpp"

namespace XML {

std::unique_ptr<_Node> Comment::Clone() {
    if (auto owned = TakeOutOfContainer()) return owned;
    auto copy = std::make_unique<Comment>(text);
    MoveLinksTo(*copy);
    return copy;
}

std::string Comment::ToString(TextConverter converter) const {
    return "<!-- " + EncodeEntities(converter(text), false) + " -->";
}

}  // namespace XML
