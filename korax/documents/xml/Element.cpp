/*
 * Implements elements and processing instructions through the shared TElement template. Attribute
 * chains are detached or attached whole, and appended nodes are sorted into attributes or
 * children. An element's text is unwrapped from CDATA when set. Writing gives the open tag with
 * its attributes, the text as CDATA or as encoded text, and the close tag, or a self-closing tag
 * when the element has no text and no children. Clone moves this element's links and attributes
 * into the copy rather than duplicating them.
 */
#include "korax/documents/xml/Element.hpp"

#include "korax/documents/xml/Attribute.hpp"
#include "korax/documents/xml/Entities.hpp"
#include "korax/documents/xml/ProcessingInstruction.hpp"

namespace XML {

namespace {

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

}  // namespace

template <int K, class T>
std::unique_ptr<_Node> TElement<K, T>::TakeAttributes() {
    // The whole chain is handed over, and each attribute's parent is reset to the null node,
    // leaving the element with no attributes.
    _Node* head = firstAttribute_;
    if (head->IsNull()) return nullptr;
    firstAttribute_ = &NullNode;
    for (_Node* a = head; !a->IsNull(); a = a->next_) a->parent_ = &NullNode;
    return std::unique_ptr<_Node>(head);
}

template <int K, class T>
void TElement<K, T>::AppendAttributes(std::unique_ptr<_Node> chain) {
    // A null or empty chain is ignored.
    if (!chain || chain->IsNull()) return;
    if (firstAttribute_->IsNull()) {
        _Node* first = chain.release();
        // A head still tied to another parent or standing after a sibling is detached by Unlink
        // before it becomes this element's first attribute.
        if (!first->parent_->IsNull() || !first->previous_->IsNull()) first->Unlink();
        firstAttribute_ = first;
        for (_Node* a = first; !a->IsNull(); a = a->next_) a->parent_ = this;
    } else {
        // An existing chain receives the new one after its last attribute.
        firstAttribute_->AppendToChain(std::move(chain));
    }
}

template <int K, class T>
void TElement<K, T>::Append(std::unique_ptr<_Node> node) {
    // A document stands for its first child; the rest of it is dropped.
    while (node && node->Type() == _Node::DocumentKind) node = node->TakeFirstChild();
    if (!node || node->IsNull()) return;
    // Attributes join the attribute chain; every other kind joins the children.
    if (node->Type() == _Node::AttributeKind)
        AppendAttributes(std::move(node));
    else
        this->AppendChildren(std::move(node));
}

// The member templates are defined in this file, so both classes are instantiated here for other
// files to link against.
template class TElement<_Node::ElementKind, Element>;
template class TElement<_Node::ProcessingInstructionKind, ProcessingInstruction>;

Element::Element(std::string name, std::string text, std::unique_ptr<_Node> node)
    : name(std::move(name)) {
    SetText(std::move(text));
    Append(std::move(node));
}

Element::Element(std::string name, int value, std::unique_ptr<_Node> node)
    : Element(std::move(name), std::to_string(value), std::move(node)) {}

void Element::SetText(std::string value) {
    // Bytes up to the blank (control bytes and spaces) at either end are skipped, but only for
    // recognising CDATA. Example: "  <![CDATA[a<b]]> " gives text "a<b" with cdata set, while
    // "<![CDATA[]]>" gives empty text.
    std::size_t begin = 0, end = value.size();
    while (begin < end && static_cast<unsigned char>(value[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(value[end - 1]) <= ' ') --end;
    const std::string_view trimmed(value.data() + begin, end - begin);
    if (trimmed.size() >= kCdataOpen.size() + kCdataClose.size() &&
        trimmed.starts_with(kCdataOpen) && trimmed.ends_with(kCdataClose)) {
        text = std::string(trimmed.substr(kCdataOpen.size(),
                                          trimmed.size() - kCdataOpen.size() - kCdataClose.size()));
        cdata = true;
    } else {
        // Text that is not a CDATA section is kept whole, without trimming.
        text = std::move(value);
        cdata = false;
    }
}

std::unique_ptr<_Node> Element::Clone() {
    if (auto owned = TakeOutOfContainer()) return owned;
    auto copy = std::make_unique<Element>();
    copy->name = name;
    copy->text = text;
    copy->cdata = cdata;
    MoveLinksTo(*copy);
    copy->AppendAttributes(TakeAttributes());
    return copy;
}

// Attributes do not count: an element with attributes but no text and no children is still empty.
bool Element::IsEmpty() const { return text.empty() && FirstChild()->IsNull(); }

std::string Element::OpenTag(TextConverter converter) const {
    std::string out = "<" + converter(name);
    const bool empty = IsEmpty();
    if (const _Node* first = FirstAttribute(); !first->IsNull()) {
        out += ' ';
        out += first->ToString(converter);
        // A self-closing tag with attributes gets a blank before "/>", as in <a x="1" />.
        if (empty) out += ' ';
    }
    out += empty ? "/>" : ">";
    return out;
}

std::string Element::CloseTag(TextConverter converter) const {
    return IsEmpty() ? std::string() : "</" + converter(name) + ">";
}

std::string Element::ToString(TextConverter converter) const {
    std::string out = OpenTag(converter);
    // A CDATA section cannot hold its own end marker: such a body is
    // written as encoded text, so it can never close the section early. Its
    // text is the model's like any other and goes through the converter. An
    // empty section leaves the element empty: its tag closed itself above,
    // and a section after it would stand outside any element.
    if (cdata && !text.empty() && text.find(kCdataClose) == std::string::npos) {
        out += kCdataOpen;
        out += converter(text);
        out += kCdataClose;
    } else {
        // A CDATA body holding "]]>", for example "a]]>b", is written here as encoded text.
        out += EncodeEntities(converter(text), false);
    }
    // The close tag is empty when the open tag already closed itself.
    out += CloseTag(converter);
    return out;
}

}  // namespace XML
