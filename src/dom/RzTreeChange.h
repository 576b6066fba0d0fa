// The one way the library announces a change of a document's tree.
//
// What is kept for a document between calls (the XPath processor's own tree
// of it with the compiled expressions, and the indexes of long child lists)
// must see every change. Every operation of the library that changes a
// document's tree goes through one of the calls below.
#ifndef RZXML2_DOM_RZTREECHANGE_H
#define RZXML2_DOM_RZTREECHANGE_H

#include <xercesc/dom/DOMNode.hpp>

namespace rzxml_private {

// Any change (children, attributes, values, names) at or below node, called
// before it; node may be any node of the document, or null. Drops
// everything kept for the document.
void NoteTreeChanged(const xercesc::DOMNode* node);

// node's own name, attributes or value changed (an attribute's value, or a
// text node's data); called after the change.
void NoteNodeChanged(const xercesc::DOMNode* node);

// Appends child to parent as the DOM's appendChild does and announces it:
// a child without parent is announced as appended at the end (indexes take
// it in), anything else (a move, a document fragment) as any change.
xercesc::DOMNode* AppendChildNoting(xercesc::DOMNode* parent, xercesc::DOMNode* child);

}  // namespace rzxml_private

#endif
