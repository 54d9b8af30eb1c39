// Attributes, the kind 3 nodes. The attributes of one element, or a loose
// list being built, are chained through their sibling links.
#pragma once

#include <memory>
#include <string>

#include "korax/documents/xml/Node.hpp"

namespace XML {

class Attribute : public TNode<_Node::AttributeKind, Attribute> {
public:
    std::string name;
    std::string value;

    Attribute() = default;
    Attribute(std::string name, std::string value);
    Attribute(std::string name, const char* value) : Attribute(std::move(name), std::string(value)) {}
    Attribute(std::string name, int value);

    [[nodiscard]] const std::string& Name() const override { return name; }
    [[nodiscard]] const std::string& Value() const override { return value; }
    [[nodiscard]] std::unique_ptr<_Node> Clone() override;
    // name="value", then a blank and each attribute chained after it.
    [[nodiscard]] std::string ToString(TextConverter converter) const override;
    // Only attributes are taken, chained after the last one of this chain.
    void Append(std::unique_ptr<_Node> node) override;
};

}  // namespace XML
