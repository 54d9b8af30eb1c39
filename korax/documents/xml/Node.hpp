// The node of the XML document model: links, navigation, appending, writing
// and the shared null node.
//
// A tree is made of nodes linked through four pointers (parent, next and
// previous sibling, first child). A link that points nowhere points at
// XML::NullNode, and every lookup that finds nothing returns it, so a reader
// can chain lookups without testing each step: a lookup on the null node
// yields the null node again. No operation returns a null pointer.
//
// Ownership: a node owns its children and, for elements and processing
// instructions, its attributes. A loose node (no parent, no previous
// sibling) owns the nodes chained after it, which is how an attribute list
// is built before it is given to an element. Nodes change owner only through
// std::unique_ptr (Append, Clone); lookups return borrowed pointers.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace XML {

// A text converter turns a text into a new one: the XML reader passes
// Utf8ParaLatin1, the writer Latin1ParaUtf8, or NoConversion.
using TextConverter = std::string (*)(const std::string&);

[[nodiscard]] std::string NoConversion(const std::string& text);

// _Node::Write flag: two blanks of indentation per depth and a line feed
// after every line.
inline constexpr int WriteIndented = 1;

class NullNodeType;

class _Node {
public:
    // The kind numbers that _Node::Type returns.
    enum Kind : int {
        NullKind = 0,
        DocumentKind = 1,
        ElementKind = 2,
        AttributeKind = 3,
        CommentKind = 6,
        ProcessingInstructionKind = 7,
    };

    _Node(const _Node&) = delete;
    _Node& operator=(const _Node&) = delete;
    virtual ~_Node();

    [[nodiscard]] virtual int Type() const;
    // The name of elements, attributes and processing instructions; the
    // shared empty text for the other kinds.
    [[nodiscard]] virtual const std::string& Name() const;
    // The text of an element, the value of an attribute, the name of a
    // processing instruction; the shared empty text for the other kinds.
    [[nodiscard]] virtual const std::string& Value() const;
    [[nodiscard]] virtual _Node* GetAttribute(std::string_view name) const;
    [[nodiscard]] virtual _Node* FirstAttribute() const;
    // Moves this node onto a new heap node of the same kind: names and texts
    // are copied, children, attributes and a loose chain of followers are
    // taken over; this node is left bare. This is how a tree built from
    // local objects moves onto the heap. A node that sits in a tree (or in an
    // attribute chain) is already on the heap, owned by the tree: it is
    // taken out of the tree and handed over itself, so that it never has two
    // owners. Empty for kinds that cannot be cloned (the null node).
    [[nodiscard]] virtual std::unique_ptr<_Node> Clone();
    [[nodiscard]] virtual std::string ToString(TextConverter converter) const;
    [[nodiscard]] virtual bool IsEmpty() const;
    // The text of this node and of the siblings after it (a document writes
    // its children), with WriteIndented or 0 as flags.
    [[nodiscard]] virtual std::string Write(int flags, TextConverter converter) const;
    // Takes node (and the loose chain after it) as this kind accepts it;
    // a node that is not accepted is destroyed. Nothing for an empty pointer.
    virtual void Append(std::unique_ptr<_Node> node);

    [[nodiscard]] _Node* Root() const;
    // Child elements by a path of names separated by '/', the first match of
    // each segment in turn. Names match by their local part, so that a
    // document whose elements carry a namespace prefix ("nfe:det") reads as
    // one without.
    [[nodiscard]] _Node* Child(std::string_view path) const;
    // n steps forward (n > 0) or back (n < 0) among siblings of the same
    // name. From an element, the comments and processing instructions between
    // two elements are stepped over and names match by their local part, so
    // neither ends a run of like elements; from any other node each step goes
    // to the adjacent sibling.
    [[nodiscard]] _Node* Sibling(int n) const;
    // The next element after this one among its siblings with the same local
    // name, whatever lies between; the null node when there is none.
    [[nodiscard]] _Node* NextSameName() const;

    [[nodiscard]] _Node* Parent() const { return parent_; }
    [[nodiscard]] _Node* Next() const { return next_; }
    [[nodiscard]] _Node* Previous() const { return previous_; }
    [[nodiscard]] _Node* FirstChild() const { return firstChild_; }
    [[nodiscard]] _Node* LastChild() const { return lastChild_; }
    [[nodiscard]] bool IsNull() const;

