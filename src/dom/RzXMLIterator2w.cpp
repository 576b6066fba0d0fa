// The element and attribute iterators: their implementation objects and the
// public iterator handles that forward to them.
#include "dom/RzXMLIteratorImpl.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>

#include "dom/RzTreeChange.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "frame/RzXMLWriteRules.h"

using rzxml_private::kNodePolicy;
using rzxml_private::Raise;
using rzxml_private::RaiseNotInitialized;
using rzxml_private::RunGuarded;
using rzxml_private::ToXMLCh;
using namespace rzxml_private::error_codes;
using xercesc::DOMNode;

namespace {

// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kElementBuildContext = "element_iteratorImpl2w::element_iteratorImpl2w()";
constexpr const char* kElementDerefContext = "element_iteratorImpl2w::operator*()";
constexpr const char* kElementFindContext = "element_iteratorImpl2w::find()";
constexpr const char* kElementInsertContext = "element_iteratorImpl2w::insert()";
constexpr const char* kElementEraseContext = "element_iteratorImpl2w::erase()";
constexpr const char* kAttrDerefContext = "attr_iteratorImpl2w::operator*()";
constexpr const char* kAttrFindContext = "attr_iteratorImpl2w::find()";
constexpr const char* kAttrEraseContext = "attr_iteratorImpl2w::erase()";
constexpr const char* kOutOfRange = "iterator is out of range";

// Element navigation that accepts a missing node: a stale iterator may hold
// a node that no longer has siblings, or none at all.
DOMNode* FirstElementChild(const DOMNode* parent) {
    return parent ? rzi::CRzXMLImplUtils2w::GetFirstChildElement(parent) : nullptr;
}
DOMNode* LastElementChild(const DOMNode* parent) {
    return parent ? rzi::CRzXMLImplUtils2w::GetLastChildElement(parent) : nullptr;
}
DOMNode* NextElement(const DOMNode* node) {
    return node ? rzi::CRzXMLImplUtils2w::GetNextElementSibling(node) : nullptr;
}
DOMNode* PreviousElement(const DOMNode* node) {
    return node ? rzi::CRzXMLImplUtils2w::GetPreviousElementSibling(node) : nullptr;
}

// The position of element among its parent's element children.
std::int32_t ElementPosition(const DOMNode* element) {
    // Counts backwards from the element until no earlier element sibling is left, so the third
    // element child gives 2. A null element gives 0, as does the first child.
    std::int32_t position = 0;
    for (DOMNode* n = PreviousElement(element); n; n = PreviousElement(n)) ++position;
    return position;
}

// Compares the full node name, prefix included and case-sensitive, so "a:item" does not match
// "item". The node must not be null.
bool NameIs(const DOMNode* node, const rzi::wstring& name) {
    return xercesc::XMLString::equals(node->getNodeName(), ToXMLCh(name));
}

[[noreturn]] void RaiseIndexOutOfRange(const char* context, std::int32_t index) {
    // The text takes 39 characters up to the number, the longest 32-bit value ("-2147483648") 11,
    // and the newline and terminator 2 more: 52 in all, so nothing is cut at 64.
    char message[64];
    std::snprintf(message, sizeof message, "Index is out of range, current index = %d\n", static_cast<int>(index));
    Raise(context, kErrorIndexOutOfRange, message);
}

// Repeats step n times, stopping early once the position no longer moves
// (positions stop at -1 and at the end however far one moves).
template <class Step, class AtLimit>
void Repeat(unsigned long n, Step step, AtLimit atLimit) {
    // The limit is tested before each step, so a huge n costs no more steps than there are
    // positions left, and an iterator already at its limit is not touched.
    for (; n > 0 && !atLimit(); --n) step();
}

}  // namespace

