// Implementation objects behind CRzXMLElement2w::element_iterator and
// CRzXMLElement2w::attr_iterator.
//
// Both iterators are index based: a position runs from -1 (before the first
// item) to the number of items (the end position). The element iterator keeps
// a live pointer to the element at its position and the number of element
// children counted when it was built; the attribute iterator keeps the list
// of attribute handles taken when it was built. Neither learns of changes
// made to the tree through other paths.
#ifndef RZXML2_DOM_RZXMLITERATORIMPL_H
#define RZXML2_DOM_RZXMLITERATORIMPL_H

#include <cstdint>
#include <memory>
#include <vector>

#include <xercesc/dom/DOMNode.hpp>

#include "dom/RzXMLDomImpl.h"
#include "rzi/RzXMLElement2.h"

namespace rzi {

class element_iteratorImpl2w {
public:
    // Position 0 over parent's element children. A null parent raises
    // (element_iteratorImpl2w::element_iteratorImpl2w, 1000, "input parent node is NULL").
    explicit element_iteratorImpl2w(xercesc::DOMNode* parent);
    // Copies parent, index, count and current node; the element handed out
    // by dereferencing is not copied (it is re-pointed on the next use).
    element_iteratorImpl2w(const element_iteratorImpl2w& other);
    element_iteratorImpl2w& operator=(const element_iteratorImpl2w&) = delete;
    virtual ~element_iteratorImpl2w();

    void Increment();
    void Decrement();
    void Advance(unsigned long n);
    void Retreat(unsigned long n);

    // The embedded element handle, re-pointed at the current element; the
    // same object on every call. Raises code 1 outside 0 .. count - 1.
    CRzXMLElement2w& Dereference();

    // Same parent node, same index and same count.
    bool Equals(const element_iteratorImpl2w& other) const;

    // Moves to the end position (index = count).
    void SetToEnd() { index_ = count_; }
    // Moves to the first child element named name (qualified name, exact),
    // or to the end position.
    void Find(const wstring& name);
    // Moves from the first position to the element child node, or to the
    // end position when node is not one of them.
    void SeekNode(const xercesc::DOMNode* node);

    // Inserts an element named name (created in the parent's document) at
    // this position, or appends it when the position is at or past the end.
    // The iterator then denotes the new element.
    void Insert(const wstring& name);
    // The same with an existing element node: imported (deep) when it
    // belongs to another document, moved otherwise.
    void Insert(xercesc::DOMNode* element);

    // Removes the element at this position; the iterator then denotes the
    // element that followed it, or the end position.
    void Erase();

    std::int32_t Index() const { return index_; }
    std::int32_t Count() const { return count_; }
    xercesc::DOMNode* ParentNode() const { return parent_->GetDOMNode(); }

private:
    void InsertNode(xercesc::DOMNode* newChild);

    xercesc::DOMNode* currentNode_;
    CRzXMLElement2w currentElement_;
    std::int32_t index_;
    std::int32_t count_;
    std::unique_ptr<CRzXMLElementImpl2w> parent_;
};

class attr_iteratorImpl2w {
public:
    // Position 0 over the attributes of parent; a null parent gives an empty
    // list.
    explicit attr_iteratorImpl2w(xercesc::DOMNode* parent);
    attr_iteratorImpl2w(const attr_iteratorImpl2w& other);
    attr_iteratorImpl2w& operator=(const attr_iteratorImpl2w&) = delete;
    virtual ~attr_iteratorImpl2w();

    void Increment();
    void Decrement();
    void Advance(unsigned long n);
    void Retreat(unsigned long n);

    // The list entry at the index. Raises code 1 outside 0 .. size - 1.
    CRzXMLAttr2w& Dereference();

    // Same parent node and same index (the lists are not compared).
    bool Equals(const attr_iteratorImpl2w& other) const;

    void SetToEnd() { index_ = Size(); }
    // Moves to the first attribute named name (exact), or to the end position.
    void Find(const wstring& name);

    // Removes the attribute at the index from the list and from its element;
    // an empty list is left as it is.
    void Erase();
    // Takes the entry at position out of the list and removes that attribute
    // from its element (position must be in 0 .. size - 1).
    void RemoveEntry(std::int32_t position);

    std::int32_t Index() const { return index_; }
    std::int32_t Size() const { return static_cast<std::int32_t>(list_.size()); }

private:
    std::vector<CRzXMLAttr2w> list_;
    std::int32_t index_;
    std::unique_ptr<CRzXMLElementImpl2w> parent_;
};

}  // namespace rzi

namespace rzxml_private {

// The positions removed by a range erase over count items.
struct ErasedRange {
    std::int32_t start;
    std::int32_t length;
};

// first must lie in 0 .. count - 1, else (context, 1, "starting point is out
// of range."); last is clamped to -1 .. count. first < last removes first ..
// last - 1, first > last removes last + 1 .. first, first == last nothing.
ErasedRange RangeToErase(std::int32_t first, std::int32_t last, std::int32_t count, const char* context);

}  // namespace rzxml_private

#endif
