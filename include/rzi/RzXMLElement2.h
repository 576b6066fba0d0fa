// CRzXMLElement2w and CRzXMLAttr2w: handles to element and attribute nodes,
// with the index-based iterators over an element's child elements and
// attributes.
#ifndef RZI_RZXMLELEMENT2_H
#define RZI_RZXMLELEMENT2_H

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLElementImpl2w;
class CRzXMLAttrImpl2w;
class element_iteratorImpl2w;
class attr_iteratorImpl2w;
class CRzXMLAttr2w;

// A handle to an element: the node operations plus attributes by name, the
// element's text, appending children, and index-based iterators over its
// child elements (begin/end/find/insert/erase) and its attributes (the attr_
// family). Shallow like every handle; an empty one raises code 8 "Node was
// not initialized" from every operation. Iterators are not told about
// changes made by other routes: an old iterator keeps its count (or its
// attribute list) and never meets a fresh end() after such a change.
class RZXML2_API CRzXMLElement2w : public CRzXMLNode2w {
public:
    // A position among the element children of one parent element.
    class element_iterator;
    // A position in a list of an element's attributes.
    class attr_iterator;

    // Another handle to other's element.
    CRzXMLElement2w(const CRzXMLElement2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLElement2w(CRzXMLElement2w&& other) noexcept;
    CRzXMLElement2w& operator=(CRzXMLElement2w&& other) noexcept;
    // Over node's DOM node when it is an element, else bound to no node (a
    // text node, say, gives an empty element handle without error). An empty
    // node raises 8 with context "CRzXMLNodeImpl2w::GetNodeType()".
    CRzXMLElement2w(const CRzXMLNode2w& node);
    ~CRzXMLElement2w() override;

    // Points this handle at other's element; self-assignment does nothing.
    virtual CRzXMLElement2w& operator=(const CRzXMLElement2w& other);
    // The value of the attribute with this qualified name; the empty string
    // when there is none (indistinguishable from an empty value: use
    // attr_find to tell them apart).
    virtual wstring GetAttribute(const wstring& name) const;
    // A position over the grandparent's child elements, at this element's
    // parent. Code 1 "Current node is at root, can not get parent iterator."
    // for the document element (or a detached one), "The parent node is
    // root, can not get parent iterator." for a child of the document element.
    virtual element_iterator GetParentIterator();
    // A position over the parent's child elements, at this element. Code 1
    // "Current node is at root, can not get sibling iterator." when HasParent
    // is false.
    virtual element_iterator GetSiblingIterator();
    // True when the parent is an element; false for the document element
    // and for an element not attached to a tree.
    virtual bool HasParent() const;
    // Creates the attribute or replaces its value. A name that is not an XML
    // name raises DOM code 5 "DOM Error: ...".
    virtual void SetAttribute(const wstring& name, const wstring& value);
    // Removes the attribute with this qualified name; an absent one is no
    // error.
    virtual void RemoveAttribute(const wstring& name);
    // Appends element as the last child and returns a handle to what was
    // appended: a deep copy when element belongs to another document (the
    // source stays unchanged), else element itself, moved from where it was.
    // flag has no effect. An empty element raises 8.
    virtual CRzXMLElement2w AddChildNode(const CRzXMLElement2w& element, bool flag);
    // Creates an element with this name, appends it as the last child and
    // returns it. An invalid name raises DOM code 5 with context
    // "element_iteratorImpl2w::insert()".
    virtual CRzXMLElement2w AddChildNode(const wstring& name);
    // Inserts element before position's element (appends when position is at
    // the end, at -1 or over no children), deep-copying a node of another
    // document; acts on the parent position belongs to, not on this element.
    // Returns position brought up to date, at the inserted element; the
    // iterator passed in is not. flag has no effect.
    virtual element_iterator insert(element_iterator position, const CRzXMLElement2w& element, bool flag);
    // As above with a new element of this name; an invalid name raises DOM
    // code 5 and inserts nothing.
    virtual element_iterator insert(element_iterator position, const wstring& name);
    // The position of the first child element (equal to end() when there is
    // none). Counts the child elements once.
    virtual element_iterator begin();
    // The position after the last child element. Each call counts the
    // children again: keep it outside a loop condition in long loops.
    virtual element_iterator end();
    // The first child element (direct children only) whose qualified name is
    // exactly name, or end().
    virtual element_iterator find(const wstring& name);
    // True when the element has no child elements (text may be present).
    virtual bool empty() const;
    // Removes the child elements from first's position up to, not including,
    // last's (positions are taken from this element; last is clamped to the
    // end). first == last removes nothing and returns begin(); first after
    // last removes last + 1 .. first. Returns the position after the range.
    // first out of range: code 1 "starting point is out of range.".
    virtual element_iterator erase(element_iterator first, element_iterator last);
    // Removes position's element from position's parent and returns the
    // position now at the following element (or the end). The removed node
    // stays owned by the document. Code 1 "child element list is empty" or
    // "iterator is out of range", context "element_iteratorImpl2w::erase()".
    virtual element_iterator erase(element_iterator position);
    // The position of the first attribute, over a list of the element's
    // attributes taken now (namespace declarations included, in the parser's
    // order).
    virtual attr_iterator attr_begin();
    // The position after the last attribute.
    virtual attr_iterator attr_end();
    // The attribute whose qualified name is exactly name, or attr_end().
    virtual attr_iterator attr_find(const wstring& name);
    // True when the element has no attributes.
    virtual bool attr_empty() const;
    // Removes the attributes from first up to, not including, last (chosen as
    // for erase) from this element. Returns the first position of the list as
    // it was before, which still lists the removed attributes. first out of
    // range: code 1 "starting point is out of range.".
    virtual attr_iterator attr_erase(attr_iterator first, attr_iterator last);
    // Removes position's attribute from its element and returns position, now
    // at the following attribute. Over no attributes it returns position
    // unchanged; an index out of range raises code 1 "iterator is out of
    // range".
    virtual attr_iterator attr_erase(attr_iterator position);

    // The element's attributes for a range-for: attr_begin() to attr_end().
    class attr_range;
    // `for (CRzXMLAttr2w& a : element.attributes())` visits every attribute,
    // from a list taken when the call is made.
    attr_range attributes();

protected:
    CRzXMLElement2w();  // bound to no node (plain node implementation)
    explicit CRzXMLElement2w(const CRzXMLElementImpl2w& impl);

private:
    friend struct rzxml_private::HandleAccess;
    friend class element_iteratorImpl2w;
};

// A handle to an attribute node. Its name and value are the node's
// (GetName, GetValue, SetValue); it has no parent, only an owner element.
class RZXML2_API CRzXMLAttr2w : public CRzXMLNode2w {
public:
    // Another handle to other's attribute.
    CRzXMLAttr2w(const CRzXMLAttr2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLAttr2w(CRzXMLAttr2w&& other) noexcept;
    CRzXMLAttr2w& operator=(CRzXMLAttr2w&& other) noexcept;
    // Over node's DOM node when it is an attribute, else bound to no node.
    CRzXMLAttr2w(const CRzXMLNode2w& node);
    // Points this handle at other's attribute.
    CRzXMLAttr2w& operator=(const CRzXMLAttr2w& other);
    ~CRzXMLAttr2w() override;

    // The element that carries the attribute; an empty handle when it
    // belongs to no element. An empty attribute handle raises 8.
    virtual CRzXMLElement2w GetOwnerElement() const;

protected:
    CRzXMLAttr2w();
    explicit CRzXMLAttr2w(const CRzXMLAttrImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

// Positions run from -1 (before the first) to the count (the end position).
// An input iterator for the standard algorithms: every dereference re-points
// the one element object the iterator owns.
class RZXML2_API CRzXMLElement2w::element_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CRzXMLElement2w;
    using difference_type = std::ptrdiff_t;
    using pointer = CRzXMLElement2w*;
    using reference = CRzXMLElement2w&;

    // No position: any operation but copying and assignment raises code 8
    // "Node was not initialized"; assign a positioned iterator before use.
    element_iterator();  // no position; assign a positioned iterator before use
    // The same parent and position (the copy is not updated by the other's
    // insert or erase).
    element_iterator(const element_iterator& other);
    virtual ~element_iterator();

    // Moves n positions forward, stopping at the end; returns this iterator.
    virtual element_iterator& operator+=(unsigned long n);
    // Moves this iterator n positions forward, like +=, and returns it.
    virtual element_iterator& operator[](unsigned long n);
    // Moves n positions back, stopping at -1; returns this iterator.
    virtual element_iterator& operator-=(unsigned long n);
    // Moves forward one position and returns a copy of the old one.
    virtual element_iterator operator++(int);
    // Moves to the next child element; at the end it stays there, from -1 it
    // goes to the first.
    virtual element_iterator& operator++();
    // Moves back one position and returns a copy of the old one.
    virtual element_iterator operator--(int);
    // Moves to the previous child element: from the end to the last one,
    // from the first to -1 (before the first), where it stays.
    virtual element_iterator& operator--();
    // Same parent element, same index and same child count. An iterator made
    // before the children changed by another route keeps its old count and
    // so never equals a fresh end().
    virtual bool operator==(const element_iterator& other) const;
    virtual bool operator!=(const element_iterator& other) const;
    // Takes other's parent and position.
    virtual element_iterator& operator=(const element_iterator& other);
    // The element at the position: the same element object on every
    // dereference, re-pointed each time, so a reference kept from an earlier
    // dereference follows the iterator. Outside 0 .. count - 1 raises code 1
    // "Index is out of range, current index = n" (with a line feed at the
    // end), context "element_iteratorImpl2w::operator*()".
    virtual CRzXMLElement2w& operator*();
    // The address of what operator* returns, after the same checks.
    virtual CRzXMLElement2w* operator->();

private:
    explicit element_iterator(const CRzXMLElement2w& parent);
    explicit element_iterator(const element_iteratorImpl2w& impl);
    element_iteratorImpl2w& Impl() const;
    // Raises (context, 8, "Node was not initialized") without a position.
    element_iteratorImpl2w& Impl(const char* context) const;

    element_iteratorImpl2w* impl_;

    friend class CRzXMLElement2w;
    friend struct rzxml_private::HandleAccess;
};

// Holds the list of the element's attributes taken when it was made; an
// input iterator for the standard algorithms, whose dereference is an entry
// of that list.
class RZXML2_API CRzXMLElement2w::attr_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CRzXMLAttr2w;
    using difference_type = std::ptrdiff_t;
    using pointer = CRzXMLAttr2w*;
    using reference = CRzXMLAttr2w&;

    // No position: any operation but copying and assignment raises code 8
    // "Node was not initialized"; assign a positioned iterator before use.
    attr_iterator();
    // A copy of other's list and position.
    attr_iterator(const attr_iterator& other);
    virtual ~attr_iterator();

    // Moves n positions forward, stopping at the end; returns this iterator.
    virtual attr_iterator& operator+=(unsigned long n);
    // Moves this iterator n positions forward, like +=, and returns it.
    virtual attr_iterator& operator[](unsigned long n);
    // Moves n positions back, stopping at -1; returns this iterator.
    virtual attr_iterator& operator-=(unsigned long n);
    // Moves forward one position and returns a copy of the old one.
    virtual attr_iterator operator++(int);
    // Moves to the next attribute, never past the end.
    virtual attr_iterator& operator++();
    // Moves back one position and returns a copy of the old one.
    virtual attr_iterator operator--(int);
    // Moves to the previous attribute, never before -1.
    virtual attr_iterator& operator--();
    // The list entry at the position. Outside 0 .. size - 1 raises code 1
    // "Index is out of range, current index = n" (with a line feed at the
    // end), context "attr_iteratorImpl2w::operator*()".
    virtual CRzXMLAttr2w& operator*();
    // The address of what operator* returns, after the same checks.
    virtual CRzXMLAttr2w* operator->();
    // Same element and same index; the lists are not compared.
    virtual bool operator==(const attr_iterator& other) const;
    virtual bool operator!=(const attr_iterator& other) const;
    // Takes a copy of other's list and position.
    virtual attr_iterator& operator=(const attr_iterator& other);

private:
    explicit attr_iterator(const CRzXMLElement2w& parent);
    explicit attr_iterator(const attr_iteratorImpl2w& impl);
    attr_iteratorImpl2w& Impl() const;
    // Raises (context, 8, "Node was not initialized") without a position.
    attr_iteratorImpl2w& Impl(const char* context) const;

    attr_iteratorImpl2w* impl_;

    friend class CRzXMLElement2w;
    friend struct rzxml_private::HandleAccess;
};

// The pair of positions attributes() returns, for a range-for.
class RZXML2_API CRzXMLElement2w::attr_range {
public:
    attr_range(attr_iterator first, attr_iterator last) : first_(first), last_(last) {}
    attr_iterator begin() const { return first_; }
    attr_iterator end() const { return last_; }

private:
    attr_iterator first_;
    attr_iterator last_;
};

inline CRzXMLElement2w::attr_range CRzXMLElement2w::attributes() { return attr_range(attr_begin(), attr_end()); }

}  // namespace rzi

namespace rzi {

class CRzXMLAttr2;

// CRzXMLElement2 and CRzXMLAttr2: the narrow (UTF-8) twins of the element and
// attribute handles; each holds a wide handle of its own wide class and
// forwards every operation to it with UTF-8 text, raising the wide twin's
// errors as CRzXMLException2.
class RZXML2_API CRzXMLElement2 : public CRzXMLNode2 {
public:
    class element_iterator;
    class attr_iterator;

