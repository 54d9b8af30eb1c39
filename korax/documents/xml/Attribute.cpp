/*
 * Implements attribute nodes: building them from text or an int, cloning them, writing a whole
 * chain of them, and appending only attributes to that chain.
 */
#include "korax/documents/xml/Attribute.hpp"

#include "korax/documents/xml/Entities.hpp"

namespace XML {

Attribute::Attribute(std::string name, std::string value)
    : name(std::move(name)), value(std::move(value)) {}

Attribute::Attribute(std::string name, int value)
    : Attribute(std::move(name), std::to_string(value)) {}

// A node that TakeOutOfContainer hands back is returned as the clone itself; otherwise a new
// attribute with the same name and value takes over this node's links.
std::unique_ptr<_Node> Attribute::Clone() {
    if (auto owned = TakeOutOfContainer()) return owned;
    auto copy = std::make_unique<Attribute>(name, value);
    MoveLinksTo(*copy);
    return copy;
}

std::string Attribute::ToString(TextConverter converter) const {
    std::string out;
    // The walk stops at the null node or at the first sibling that is not an attribute.
    for (const _Node* a = this; !a->IsNull() && a->Type() == AttributeKind; a = a->Next()) {
        if (a != this) out += ' ';
        out += converter(a->Name());
        out += "=\"";
        // Only the converted value is entity-encoded; the name is written as converted.
        out += EncodeEntities(converter(a->Value()), true);
        out += '"';
    }
    return out;
}

void Attribute::Append(std::unique_ptr<_Node> node) {
    // A null node or a node of any other kind is dropped, and the unique_ptr destroys it.
    if (node && node->Type() == AttributeKind) AppendToChain(std::move(node));
}

}  // namespace XML
