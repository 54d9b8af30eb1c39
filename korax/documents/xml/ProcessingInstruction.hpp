// Processing instructions, the kind 7 nodes, such as the XML declaration;
// their pseudo-attributes (version, encoding) are an attribute list.
#pragma once

#include <memory>
#include <string>

#include "korax/documents/xml/Node.hpp"

namespace XML {

class ProcessingInstruction
    : public TElement<_Node::ProcessingInstructionKind, ProcessingInstruction> {
public:
    std::string name;

    ProcessingInstruction() = default;
    explicit ProcessingInstruction(std::string name, std::unique_ptr<_Node> attributes = nullptr);

    [[nodiscard]] const std::string& Name() const override { return name; }
    [[nodiscard]] const std::string& Value() const override { return name; }
    [[nodiscard]] std::unique_ptr<_Node> Clone() override;
    [[nodiscard]] std::string ToString(TextConverter converter) const override;
    // Only attributes are taken.
    void Append(std::unique_ptr<_Node> node) override;
};

}  // namespace XML