    CRzXMLElement2(const CRzXMLElement2& other);
    // Over node's DOM node when it is an element, else bound to no node.
    CRzXMLElement2(const CRzXMLNode2& node);
    ~CRzXMLElement2() override;

    virtual CRzXMLElement2& operator=(const CRzXMLElement2& other);
    virtual std::string GetAttribute(const std::string& name) const;
    virtual element_iterator GetParentIterator();
    virtual element_iterator GetSiblingIterator();
    virtual bool HasParent() const;
    virtual void SetAttribute(const std::string& name, const std::string& value);
    virtual void RemoveAttribute(const std::string& name);
    virtual CRzXMLElement2 AddChildNode(const CRzXMLElement2& element, bool flag);
    virtual CRzXMLElement2 AddChildNode(const std::string& name);
    virtual element_iterator insert(element_iterator position, const CRzXMLElement2& element, bool flag);
    virtual element_iterator insert(element_iterator position, const std::string& name);
    virtual element_iterator begin();
    virtual element_iterator end();
    virtual element_iterator find(const std::string& name);
    virtual bool empty() const;
    virtual element_iterator erase(element_iterator first, element_iterator last);
    virtual element_iterator erase(element_iterator position);
    virtual attr_iterator attr_begin();
    virtual attr_iterator attr_end();
    virtual attr_iterator attr_find(const std::string& name);
    virtual bool attr_empty() const;
    virtual attr_iterator attr_erase(attr_iterator first, attr_iterator last);
    virtual attr_iterator attr_erase(attr_iterator position);