namespace rzi {

// ---------------------------------------------------------------------------
// element_iteratorImpl2w

element_iteratorImpl2w::element_iteratorImpl2w(DOMNode* parent)
    : currentNode_(nullptr), currentElement_(), index_(0), count_(0) {
    if (!parent) {
        Raise("element_iteratorImpl2w::element_iteratorImpl2w", kErrorUnknownException, "input parent node is NULL");
    }
    parent_ = std::make_unique<CRzXMLElementImpl2w>(parent);
    RunGuarded(kElementBuildContext, kNodePolicy, [&] {
        // Only element children take part in the count; a parent holding text, one element, a
        // comment and another element gives 2. With no element children the node stays null and
        // index 0 equals count 0, so the start is also the end position.
        currentNode_ = FirstElementChild(parent);
        for (DOMNode* n = currentNode_; n; n = NextElement(n)) ++count_;
    });
}

// The parent wrapper is held by a unique_ptr, so each copy gets one of its own and neither
// iterator depends on the lifetime of the other.
element_iteratorImpl2w::element_iteratorImpl2w(const element_iteratorImpl2w& other)
    : currentNode_(other.currentNode_),
      currentElement_(),
      index_(other.index_),
      count_(other.count_),
      parent_(std::make_unique<CRzXMLElementImpl2w>(*other.parent_)) {}

element_iteratorImpl2w::~element_iteratorImpl2w() = default;

void element_iteratorImpl2w::Increment() {
    // Index and node must move together. From -1 there is no node to step from, so the first child
    // is looked up afresh. Stepping off the last element yields a null node just as the index
    // reaches count_, which is the end position.
    if (index_ < 0) {
        index_ = 0;
        currentNode_ = FirstElementChild(ParentNode());
    } else if (index_ < count_) {
        ++index_;
        currentNode_ = NextElement(currentNode_);
    } else {
        // Already at the end: the index stays, but the node is cleared, because SetToEnd() and an
        // unsuccessful Find() can leave a non-null node at this position.
        index_ = count_;
        currentNode_ = nullptr;
    }
}

void element_iteratorImpl2w::Decrement() {
    --index_;
    // Moving before the first item stops at -1, however often it is repeated, and drops the node;
    // Increment() relies on this state to restart from the first child.
    if (index_ < 0) {
        index_ = -1;
        // With three children and index 3, the decrement gives 2, which is count_ - 1. The node at
        // the end position is null or a leftover, so the last child is fetched from the parent
        // instead of walking back from it. A further step to index 1 can use the previous sibling.
        currentNode_ = nullptr;
    } else if (index_ == count_ - 1) {
        currentNode_ = LastElementChild(ParentNode());
    } else {
        currentNode_ = PreviousElement(currentNode_);
    }
}

void element_iteratorImpl2w::Advance(unsigned long n) {
    // The index alone does not stop the loop: at the end position with a leftover node, one more
    // Increment() runs and clears it. After that both conditions hold and the remaining steps are
    // skipped.
    Repeat(n, [this] { Increment(); }, [this] { return index_ >= count_ && !currentNode_; });
}

void element_iteratorImpl2w::Retreat(unsigned long n) {
    Repeat(n, [this] { Decrement(); }, [this] { return index_ < 0 && !currentNode_; });
}

CRzXMLElement2w& element_iteratorImpl2w::Dereference() {
    // The node is tested as well as the index, because the tree may have lost children since they
    // were counted, leaving an index below count_ with no element behind it.
    if (index_ < 0 || index_ >= count_ || !currentNode_) RaiseIndexOutOfRange(kElementDerefContext, index_);
    // The handle gets a new implementation object only when it does not already denote the current
    // node. Since the handle is shared by all calls, a reference kept from an earlier position
    // shows the new element after the next dereference; copy the handle to keep the old one.
    if (currentElement_.GetImpl()->GetDOMNode() != currentNode_) {
        currentElement_.ReplaceImpl(new CRzXMLElementImpl2w(currentNode_));
    }
    return currentElement_;
}

bool element_iteratorImpl2w::Equals(const element_iteratorImpl2w& other) const {
    // The node pointer is left out, so an end position with a leftover node equals one without.
    // The count is included: an end position taken at count 3 no longer equals the end of an
    // iterator that has since inserted an element and counts 4, so fetch the end again after a
    // change.
    return ParentNode() == other.ParentNode() && index_ == other.index_ && count_ == other.count_;
}

void element_iteratorImpl2w::Find(const wstring& name) {
    RunGuarded(kElementFindContext, kNodePolicy, [&] {
        // The search starts from the first child wherever the iterator stood before, and
        // Increment() keeps index and node in step. Returning from the lambda on a match leaves
        // both on the element found. Of several elements with the same name, the first wins.
        DOMNode* first = FirstElementChild(ParentNode());
        index_ = 0;
        for (currentNode_ = first; index_ < count_ && currentNode_; Increment()) {
            if (NameIs(currentNode_, name)) return;
        }
        // Not found: the end position as end() makes it.
        index_ = count_;
        currentNode_ = first;
    });
}

void element_iteratorImpl2w::SeekNode(const DOMNode* node) {
    // The same walk as in Find(), but matching by node identity instead of by name. A null node
    // matches nothing, since the loop runs only while the current node is non-null, and so ends at
    // the end position.
    DOMNode* first = FirstElementChild(ParentNode());
    index_ = 0;
    for (currentNode_ = first; index_ < count_ && currentNode_; Increment()) {
        if (currentNode_ == node) return;
    }
    index_ = count_;
    currentNode_ = first;
}

void element_iteratorImpl2w::Insert(const wstring& name) {
    // The name is checked before the document is asked to create an element for it.
    rzxml_private::RequireWritableName(name, kElementInsertContext);
    RunGuarded(kElementInsertContext, kNodePolicy, [&] {
        // A newly created element has no parent yet, so InsertNode() treats it as an addition and
        // raises the count.
        InsertNode(ParentNode()->getOwnerDocument()->createElement(ToXMLCh(name)));
    });
}

void element_iteratorImpl2w::Insert(DOMNode* element) {
    RunGuarded(kElementInsertContext, kNodePolicy, [&] {
        DOMNode* parent = ParentNode();
        // The import comes first, because a node can only be inserted into the document that owns
        // it. An imported copy has no parent and counts as an addition, as does a node taken from
        // another parent in the same document.
        InsertNode(rzxml_private::ImportIfForeign(rzxml_private::DocumentOf(parent), element));
    });
}

void element_iteratorImpl2w::InsertNode(DOMNode* newChild) {
    // Whether to append and whether this is a move are both settled before the tree changes: once
    // the node is inserted, its parent is this parent in either case.
    DOMNode* parent = ParentNode();
    // Without a current node (position -1) the parser appends as well.
    const bool append = index_ >= count_ || count_ == 0 || !currentNode_;
    // A child of this parent is moved, so the number of children stays.
    const bool moved = newChild->getParentNode() == parent;
    // This check comes before any change to the tree, so if it raises, the children and the
    // iterator's position are as they were.
    rzxml_private::RequireBoundPrefixes(parent, newChild, kElementInsertContext);
    if (append) {
        rzxml_private::AppendChildNoting(parent, newChild);
    } else {
        rzxml_private::NoteTreeChanged(parent);
        parent->insertBefore(newChild, currentNode_);
    }
    // The iterator's own state is updated only after the insertion has gone through; an exception
    // from the parser leaves count, index and node unchanged.
    if (!moved) ++count_;
    currentNode_ = newChild;
    // Moving a child can shift the positions before it, so the index is counted anew. With
    // children a, b, c and the iterator on c (index 2), inserting a gives b, a, c and index 1. A
    // new node inserted before the current one takes over its index, so that case needs no change;
    // an appended one gets the last index.
    if (moved) {
        index_ = ElementPosition(newChild);
    } else if (append) {
        index_ = count_ - 1;
    }
}

void element_iteratorImpl2w::Erase() {
    if (count_ == 0) Raise(kElementEraseContext, kErrorIndexOutOfRange, "child element list is empty");
    // An index inside the range is not enough: the current node may be null when children were
    // removed through another path.
    if (index_ < 0 || index_ >= count_ || !currentNode_) {
        Raise(kElementEraseContext, kErrorIndexOutOfRange, kOutOfRange);
    }
    RunGuarded(kElementEraseContext, kNodePolicy, [&] {
        DOMNode* removed = currentNode_;
        DOMNode* owner = removed->getParentNode();
        // Removed from the tree behind this iterator's back.
        if (!owner) Raise(kElementEraseContext, kErrorIndexOutOfRange, kOutOfRange);
        // The follower is read before the removal, because a detached node has no siblings any
        // more.
        currentNode_ = NextElement(removed);
        rzxml_private::NoteTreeChanged(owner);
        owner->removeChild(removed);
        // The index stays, since the follower slides into the freed position. Erasing the last of
        // three leaves index 2, count 2 and a null node, which is the end position. These lines
        // run in this order so that the count drops only after the parser has removed the node.
        --count_;
    });
}

// ---------------------------------------------------------------------------
// attr_iteratorImpl2w

attr_iteratorImpl2w::attr_iteratorImpl2w(DOMNode* parent)
    : index_(0), parent_(std::make_unique<CRzXMLElementImpl2w>(parent)) {
    const xercesc::DOMNamedNodeMap* attributes = parent ? parent->getAttributes() : nullptr;
    // A null parent and a node that is not an element both have no attribute map; the list stays
    // empty and index 0 is then the end position.
    if (!attributes) return;
    const XMLSize_t length = attributes->getLength();
    list_.reserve(length);
    for (XMLSize_t i = 0; i < length; ++i) {
        // The handles are collected up front, so later steps go by index through this list and not
        // through the live attribute map, whose positions shift when attributes are removed.
        list_.push_back(rzxml_private::HandleAccess::Wrap<CRzXMLAttr2w>(CRzXMLAttrImpl2w(attributes->item(i))));
    }
}

attr_iteratorImpl2w::attr_iteratorImpl2w(const attr_iteratorImpl2w& other)
    : list_(other.list_), index_(other.index_), parent_(std::make_unique<CRzXMLElementImpl2w>(*other.parent_)) {}

attr_iteratorImpl2w::~attr_iteratorImpl2w() = default;

// Clamped at the end position: with two entries, index 2 gives min(3, 2) = 2.
void attr_iteratorImpl2w::Increment() { index_ = std::min(index_ + 1, Size()); }

void attr_iteratorImpl2w::Decrement() { index_ = std::max(index_ - 1, std::int32_t{-1}); }

void attr_iteratorImpl2w::Advance(unsigned long n) {
    // There is no node pointer to keep in step here, so unlike the element iterator the index
    // alone decides when to stop.
    Repeat(n, [this] { Increment(); }, [this] { return index_ >= Size(); });
}

void attr_iteratorImpl2w::Retreat(unsigned long n) {
    Repeat(n, [this] { Decrement(); }, [this] { return index_ < 0; });
}

CRzXMLAttr2w& attr_iteratorImpl2w::Dereference() {
    if (index_ < 0 || index_ >= Size()) RaiseIndexOutOfRange(kAttrDerefContext, index_);
    // This is a reference into the vector, so erasing this entry or an earlier one invalidates it.
    return list_[static_cast<std::size_t>(index_)];
}

bool attr_iteratorImpl2w::Equals(const attr_iteratorImpl2w& other) const {
    // Because sizes are not compared, an end position taken with three entries keeps index 3. An
    // iterator whose list has shrunk to two stops at 2 and never equals it, so take the end again
    // after erasing.
    return parent_->GetDOMNode() == other.parent_->GetDOMNode() && index_ == other.index_;
}

void attr_iteratorImpl2w::Find(const wstring& name) {
    RunGuarded(kAttrFindContext, kNodePolicy, [&] {
        index_ = 0;
        // The size is tested before the entry is read. When no name matches, the loop runs out at
        // Size(), which already is the end position.
        while (index_ < Size() && !NameIs(list_[static_cast<std::size_t>(index_)].GetImpl()->GetDOMNode(), name)) {
            ++index_;
        }
    });
}

void attr_iteratorImpl2w::Erase() {
    if (list_.empty()) return;
    if (index_ < 0 || index_ >= Size()) Raise(kAttrEraseContext, kErrorIndexOutOfRange, kOutOfRange);
    // The index is not changed: the next entry moves into its place, and after erasing the last
    // entry the index equals the new size, the end position.
    RunGuarded(kAttrEraseContext, kNodePolicy, [&] { RemoveEntry(index_); });
}

void attr_iteratorImpl2w::RemoveEntry(std::int32_t position) {
    const auto entry = list_.begin() + position;
    // The node, its owner and its name are all read before the entry leaves the list, because
    // erasing it invalidates the iterator to it.
    DOMNode* node = entry->GetImpl()->GetDOMNode();
    // An entry re-pointed through the reference that dereferencing hands
    // out may no longer be an attribute.
    xercesc::DOMElement* owner = nullptr;
    wstring name;
    if (node && node->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
        owner = static_cast<xercesc::DOMAttr*>(node)->getOwnerElement();
        name = rzxml_private::FromXMLCh(node->getNodeName());
    }
    // The entry goes before the attribute is removed from its element, so it is gone from the list
    // even when that removal raises.
    list_.erase(entry);
    // An attribute already removed from its element has no owner left: the
    // removal from that unbound owner raises "Node was not initialized".
    CRzXMLElementImpl2w(owner).RemoveAttribute(name);
}

// ---------------------------------------------------------------------------
// The two iterator handles: one forwarding shape over their implementation
// types, with each kind's context texts. The texts are exact, required
// texts that callers and tests check.

namespace {

using rzxml_private::HandleAccess;

// Declared but not defined, so using IteratorOps with a handle type that has no specialization
// below fails to compile.
template <class Iterator>
struct IteratorTexts;

template <>
struct IteratorTexts<CRzXMLElement2w::element_iterator> {
    using Impl = element_iteratorImpl2w;
    static constexpr const char* kAdvance = "element_iteratorImpl2w::operator+=()";
    static constexpr const char* kIndex = "element_iteratorImpl2w::operator[]()";
    static constexpr const char* kRetreat = "element_iteratorImpl2w::operator-=()";
    static constexpr const char* kPostIncrement = "element_iteratorImpl2w::operator++(int)";
    static constexpr const char* kPreIncrement = "element_iteratorImpl2w::operator++()";
    static constexpr const char* kPostDecrement = "element_iteratorImpl2w::operator--(int)";
    static constexpr const char* kPreDecrement = "element_iteratorImpl2w::operator--()";
    static constexpr const char* kEqual = "element_iteratorImpl2w::operator==()";
    static constexpr const char* kNotEqual = "element_iteratorImpl2w::operator!=()";
    // Shared with the implementation's own range check, so an iterator without a position and one
    // outside the range report the same context.
    static constexpr const char* kDereference = kElementDerefContext;
    static constexpr const char* kArrow = "element_iteratorImpl2w::operator->()";
};

template <>
struct IteratorTexts<CRzXMLElement2w::attr_iterator> {
    using Impl = attr_iteratorImpl2w;
    static constexpr const char* kAdvance = "attr_iteratorImpl2w::operator+=()";
    static constexpr const char* kIndex = "attr_iteratorImpl2w::operator[]()";
    static constexpr const char* kRetreat = "attr_iteratorImpl2w::operator-=()";
    static constexpr const char* kPostIncrement = "attr_iteratorImpl2w::operator++(int)";
    static constexpr const char* kPreIncrement = "attr_iteratorImpl2w::operator++()";
    static constexpr const char* kPostDecrement = "attr_iteratorImpl2w::operator--(int)";
    static constexpr const char* kPreDecrement = "attr_iteratorImpl2w::operator--()";
    static constexpr const char* kEqual = "attr_iteratorImpl2w::operator==()";
    static constexpr const char* kNotEqual = "attr_iteratorImpl2w::operator!=()";
    static constexpr const char* kDereference = kAttrDerefContext;
    static constexpr const char* kArrow = "attr_iteratorImpl2w::operator->()";
};

// Every member of an iterator handle, written once: each checks that the
// iterator has a position (else "Node was not initialized" with the
// member's context) and forwards to the implementation object.
template <class Iterator>
struct IteratorOps {
    using Texts = IteratorTexts<Iterator>;
    using Impl = typename Texts::Impl;

