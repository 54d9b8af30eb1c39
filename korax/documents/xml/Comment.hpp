// Comments, the kind 6 nodes.
#pragma once

#include <memory>
#include <string>

#include "korax/documents/xml/Node.hpp"

namespace XML {

class Comment : public TNode<_Node::CommentKind, Comment> {
public:
    // Held exactly as given, with no trimming; encoding happens only when the comment is written.
    std::string text;

    Comment() = default;
    explicit Comment(std::string text) : text(std::move(text)) {}

    // Text() belongs to this class alone; it is not an override of the node's accessors.
    [[nodiscard]] const std::string& Text() const { return text; }
    [[nodiscard]] std::unique_ptr<_Node> Clone() override;
    [[nodiscard]] std::string ToString(TextConverter converter) const override;
};

}  // namespace XML