    // The element's attributes for a range-for: attr_begin() to attr_end().
    class attr_range;
    attr_range attributes();

protected:
    CRzXMLElement2();  // bound to no node
    explicit CRzXMLElement2(const CRzXMLElement2w& wide);

private:
    CRzXMLElement2(CRzXMLNode2w* ownedWide, AdoptWide);
    CRzXMLElement2w& Wide() const;

    friend struct rzxml_private::NarrowAccess;
};

class RZXML2_API CRzXMLAttr2 : public CRzXMLNode2 {
public:
    CRzXMLAttr2(const CRzXMLAttr2& other);
    // Over node's DOM node when it is an attribute, else bound to no node.
    CRzXMLAttr2(const CRzXMLNode2& node);
    explicit CRzXMLAttr2(const CRzXMLAttr2w& wide);
    CRzXMLAttr2& operator=(const CRzXMLAttr2& other);
    ~CRzXMLAttr2() override;

    virtual CRzXMLElement2 GetOwnerElement() const;

protected:
    CRzXMLAttr2();

private:
    CRzXMLAttr2(CRzXMLNode2w* ownedWide, AdoptWide);

    friend struct rzxml_private::NarrowAccess;
};

// The narrow iterators forward to a wide iterator. A dereference makes a new
// narrow element (attribute) that lives until the next dereference of the
// same iterator or the iterator's end.
class RZXML2_API CRzXMLElement2::element_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CRzXMLElement2;
    using difference_type = std::ptrdiff_t;
    using pointer = CRzXMLElement2*;
    using reference = CRzXMLElement2&;