    static Impl& At(const Iterator& it, const char* context) { return HandleAccess::IteratorImpl(it, context); }
    // Unlike the other operations, copying accepts an iterator without a position and gives null
    // for it, so default-constructed iterators can be copied and assigned. The caller owns the
    // returned object.
    static Impl* CopyOf(const Iterator& other) {
        const Impl* impl = HandleAccess::IteratorImplOf(other);
        return impl ? new Impl(*impl) : nullptr;
    }
    // Serves both += and [], which differ only in the context text. Both move the iterator itself.
    static Iterator& Advance(Iterator& it, unsigned long n, const char* context) {
        At(it, context).Advance(n);
        return it;
    }
    static Iterator& Retreat(Iterator& it, unsigned long n) {
        At(it, Texts::kRetreat).Retreat(n);
        return it;
    }
    static Iterator& Increment(Iterator& it) {
        At(it, Texts::kPreIncrement).Increment();
        return it;
    }
    static Iterator& Decrement(Iterator& it) {
        At(it, Texts::kPreDecrement).Decrement();
        return it;
    }
    static Iterator PostIncrement(Iterator& it) {
        // The check runs before the copy, which would accept a missing position without complaint.
        // The copy has its own implementation object, so advancing this one does not move the
        // iterator that is returned.
        Impl& impl = At(it, Texts::kPostIncrement);
        Iterator before(it);
        impl.Increment();
        return before;
    }
    static Iterator PostDecrement(Iterator& it) {
        Impl& impl = At(it, Texts::kPostDecrement);
        Iterator before(it);
        impl.Decrement();
        return before;
    }
    static bool Equal(const Iterator& a, const Iterator& b, const char* context) {
        // Both sides are checked, so comparing with a default-constructed iterator raises instead
        // of giving false.
        return At(a, context).Equals(At(b, context));
    }
    static void Assign(Iterator& it, const Iterator& other) {
        // Assigning an iterator to itself needs no copy and returns at once.
        if (&it == &other) return;
        // The copy is made before the old object is deleted; if copying throws, the target keeps
        // its position. The slot is a reference to the handle's own pointer, so the last line
        // hands ownership over to the handle.
        std::unique_ptr<Impl> fresh(CopyOf(other));
        auto*& slot = HandleAccess::IteratorImplSlot(it);
        delete slot;
        slot = fresh.release();
    }
};

}  // namespace

using ElementIterator = CRzXMLElement2w::element_iterator;
using ElementOps = IteratorOps<ElementIterator>;
using ElementTexts = IteratorTexts<ElementIterator>;
using AttrIterator = CRzXMLElement2w::attr_iterator;
using AttrOps = IteratorOps<AttrIterator>;
using AttrTexts = IteratorTexts<AttrIterator>;

// Without an implementation object the iterator has no position: it can be destroyed, copied or
// assigned to, while moving, comparing or dereferencing it raises.
ElementIterator::element_iterator() : impl_(nullptr) {}
ElementIterator::element_iterator(const element_iterator& other) : impl_(ElementOps::CopyOf(other)) {}
ElementIterator::element_iterator(const CRzXMLElement2w& parent)
    : impl_(new element_iteratorImpl2w(parent.GetImpl()->GetDOMNode())) {}
// The object passed in is copied, so the caller keeps its own and the handle deletes only what it
// allocated.
ElementIterator::element_iterator(const element_iteratorImpl2w& impl) : impl_(new element_iteratorImpl2w(impl)) {}
ElementIterator::~element_iterator() { delete impl_; }

// No check here: the iterator must have a position, otherwise a null pointer is dereferenced. The
// overload taking a context is the one that raises.
element_iteratorImpl2w& ElementIterator::Impl() const { return *impl_; }
element_iteratorImpl2w& ElementIterator::Impl(const char* context) const {
    if (!impl_) RaiseNotInitialized(context);
    return *impl_;
}

ElementIterator& ElementIterator::operator+=(unsigned long n) {
    return ElementOps::Advance(*this, n, ElementTexts::kAdvance);
}
// Not a lookup by index: it advances this iterator by n and returns it, exactly as += does, so
// it[2] leaves the iterator two positions further on.
ElementIterator& ElementIterator::operator[](unsigned long n) {
    return ElementOps::Advance(*this, n, ElementTexts::kIndex);
}
ElementIterator& ElementIterator::operator-=(unsigned long n) { return ElementOps::Retreat(*this, n); }
ElementIterator ElementIterator::operator++(int) { return ElementOps::PostIncrement(*this); }
ElementIterator& ElementIterator::operator++() { return ElementOps::Increment(*this); }
ElementIterator ElementIterator::operator--(int) { return ElementOps::PostDecrement(*this); }
ElementIterator& ElementIterator::operator--() { return ElementOps::Decrement(*this); }
bool ElementIterator::operator==(const element_iterator& other) const {
    return ElementOps::Equal(*this, other, ElementTexts::kEqual);
}
bool ElementIterator::operator!=(const element_iterator& other) const {
    // Negates the shared comparison instead of calling operator==, so that an error carries this
    // operator's own context.
    return !ElementOps::Equal(*this, other, ElementTexts::kNotEqual);
}
ElementIterator& ElementIterator::operator=(const element_iterator& other) {
    ElementOps::Assign(*this, other);
    return *this;
}
CRzXMLElement2w& ElementIterator::operator*() { return Impl(ElementTexts::kDereference).Dereference(); }
// The pointer leads to the handle inside the implementation object, so it is valid only until this
// iterator is destroyed or assigned another one.
CRzXMLElement2w* ElementIterator::operator->() { return &Impl(ElementTexts::kArrow).Dereference(); }

AttrIterator::attr_iterator() : impl_(nullptr) {}
AttrIterator::attr_iterator(const attr_iterator& other) : impl_(AttrOps::CopyOf(other)) {}
AttrIterator::attr_iterator(const CRzXMLElement2w& parent)
    : impl_(new attr_iteratorImpl2w(parent.GetImpl()->GetDOMNode())) {}
AttrIterator::attr_iterator(const attr_iteratorImpl2w& impl) : impl_(new attr_iteratorImpl2w(impl)) {}
AttrIterator::~attr_iterator() { delete impl_; }

attr_iteratorImpl2w& AttrIterator::Impl() const { return *impl_; }
attr_iteratorImpl2w& AttrIterator::Impl(const char* context) const {
    if (!impl_) RaiseNotInitialized(context);
    return *impl_;
}

AttrIterator& AttrIterator::operator+=(unsigned long n) {
    return AttrOps::Advance(*this, n, AttrTexts::kAdvance);
}
AttrIterator& AttrIterator::operator[](unsigned long n) {
    return AttrOps::Advance(*this, n, AttrTexts::kIndex);
}
AttrIterator& AttrIterator::operator-=(unsigned long n) { return AttrOps::Retreat(*this, n); }
AttrIterator AttrIterator::operator++(int) { return AttrOps::PostIncrement(*this); }
AttrIterator& AttrIterator::operator++() { return AttrOps::Increment(*this); }
AttrIterator AttrIterator::operator--(int) { return AttrOps::PostDecrement(*this); }
AttrIterator& AttrIterator::operator--() { return AttrOps::Decrement(*this); }
CRzXMLAttr2w& AttrIterator::operator*() { return Impl(AttrTexts::kDereference).Dereference(); }
// Points into the attribute list, so it is subject to the same limits as the reference from
// operator*, and assigning to the iterator ends its validity too.
CRzXMLAttr2w* AttrIterator::operator->() { return &Impl(AttrTexts::kArrow).Dereference(); }
bool AttrIterator::operator==(const attr_iterator& other) const {
    return AttrOps::Equal(*this, other, AttrTexts::kEqual);
}
bool AttrIterator::operator!=(const attr_iterator& other) const {
    return !AttrOps::Equal(*this, other, AttrTexts::kNotEqual);
}
AttrIterator& AttrIterator::operator=(const attr_iterator& other) {
    AttrOps::Assign(*this, other);
    return *this;
}

}  // namespace rzi

// ---------------------------------------------------------------------------

namespace rzxml_private {

ErasedRange RangeToErase(std::int32_t first, std::int32_t last, std::int32_t count, const char* context) {
    // With count 0 no starting point passes, so an empty list raises here. Past this line count is
    // at least 1, which keeps the bounds of the clamp in order.
    if (first < 0 || first >= count) Raise(context, kErrorIndexOutOfRange, "starting point is out of range.");
    last = std::clamp(last, std::int32_t{-1}, count);
    // Forwards the end is exclusive: with count 5, first 1 and last 4 give start 1, length 3, and
    // first 2 with last 9 clamps to 5 and also gives length 3.
    if (first < last) return {first, last - first};
    // Backwards last is again the item that stays: first 3 and last 0 give start 1, length 3, so
    // items 1 to 3 go. To include item 0, last must be -1: first 2 then gives start 0, length 3.
    if (first > last) return {last + 1, first - last};
    return {first, 0};
}

}  // namespace rzxml_private