    // Reads sibling nodes from [cursor, end) into parent; cursor is left after
    // what was read. Malformed input ends the tree where it went wrong, keeping
    // what was read before; the result is true only when the whole text was
    // read (no stop, no element left open at the end).
    [[nodiscard]] static bool Parse(_Node& parent, const char*& cursor, const char* end,
                      TextConverter converter);
    [[nodiscard]] static bool Parse(_Node& parent, std::string_view text, TextConverter converter);

    // Nesting deeper than this stops a parse as malformed input does.
    static constexpr int MaxParseDepth = 256;

protected:
    constexpr _Node() noexcept;

    // Appends node and its loose followers as the last children.
    void AppendChildren(std::unique_ptr<_Node> node);
    // Destroys every child, without recursion however deep the tree is.
    void DestroyChildren();
    // Takes this node out of its parent's child list or attribute list and
    // out of its sibling chain.
    void Unlink();
    // Moves children and the loose followers of this loose node to target
    // (a new node of the same kind that takes this one's place).
    void MoveLinksTo(_Node& target);
    // For a node inside a tree or chain: unlinks it and returns it owned;
    // empty for a loose node.
    [[nodiscard]] std::unique_ptr<_Node> TakeOutOfContainer();
    // The attribute-list head of element kinds; null for the others.
    [[nodiscard]] virtual _Node** AttributeSlot() { return nullptr; }
    // Chains first (a loose chain) after the last node of the chain that
    // this node belongs to, all with this node's parent.
    void AppendToChain(std::unique_ptr<_Node> first);
    // Takes the first child out of the child list.
    [[nodiscard]] std::unique_ptr<_Node> TakeFirstChild();

    [[nodiscard]] static const std::string& EmptyText();
    static void DestroyChain(_Node* first);

    friend class NullNodeType;
    template <int K, class T> friend class TElement;

private:
    _Node* parent_;
    _Node* next_;
    _Node* previous_;
    _Node* firstChild_;
    _Node* lastChild_;
};

// The one node of kind 0. Its links point at itself, and nothing can change
// it: appending to it destroys what is given, and it cannot be cloned.
class NullNodeType final : public _Node {
public:
    constexpr NullNodeType() noexcept = default;
    void Append(std::unique_ptr<_Node> node) override;
    [[nodiscard]] std::unique_ptr<_Node> Clone() override;
    // Deleting the null node by mistake frees nothing; its destructor
    // leaves it as it is.
    static void operator delete(void*) noexcept {}
};

extern NullNodeType NullNode;

constexpr _Node::_Node() noexcept
    : parent_(&NullNode), next_(&NullNode), previous_(&NullNode),
      firstChild_(&NullNode), lastChild_(&NullNode) {}

[[nodiscard]] inline bool _Node::IsNull() const { return this == &NullNode; }

// The kind k as the result of Type; T is the derived class.
template <int K, class T>
class TNode : public _Node {
public:
    static constexpr int kind = K;
    [[nodiscard]] int Type() const override { return K; }
};

// Element kinds: a node with an attribute list.
template <int K, class T>
class TElement : public TNode<K, T> {
public:
    ~TElement() override { (void)TakeAttributes(); }  // result dropped: the attributes die with it

    [[nodiscard]] _Node* GetAttribute(std::string_view name) const override {
        for (_Node* a = firstAttribute_; !a->IsNull(); a = a->Next())
            if (a->Name() == name) return a;
        return &NullNode;
    }
    [[nodiscard]] _Node* FirstAttribute() const override { return firstAttribute_; }
    void Append(std::unique_ptr<_Node> node) override;

protected:
    [[nodiscard]] _Node** AttributeSlot() override { return &firstAttribute_; }
    // Detaches the attribute list; the head owns the loose chain (empty
    // when there are no attributes).
    [[nodiscard]] std::unique_ptr<_Node> TakeAttributes();
    // Appends a loose attribute chain at the end of the list.
    void AppendAttributes(std::unique_ptr<_Node> chain);

private:
    _Node* firstAttribute_ = &NullNode;
};

// The part of a name after a namespace prefix's colon; the whole name when it
// has no prefix.
[[nodiscard]] std::string_view LocalName(std::string_view name);

// Moves node onto the heap and appends it to parent.
void AppendClone(_Node& parent, _Node& node);
inline void AppendClone(_Node& parent, _Node&& node) { AppendClone(parent, node); }

// The first of paths that node.Child finds, else the null node.
[[nodiscard]] _Node* Find(const _Node& node, std::initializer_list<std::string_view> paths);

}  // namespace XML
