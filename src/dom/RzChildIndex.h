// Indexes of a parent's element children by the value of one attribute.
//
// A lookup such as /orders/order[@id='o42'] among many siblings scans them
// all; a data store built by creation paths makes one such lookup per record
// and so grows with the square of its size. After the same lookup has
// scanned a long list of children twice, the children are indexed by
// (element name, attribute name) and later lookups read their candidates
// from the index. An index is kept up to date when a child is appended at
// the end or a child's own attributes, name or value change (the common
// changes while a store is filled); every other change of the document's
// tree drops all indexes of the document (see RzTreeChange.h).
//
// Names here are node names (qualified names as written); an index gives
// candidates only, which the caller still tests in full.
#ifndef RZXML2_DOM_RZCHILDINDEX_H
#define RZXML2_DOM_RZCHILDINDEX_H

#include <cstddef>
#include <string_view>
#include <vector>

#include <xercesc/dom/DOMNode.hpp>

namespace rzxml_private {

// A list of children shorter than this is scanned, never indexed.
inline constexpr std::size_t kIndexedChildrenMin = 64;

// The outcome of a lookup.
enum class IndexAnswer {
    kNotIndexed,  // no index: the caller scans the children
    kUnsure,      // parent has an entity reference child, whose content an index does not see
    kFound,       // out holds the candidates
};

// Appends to out, in document order, every element child of parent named
// elementName that has an attribute named attributeName with this value.
IndexAnswer IndexedChildren(const xercesc::DOMNode* parent, std::u16string_view elementName,
                            std::u16string_view attributeName, std::u16string_view value,
                            std::vector<xercesc::DOMNode*>& out);

// Records that a scan for this lookup went through childrenScanned
// children of parent; the second scan of at least kIndexedChildrenMin
// children indexes them.
void NoteChildrenScanned(const xercesc::DOMNode* parent, std::u16string_view elementName,
                         std::u16string_view attributeName, std::size_t childrenScanned);

// How many indexes node's document holds (for tests).
std::size_t ChildIndexCount(const xercesc::DOMNode* node);

// Change hooks (the change funnel calls them).
// child, which had no parent, is now the last child of parent.
void IndexChildAppended(const xercesc::DOMNode* parent, const xercesc::DOMNode* child);
// node's own name, attributes or value changed (for an attribute, or text
// inside one: its element's attributes changed).
void IndexNodeChanged(const xercesc::DOMNode* node);
// Any other change: every index of node's document is dropped.
void IndexDropAll(const xercesc::DOMNode* node);

}  // namespace rzxml_private

#endif