    element_iterator();  // no position; assign a positioned iterator before use
    element_iterator(const element_iterator& other);
    virtual ~element_iterator();

    virtual element_iterator& operator+=(unsigned long n);
    virtual element_iterator& operator[](unsigned long n);
    virtual element_iterator& operator-=(unsigned long n);
    virtual element_iterator operator++(int);
    virtual element_iterator& operator++();
    virtual element_iterator operator--(int);
    virtual element_iterator& operator--();
    virtual bool operator==(const element_iterator& other) const;
    virtual bool operator!=(const element_iterator& other) const;
    virtual element_iterator& operator=(const element_iterator& other);
    virtual CRzXMLElement2& operator*();
    virtual CRzXMLElement2* operator->();

private:
    struct AdoptWide {};
    element_iterator(CRzXMLElement2w::element_iterator* ownedWide, AdoptWide);
    explicit element_iterator(const CRzXMLElement2w::element_iterator& wide);

    std::unique_ptr<CRzXMLElement2w::element_iterator> wide_;
    std::unique_ptr<CRzXMLElement2> current_;  // made by the last dereference

    friend struct rzxml_private::NarrowAccess;
};

class RZXML2_API CRzXMLElement2::attr_iterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CRzXMLAttr2;
    using difference_type = std::ptrdiff_t;
    using pointer = CRzXMLAttr2*;
    using reference = CRzXMLAttr2&;

