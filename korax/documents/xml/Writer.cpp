// The writer: a node and the siblings after it, depth first, as one text.
// An element with children is written as its opening tag, its children one
// level deeper and its closing tag (its own text is not written); any other
// node as its text form followed by its children. With WriteIndented every
// line gets two blanks per level in front and a line feed after it.
//
// The walk follows the tree's links instead of recursing, so the depth of a
// tree costs no stack.
#include "korax/documents/xml/Element.hpp"
#include "korax/documents/xml/Node.hpp"

namespace XML {

namespace {

[[nodiscard]] bool IsElementWithChildren(const _Node& node) {
    return node.Type() == _Node::ElementKind && !node.FirstChild()->IsNull();
}

void Line(std::string& out, int flags, int depth, const std::string& text) {
    const bool indented = (flags & WriteIndented) != 0;
    if (indented) out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += text;
    if (indented) out += '\n';
}

}  // namespace

std::string _Node::Write(int flags, TextConverter converter) const {
    std::string out;
    if (IsNull()) return out;
    const _Node* node = this;
    int depth = 0;
    for (;;) {
        if (IsElementWithChildren(*node))
            Line(out, flags, depth, static_cast<const Element&>(*node).OpenTag(converter));
        else
            Line(out, flags, depth, node->ToString(converter));
        if (!node->FirstChild()->IsNull()) {
            node = node->FirstChild();
            ++depth;
            continue;
        }
        // Onwards to the next sibling, closing the elements that end here.
        while (node->Next()->IsNull()) {
            if (depth == 0) return out;
            node = node->Parent();
            --depth;
            if (IsElementWithChildren(*node))
                Line(out, flags, depth, static_cast<const Element&>(*node).CloseTag(converter));
        }
        node = node->Next();
    }
}

}  // namespace XML
