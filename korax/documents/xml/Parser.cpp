// The parser: one pass over [cursor, end) that appends what it reads to the
// parent and stops quietly at anything it does not understand, keeping the
// tree read so far. It is not a validating parser: elements with attributes
// and text, self-closing elements, comments, CDATA sections and processing
// instructions. Text between child elements is not kept.
//
// Every search is bounded: tags by their '>', the rest by end.
#include <algorithm>
#include <string_view>
#include <cstring>

#include "korax/base/Texto.hpp"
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
constexpr std::string_view kCommentOpen = "!--";
constexpr std::string_view kCommentClose = "-->";

const char* FindChar(const char* from, const char* end, char c) {
    if (from >= end) return nullptr;
    return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(end - from)));
}

const char* FindText(const char* from, const char* end, std::string_view what) {
    if (from >= end) return nullptr;
    const char* found = std::search(from, end, what.begin(), what.end());
    return found == end ? nullptr : found;
}

bool StartsWith(const char* at, const char* end, std::string_view what) {
    return static_cast<std::size_t>(end - at) >= what.size() &&
           std::memcmp(at, what.data(), what.size()) == 0;
}

// The attributes of the tag (from its first blank to its '>'): a value is
// the text between the next two double quotes, the name the text between
// the blank and the character before the opening quote, trimmed; an empty
// name, or no further quote pair or blank, ends the list.
std::unique_ptr<_Node> ReadAttributes(const char* blank, const char* gt, TextConverter converter) {
    std::unique_ptr<_Node> head;
    while (blank) {
        const char* open = FindChar(blank + 1, gt, '"');
        if (!open) break;
        const char* close = FindChar(open + 1, gt, '"');
        if (!close) break;
        const char* nameEnd = open - 1;
        const std::string_view name =
            nameEnd > blank + 1
                ? Misc::Aparar(std::string_view(blank + 1, static_cast<std::size_t>(nameEnd - blank - 1)))
                : std::string_view();
        if (name.empty()) break;
        auto attribute = std::make_unique<Attribute>(
            std::string(name), converter(std::string(open + 1, close)));
        if (head)
            head->Append(std::move(attribute));
        else
            head = std::move(attribute);
        blank = FindChar(close + 1, gt, ' ');
    }
    return head;
}

// The end tag "</name>" at at.
bool IsEndTag(const char* at, const char* end, std::string_view name) {
    return StartsWith(at, end, "</") && StartsWith(at + 2, end, name) &&
           at + 2 + name.size() < end && at[2 + name.size()] == '>';
}

void ParseLevel(_Node& parent, const char*& cursor, const char* end, TextConverter converter,
                int depth) {
    if (parent.IsNull() || depth > _Node::MaxParseDepth) return;
    for (;;) {
        const char* lt = FindChar(cursor, end, '<');
        if (!lt) return;
        if (lt + 1 < end && lt[1] == '/') {
            cursor = lt;  // the parent's end tag: the caller checks it
            return;
        }
        const char* gt = FindChar(lt + 1, end, '>');
        if (!gt) return;

        const char* tag = lt + 1;
        const char* blank = FindChar(tag, gt, ' ');
        const std::string_view tagName(tag, static_cast<std::size_t>((blank ? blank : gt) - tag));
        const std::string_view whole(tag, static_cast<std::size_t>(gt - tag));
        std::unique_ptr<_Node> attributes = ReadAttributes(blank, gt, converter);

        if (gt > tag && gt[-1] == '/') {
            std::string_view name = tagName;
            if (!name.empty() && name.back() == '/') name.remove_suffix(1);
            if (name.empty()) return;
            parent.Append(std::make_unique<Element>(std::string(name), std::string(),
                                                    std::move(attributes)));
            cursor = gt + 1;
            continue;
        }
        if (tagName.empty()) return;
        if (whole.front() == '?' && gt[-1] == '?') {
            std::string_view name = tagName.substr(1);
            if (!attributes && !name.empty() && name.back() == '?') name.remove_suffix(1);
            parent.Append(
                std::make_unique<ProcessingInstruction>(std::string(name), std::move(attributes)));
            cursor = gt + 1;
            continue;
        }
        if (whole.starts_with(kCommentOpen)) {
            const char* text = tag + kCommentOpen.size();
            const char* close = FindText(text, end, kCommentClose);
            if (!close) return;
            parent.Append(std::make_unique<Comment>(converter(std::string(text, close))));
            cursor = close + kCommentClose.size();
            continue;
        }

        // An element with content: text up to its end tag, or children.
        const char* next = FindChar(gt + 1, end, '<');
        bool cdata = false;
        if (next && StartsWith(next, end, kCdataOpen)) {
            const char* close = FindText(next + kCdataOpen.size(), end, kCdataClose);
            if (!close) return;
            cdata = true;
            next = FindChar(close + kCdataClose.size(), end, '<');
        }
        if (!next) return;
        const std::string name(tagName);
        if (IsEndTag(next, end, name)) {
            std::string raw(gt + 1, next);
            std::string text = cdata ? std::move(raw) : DecodeEntities(converter(raw));
            parent.Append(std::make_unique<Element>(name, std::move(text), std::move(attributes)));
            cursor = next + 2 + name.size() + 1;
            continue;
        }
        // The element joins the tree before its children are read, so what
        // was read of it is kept when its content turns out malformed.
        auto element = std::make_unique<Element>(name, std::string(), std::move(attributes));
        Element& added = *element;
        parent.Append(std::move(element));
        cursor = gt + 1;
        ParseLevel(added, cursor, end, converter, depth + 1);
        const char* endTag = FindChar(cursor, end, '<');
        if (!endTag || !IsEndTag(endTag, end, name)) return;
        cursor = endTag + 2 + name.size() + 1;
    }
}

}  // namespace

void _Node::Parse(_Node& parent, const char*& cursor, const char* end, TextConverter converter) {
    if (!cursor || !end || cursor > end) return;
    ParseLevel(parent, cursor, end, converter, 0);
}

void _Node::Parse(_Node& parent, std::string_view text, TextConverter converter) {
    const char* cursor = text.data();
    Parse(parent, cursor, text.data() + text.size(), converter);
}

}  // namespace XML