    attr_iterator();
    attr_iterator(const attr_iterator& other);
    virtual ~attr_iterator();

    virtual attr_iterator& operator+=(unsigned long n);
    virtual attr_iterator& operator[](unsigned long n);
    virtual attr_iterator& operator-=(unsigned long n);
    virtual attr_iterator operator++(int);
    virtual attr_iterator& operator++();
    virtual attr_iterator operator--(int);
    virtual attr_iterator& operator--();
    virtual CRzXMLAttr2& operator*();
    virtual CRzXMLAttr2* operator->();
    virtual bool operator==(const attr_iterator& other) const;
    virtual bool operator!=(const attr_iterator& other) const;
    virtual attr_iterator& operator=(const attr_iterator& other);

private:
    struct AdoptWide {};
    attr_iterator(CRzXMLElement2w::attr_iterator* ownedWide, AdoptWide);
    explicit attr_iterator(const CRzXMLElement2w::attr_iterator& wide);

    std::unique_ptr<CRzXMLElement2w::attr_iterator> wide_;
    std::unique_ptr<CRzXMLAttr2> current_;  // made by the last dereference

    friend struct rzxml_private::NarrowAccess;
};

class RZXML2_API CRzXMLElement2::attr_range {
public:
    attr_range(attr_iterator first, attr_iterator last) : first_(first), last_(last) {}
    attr_iterator begin() const { return first_; }
    attr_iterator end() const { return last_; }

private:
    attr_iterator first_;
    attr_iterator last_;
};

inline CRzXMLElement2::attr_range CRzXMLElement2::attributes() { return attr_range(attr_begin(), attr_end()); }

}  // namespace rzi

#endif
