// Elements, the kind 2 nodes: a name, a text (or CDATA section), an
// attribute list and children.
#pragma once

#include <memory>
#include <string>

#include "korax/documents/amounts/Acumulador.hpp"
#include "korax/documents/xml/Node.hpp"

namespace XML {

class Element : public TElement<_Node::ElementKind, Element> {
public:
    std::string name;
    std::string text;
    // The text was read from content that held a CDATA section, and is
    // written back as one.
    bool cdata = false;

    Element() = default;
    // The builders: the value becomes the text (an int as a stream writes
    // it, an amount as its Texto), the CDATA rule is applied, and node is
    // taken as Append takes it (a document's first child, an attribute
    // chain, or a child).
    Element(std::string name, std::string text, std::unique_ptr<_Node> node = nullptr);
    Element(std::string name, const char* text, std::unique_ptr<_Node> node = nullptr)
        : Element(std::move(name), std::string(text), std::move(node)) {}
    Element(std::string name, int value, std::unique_ptr<_Node> node = nullptr);
    template <class T, int N>
    Element(std::string name, const Palvo::DocumentoFiscal::Acumulador<T, N>& amount,
            std::unique_ptr<_Node> node = nullptr)
        : Element(std::move(name), amount.Texto(), std::move(node)) {}

    [[nodiscard]] const std::string& Name() const override { return name; }
    [[nodiscard]] const std::string& Value() const override { return text; }
    [[nodiscard]] std::unique_ptr<_Node> Clone() override;
    [[nodiscard]] std::string ToString(TextConverter converter) const override;
    [[nodiscard]] bool IsEmpty() const override;

    // "<name attributes>", or the short form "<name/>" of an empty element.
    [[nodiscard]] std::string OpenTag(TextConverter converter) const;
    // "</name>", empty for an empty element.
    [[nodiscard]] std::string CloseTag(TextConverter converter) const;

    // A text that, without the bytes up to ' ' at its ends, is at least 12
    // bytes and reads "<![CDATA[" ... "]]>" becomes what lies between the
    // markers with the CDATA flag set; any other text is kept as given.
    void SetText(std::string value);
};

}  // namespace XML
