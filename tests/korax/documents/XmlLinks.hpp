#pragma once
// The consistency of a tree's links, for the tests and the fuzz target of
// the XML model.

#include <vector>

#include "korax/documents/xml/Node.hpp"

namespace xml_test {

// The first kind of link below root that disagrees with the others ("child's
// parent", "previous link", "last child", "attribute link"), or "" when they
// all agree. Walked with a stack of its own: a tree may be deeper than the
// call stack allows.
inline const char* BrokenLink(const XML::_Node& root) {
    std::vector<const XML::_Node*> pending{&root};
    while (!pending.empty()) {
        const XML::_Node* node = pending.back();
        pending.pop_back();
        const XML::_Node* previous = &XML::NullNode;
        for (const XML::_Node* c = node->FirstChild(); !c->IsNull(); c = c->Next()) {
            if (c->Parent() != node) return "child's parent";
            if (c->Previous() != previous) return "previous link";
            previous = c;
            pending.push_back(c);
        }
        if (node->LastChild() != previous) return "last child";
        for (const XML::_Node* a = node->FirstAttribute(); !a->IsNull(); a = a->Next())
            if (a->Parent() != node || a->Type() != XML::_Node::AttributeKind) return "attribute link";
    }
    return "";
}

}  // namespace xml_test
