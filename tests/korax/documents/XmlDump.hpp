// The line form of a parsed tree that the XML tests compare: one line per
// element ("E name"), attribute ("@ name=value"), text ("T text", for an
// element without children; "K text" when it is a CDATA section), comment
// ("C text") and processing instruction ("P name"), two blanks per level.
// tests/fixtures/documents/dump_minidom.py prints the same form from
// python3's xml.dom.minidom (without processing instructions and without
// the CDATA mark).
#pragma once

#include <cstdio>
#include <string>

#include "korax/documents/xml/Xml.hpp"

namespace xml_test {

inline std::string Escape(const std::string& data) {
    std::string out;
    for (const char ch : data) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x5C || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

struct DumpOptions {
    bool processingInstructions = true;
    bool cdataMark = true;
    // Comments without their blanks at the ends: the writer puts one blank
    // on each side of a comment's text, and the reader keeps them.
    bool trimComments = false;
};

inline void Line(std::string& out, int depth, const char* kind, const std::string& payload) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += kind;
    out += ' ';
    out += Escape(payload);
    out += '\n';
}

inline void DumpChildren(std::string& out, const XML::_Node& node, int depth, DumpOptions options) {
    for (const XML::_Node* c = node.FirstChild(); !c->IsNull(); c = c->Next()) {
        switch (c->Type()) {
            case XML::_Node::ElementKind: {
                const auto& e = static_cast<const XML::Element&>(*c);
                Line(out, depth, "E", e.name);
                for (const XML::_Node* a = e.FirstAttribute(); !a->IsNull(); a = a->Next())
                    Line(out, depth + 1, "@", a->Name() + "=" + a->Value());
                if (!e.text.empty())
                    Line(out, depth + 1, e.cdata && options.cdataMark ? "K" : "T", e.text);
                DumpChildren(out, e, depth + 1, options);
                break;
            }
            case XML::_Node::CommentKind:
                if (options.trimComments) {
                    const std::string& t = static_cast<const XML::Comment&>(*c).Text();
                    const auto b = t.find_first_not_of(' ');
                    Line(out, depth, "C", b == std::string::npos ? "" : t.substr(b, t.find_last_not_of(' ') - b + 1));
                } else {
                    Line(out, depth, "C", static_cast<const XML::Comment&>(*c).Text());
                }
                break;
            case XML::_Node::ProcessingInstructionKind:
                if (options.processingInstructions) {
                    Line(out, depth, "P", c->Name());
                    for (const XML::_Node* a = c->FirstAttribute(); !a->IsNull(); a = a->Next())
                        Line(out, depth + 1, "@", a->Name() + "=" + a->Value());
                }
                break;
            default:
                Line(out, depth, "?", std::to_string(c->Type()));
        }
    }
}

inline std::string Dump(const XML::_Node& node, DumpOptions options = {}) {
    std::string out;
    DumpChildren(out, node, 0, options);
    return out;
}

inline std::string Parsed(std::string_view text, XML::TextConverter converter = XML::NoConversion) {
    XML::Document doc;
    (void)doc.LoadText(text, converter);  // result dropped: the dump shows how far it was read
    return Dump(doc);
}

}  // namespace xml_test
