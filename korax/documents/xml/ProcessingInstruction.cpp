/*
 * Represents a processing-instruction node as a name plus an attribute list, written out as
 * "<?name attributes?>"; only attribute nodes are ever accepted into it.
 */
#include "korax/documents/xml/ProcessingInstruction.hpp"

#include "korax/documents/xml/Entities.hpp"

namespace XML {

ProcessingInstruction::ProcessingInstruction(std::string name, std::unique_ptr<_Node> attributes)
    : name(std::move(name)) {
    Append(std::move(attributes));
}

std::unique_ptr<_Node> ProcessingInstruction::Clone() {
    // When TakeOutOfContainer yields a node, that node is returned as the clone; otherwise a new
    // instruction gets this one's links and attributes.
    if (auto owned = TakeOutOfContainer()) return owned;
    auto copy = std::make_unique<ProcessingInstruction>(name);
    MoveLinksTo(*copy);
    copy->AppendAttributes(TakeAttributes());
    return copy;
}

std::string ProcessingInstruction::ToString(TextConverter converter) const {
    std::string out = "<?" + EncodeEntities(converter(name), false);
    if (const _Node* first = FirstAttribute(); !first->IsNull()) {
        // The blank after the name is written only when an attribute follows.
        out += ' ';
        out += first->ToString(converter);
    }
    out += "?>";
    return out;
}

void ProcessingInstruction::Append(std::unique_ptr<_Node> node) {
    // A null or non-attribute node is silently dropped, so the constructor's default null adds
    // nothing.
    if (node && node->Type() == AttributeKind) AppendAttributes(std::move(node));
}

}  // namespace XML
