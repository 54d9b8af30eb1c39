// The document, the kind 1 node: its children are the top-level nodes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "korax/documents/xml/Node.hpp"

namespace XML {

class Document : public TNode<_Node::DocumentKind, Document> {
public:
    Document() = default;

    [[nodiscard]] std::unique_ptr<_Node> Clone() override;
    // The document's children, in order.
    [[nodiscard]] std::string Write(int flags, TextConverter converter) const override;

    // Reads the whole file (binary) and parses it into the document in place
    // of its children. False, and the document unchanged, when the file
    // cannot be opened or read; false too when its text is malformed, which
    // is kept as far as it was read.
    [[nodiscard]] bool LoadFile(const std::string& path, TextConverter converter);
    // Parses text into the document in place of its children; true when the
    // whole text was read (see _Node::Parse).
    [[nodiscard]] bool LoadText(std::string_view text, TextConverter converter);
    // Destroys every child.
    void Clear() { DestroyChildren(); }
};

}  // namespace XML
