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

class RZXML2_API CRzXMLElement2w : public CRzXMLNode2w {
public:
    class element_iterator;
    class attr_iterator;

    CRzXMLElement2w(const CRzXMLElement2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLElement2w(CRzXMLElement2w&& other) noexcept;
    CRzXMLElement2w& operator=(CRzXMLElement2w&& other) noexcept;
    // Over node's DOM node when it is an element, else bound to no node.
    CRzXMLElement2w(const CRzXMLNode2w& node);
    ~CRzXMLElement2w() override;

    virtual CRzXMLElement2w& operator=(const CRzXMLElement2w& other);
    virtual wstring GetAttribute(const wstring& name) const;
    virtual element_iterator GetParentIterator();
    virtual element_iterator GetSiblingIterator();
    virtual bool HasParent() const;
    virtual void SetAttribute(const wstring& name, const wstring& value);
    virtual void RemoveAttribute(const wstring& name);
    virtual CRzXMLElement2w AddChildNode(const CRzXMLElement2w& element, bool flag);
    virtual CRzXMLElement2w AddChildNode(const wstring& name);
    virtual element_iterator insert(element_iterator position, const CRzXMLElement2w& element, bool flag);
    virtual element_iterator insert(element_iterator position, const wstring& name);
    virtual element_iterator begin();
    virtual element_iterator end();
    virtual element_iterator find(const wstring& name);
    virtual bool empty() const;
    virtual element_iterator erase(element_iterator first, element_iterator last);
    virtual element_iterator erase(element_iterator position);
    virtual attr_iterator attr_begin();
    virtual attr_iterator attr_end();
    virtual attr_iterator attr_find(const wstring& name);
    virtual bool attr_empty() const;
    virtual attr_iterator attr_erase(attr_iterator first, attr_iterator last);
    virtual attr_iterator attr_erase(attr_iterator position);

    // The element's attributes for a range-for: attr_begin() to attr_end().
    class attr_range;
    attr_range attributes();

protected:
    CRzXMLElement2w();  // bound to no node (plain node implementation)
    explicit CRzXMLElement2w(const CRzXMLElementImpl2w& impl);

private:
    friend struct rzxml_private::HandleAccess;
    friend class element_iteratorImpl2w;
};

class RZXML2_API CRzXMLAttr2w : public CRzXMLNode2w {
public:
    CRzXMLAttr2w(const CRzXMLAttr2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLAttr2w(CRzXMLAttr2w&& other) noexcept;
    CRzXMLAttr2w& operator=(CRzXMLAttr2w&& other) noexcept;
    // Over node's DOM node when it is an attribute, else bound to no node.
    CRzXMLAttr2w(const CRzXMLNode2w& node);
    CRzXMLAttr2w& operator=(const CRzXMLAttr2w& other);
    ~CRzXMLAttr2w() override;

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

    element_iterator();  // no position; assign a positioned iterator before use
    element_iterator(const element_iterator& other);
    virtual ~element_iterator();

    virtual element_iterator& operator+=(unsigned long n);
    // Moves this iterator n positions forward, like +=, and returns it.
    virtual element_iterator& operator[](unsigned long n);
    virtual element_iterator& operator-=(unsigned long n);
    virtual element_iterator operator++(int);
    virtual element_iterator& operator++();
    virtual element_iterator operator--(int);
    virtual element_iterator& operator--();
    virtual bool operator==(const element_iterator& other) const;
    virtual bool operator!=(const element_iterator& other) const;
    virtual element_iterator& operator=(const element_iterator& other);
    // The same element object on every dereference, re-pointed each time.
    virtual CRzXMLElement2w& operator*();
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
    virtual CRzXMLAttr2w& operator*();
    virtual CRzXMLAttr2w* operator->();
    virtual bool operator==(const attr_iterator& other) const;
    virtual bool operator!=(const attr_iterator& other) const;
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
// attribute handles; each holds a wide handle of its own wide class.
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

}  // namespace rzi

#endif
