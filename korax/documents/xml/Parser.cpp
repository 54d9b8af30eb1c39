// The parser: one pass over [cursor, end) that appends what it reads to the
// parent. It is not a validating parser: elements with attributes and text,
// self-closing elements, comments, CDATA sections and processing
// instructions, read as XML defines their syntax; a document type
// declaration is skipped, never expanded (no entity of a DTD is defined or
// fetched). Text between child elements is not kept.
//
// Anything it does not understand stops the parse, keeping the tree read so
// far, and makes Parse answer false: so does a text that ends inside an
// element, so that a cut document is told from a whole one.
//
// Character data is read as XML reads it: line ends become line feeds, the
// text goes through the converter and then its references are decoded; in an
// attribute value every literal blank is a space as well. The text of an
// element without element children is all of its character data and CDATA
// sections in order, whatever comments or instructions lie between them.
//
// Every search is bounded by end.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "korax/documents/xml/Attribute.hpp"
#include "korax/documents/xml/Comment.hpp"
#include "korax/documents/xml/Element.hpp"
#include "korax/documents/xml/Entities.hpp"
#include "korax/documents/xml/Node.hpp"
#include "korax/documents/xml/ProcessingInstruction.hpp"

namespace XML {

namespace {

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kDoctypeOpen = "<!DOCTYPE";
constexpr std::string_view kInstructionClose = "?>";

[[nodiscard]] bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a name ends: a blank or a delimiter of the markup around names.
[[nodiscard]] bool EndsName(char c) {
    return IsBlank(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'' || c == '?';
}

[[nodiscard]] const char* FindChar(const char* from, const char* end, char c) {
    if (from >= end) return nullptr;
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

[[nodiscard]] const char* FindText(const char* from, const char* end, std::string_view what) {
    if (from >= end) return nullptr;
    const char* found = std::search(from, end, what.begin(), what.end());
    return found == end ? nullptr : found;
}

[[nodiscard]] bool StartsWith(const char* at, const char* end, std::string_view what) {
    return static_cast<std::size_t>(end - at) >= what.size() &&
           std::memcmp(at, what.data(), what.size()) == 0;
}

[[nodiscard]] const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}

[[nodiscard]] const char* NameEnd(const char* p, const char* end) {
    while (p < end && !EndsName(*p)) ++p;
    return p;
}

// CR LF and a lone CR become one line feed; in an attribute value every
// literal blank then becomes a space.
[[nodiscard]] std::string Normalised(const char* from, const char* to, bool attribute) {
    std::string out;
    out.reserve(static_cast<std::size_t>(to - from));
    for (const char* p = from; p < to; ++p) {
        char c = *p;
        if (c == '\r') {
            if (p + 1 < to && p[1] == '\n') ++p;
            c = '\n';
        }
        if (attribute && IsBlank(c)) c = ' ';
        out += c;
    }
    return out;
}

class Parser {
public:
    Parser(const char*& cursor, const char* end, TextConverter converter)
        : cursor_(cursor), end_(end), converter_(converter) {}

    // The nodes up to end into parent, the document level.
    [[nodiscard]] bool Top(_Node& parent) { return Content(parent, nullptr, 0); }

private:
    // Reads the content of owner (an element whose start tag was read) or,
    // without owner, the top level, into parent: up to owner's end tag, or
    // up to end at the top. False at a stop.
    [[nodiscard]] bool Content(_Node& parent, Element* owner, int depth) {
        std::string text;
        bool cdata = false;
        bool elementChild = false;
        for (;;) {
            const char* lt = FindChar(cursor_, end_, '<');
            if (owner && !elementChild) AppendText(text, cursor_, lt ? lt : end_);
            if (!lt) {
                cursor_ = end_;
                return owner == nullptr;  // an element the text ends inside is cut
            }
            cursor_ = lt;
            if (StartsWith(lt, end_, "</")) {
                if (!owner || !EndTag(owner->name)) return false;
                if (!elementChild) {
                    owner->text = std::move(text);
                    owner->cdata = cdata;
                }
                return true;
            }
            if (StartsWith(lt, end_, kCommentOpen)) {
                if (!CommentNode(parent)) return false;
            } else if (StartsWith(lt, end_, kCdataOpen)) {
                if (!owner) return false;
                const char* body = lt + kCdataOpen.size();
                const char* close = FindText(body, end_, kCdataClose);
                if (!close) return false;
                if (!elementChild) {
                    text += converter_(Normalised(body, close, false));
                    cdata = true;
                }
                cursor_ = close + kCdataClose.size();
            } else if (StartsWith(lt, end_, kDoctypeOpen)) {
                if (owner || !SkipDoctype()) return false;
            } else if (StartsWith(lt, end_, "<?")) {
                if (!Instruction(parent)) return false;
            } else if (StartsWith(lt, end_, "<!")) {
                return false;
            } else {
                if (!ElementNode(parent, depth)) return false;
                if (owner && !elementChild) {
                    elementChild = true;
                    text.clear();
                    text.shrink_to_fit();
                    cdata = false;
                }
            }
        }
    }

    void AppendText(std::string& text, const char* from, const char* to) {
        if (from >= to) return;
        text += DecodeEntities(converter_(Normalised(from, to, false)));
    }

    // "</name", blanks, ">" at the cursor; the cursor moves past it.
    [[nodiscard]] bool EndTag(const std::string& name) {
        const char* p = cursor_ + 2;
        if (!StartsWith(p, end_, name)) return false;
        p = SkipBlanks(p + name.size(), end_);
        if (p >= end_ || *p != '>') return false;
        cursor_ = p + 1;
        return true;
    }

    [[nodiscard]] bool CommentNode(_Node& parent) {
        const char* body = cursor_ + kCommentOpen.size();
        const char* close = FindText(body, end_, kCommentClose);
        if (!close) return false;
        parent.Append(std::make_unique<Comment>(converter_(Normalised(body, close, false))));
        cursor_ = close + kCommentClose.size();
        return true;
    }

    // Quoted strings, the internal subset in brackets and the comments in
    // it are passed over; the declaration ends at the first '>' outside them.
    [[nodiscard]] bool SkipDoctype() {
        bool subset = false;
        for (const char* p = cursor_ + kDoctypeOpen.size(); p < end_; ++p) {
            if (*p == '"' || *p == '\'') {
                p = FindChar(p + 1, end_, *p);
                if (!p) return false;
            } else if (subset && StartsWith(p, end_, kCommentOpen)) {
                p = FindText(p + kCommentOpen.size(), end_, kCommentClose);
                if (!p) return false;
                p += kCommentClose.size() - 1;
            } else if (*p == '[') {
                subset = true;
            } else if (*p == ']') {
                subset = false;
            } else if (*p == '>' && !subset) {
                cursor_ = p + 1;
                return true;
            }
        }
        return false;
    }

    // One attribute, name = "value" or 'value', from p (at its name) within
    // [p, limit); p moves past its closing quote. False when it is not one.
    [[nodiscard]] bool ReadAttribute(const char*& p, const char* limit, std::unique_ptr<_Node>& head) {
        const char* nameEnd = NameEnd(p, limit);
        if (nameEnd == p) return false;
        const std::string_view name(p, static_cast<std::size_t>(nameEnd - p));
        const char* q = SkipBlanks(nameEnd, limit);
        if (q >= limit || *q != '=') return false;
        q = SkipBlanks(q + 1, limit);
        if (q >= limit || (*q != '"' && *q != '\'')) return false;
        const char* close = FindChar(q + 1, limit, *q);
        if (!close) return false;
        auto attribute = std::make_unique<Attribute>(
            std::string(name), DecodeEntities(converter_(Normalised(q + 1, close, true))));
        if (head)
            head->Append(std::move(attribute));
        else
            head = std::move(attribute);
        p = close + 1;
        return true;
    }

    // A start tag at the cursor: the element joins parent before its
    // content is read, so what was read of it is kept when its content turns
    // out malformed.
    [[nodiscard]] bool ElementNode(_Node& parent, int depth) {
        const char* p = cursor_ + 1;
        const char* nameEnd = NameEnd(p, end_);
        if (nameEnd == p) return false;
        std::string name(p, nameEnd);
        std::unique_ptr<_Node> attributes;
        p = nameEnd;
        for (;;) {
            const char* next = SkipBlanks(p, end_);
            if (next >= end_) return false;
            if (*next == '>' || *next == '/') {
                p = next;
                break;
            }
            // Attributes are set off by blanks from the name.
            if (next == nameEnd) return false;
            p = next;
            if (!ReadAttribute(p, end_, attributes)) return false;
        }
        if (*p == '/') {
            if (p + 1 >= end_ || p[1] != '>') return false;
            parent.Append(std::make_unique<Element>(std::move(name), std::string(), std::move(attributes)));
            cursor_ = p + 2;
            return true;
        }
        if (depth >= _Node::MaxParseDepth) return false;
        auto element = std::make_unique<Element>(std::move(name), std::string(), std::move(attributes));
        Element& added = *element;
        parent.Append(std::move(element));
        cursor_ = p + 1;
        return Content(added, &added, depth + 1);
    }

    // "<?target data?>": data that reads as attributes (a declaration's
    // version and encoding) gives them; any other data is passed over.
    [[nodiscard]] bool Instruction(_Node& parent) {
        const char* p = cursor_ + 2;
        const char* close = FindText(p, end_, kInstructionClose);
        if (!close) return false;
        const char* nameEnd = NameEnd(p, close);
        if (nameEnd == p) return false;
        std::unique_ptr<_Node> attributes;
        for (const char* a = SkipBlanks(nameEnd, close); a < close; a = SkipBlanks(a, close)) {
            if (!ReadAttribute(a, close, attributes)) {
                attributes.reset();
                break;
            }
        }
        parent.Append(std::make_unique<ProcessingInstruction>(std::string(p, nameEnd), std::move(attributes)));
        cursor_ = close + kInstructionClose.size();
        return true;
    }

    const char*& cursor_;
    const char* const end_;
    const TextConverter converter_;
};

}  // namespace

bool _Node::Parse(_Node& parent, const char*& cursor, const char* end, TextConverter converter) {
    if (!cursor || !end || cursor > end || parent.IsNull()) return false;
    return Parser(cursor, end, converter).Top(parent);
}

bool _Node::Parse(_Node& parent, std::string_view text, TextConverter converter) {
    const char* cursor = text.data();
    return Parse(parent, cursor, text.data() + text.size(), converter);
}

}  // namespace XML
