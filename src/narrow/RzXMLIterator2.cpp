// The narrow element and attribute iterators. Each forwards to a wide
// iterator; a dereference makes a new narrow object over the wide one and
// keeps it until the next dereference or the iterator's end.
#include "narrow/RzNarrowForward.h"

namespace rzi {

using rzxml_private::NarrowAccess;
using namespace rzxml_private::narrow;

// The members of narrow iterator I (class name C) over wide iterator W yielding narrow
// Item objects. Movement and comparison are guarded; assignment is not.
#define RZXML2_NARROW_ITERATOR(I, C, W, Item)                                                               \
    I::C() : wide_(new W()) {}                                                                           \
    I::C(const I& other) : wide_(new W(*other.wide_)) {}                                                 \
    I::C(const W& wide) : wide_(new W(wide)) {}                                                          \
    I::C(W* ownedWide, AdoptWide) : wide_(ownedWide) {}                                                  \
    I::~C() = default;                                                                                   \
    I& I::operator+=(unsigned long n) {                                                                  \
        Forward([&](auto&... a) { wide_->operator+=(a...); }, n);                                        \
        return *this;                                                                                    \
    }                                                                                                    \
    I& I::operator[](unsigned long n) {                                                                  \
        Forward([&](auto&... a) { wide_->operator[](a...); }, n);                                        \
        return *this;                                                                                    \
    }                                                                                                    \
    I& I::operator-=(unsigned long n) {                                                                  \
        Forward([&](auto&... a) { wide_->operator-=(a...); }, n);                                        \
        return *this;                                                                                    \
    }                                                                                                    \
    I I::operator++(int) { return Forward([&] { return (*wide_)++; }); }                                 \
    I& I::operator++() {                                                                                 \
        Forward([&] { ++*wide_; });                                                                      \
        return *this;                                                                                    \
    }                                                                                                    \
    I I::operator--(int) { return Forward([&] { return (*wide_)--; }); }                                 \
    I& I::operator--() {                                                                                 \
        Forward([&] { --*wide_; });                                                                      \
        return *this;                                                                                    \
    }                                                                                                    \
    bool I::operator==(const I& other) const { return Forward([&] { return *wide_ == *other.wide_; }); } \
    bool I::operator!=(const I& other) const { return Forward([&] { return *wide_ != *other.wide_; }); } \
    I& I::operator=(const I& other) {                                                                    \
        if (this != &other) wide_.reset(new W(*other.wide_));                                            \
        return *this;                                                                                    \
    }                                                                                                    \
    Item& I::operator*() {                                                                               \
        current_.reset(Guarded([&] { return NarrowAccess::New(**wide_); }));                             \
        return *current_;                                                                                \
    }                                                                                                    \
    Item* I::operator->() { return &**this; }

// operator* builds the new item before reset() drops the old one, so a failed dereference keeps
// the previous item. Because operator-> goes through operator*, it also replaces the item: after
// auto& e = *it, a later it->... leaves e dangling. Moving the iterator does not touch current_,
// so e survives ++it until the next dereference. Copying an iterator copies its position but not
// its item. operator[] returns the iterator itself, so it[2] must still be dereferenced to reach
// an item. The postfix forms return a separate iterator built from the wide result.
RZXML2_NARROW_ITERATOR(CRzXMLElement2::element_iterator, element_iterator, CRzXMLElement2w::element_iterator,
                       CRzXMLElement2)
RZXML2_NARROW_ITERATOR(CRzXMLElement2::attr_iterator, attr_iterator, CRzXMLElement2w::attr_iterator, CRzXMLAttr2)

#undef RZXML2_NARROW_ITERATOR

}  // namespace rzi
