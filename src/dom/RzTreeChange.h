// The one way the library announces a change of a document's tree.
#ifndef RZXML2_DOM_RZTREECHANGE_H
#define RZXML2_DOM_RZTREECHANGE_H

#include <xercesc/dom/DOMNode.hpp>

namespace rzxml_private {

// Forgets what the XPath selection keeps for node's document (the
// processor's own tree of it and the compiled expressions), so that the next
// selection sees the document as it is. Every operation of the library that
// changes a document's tree (children, attributes, values, names) calls it
// before the change; node may be any node of the document, or null.
void NoteTreeChanged(const xercesc::DOMNode* node);

}  // namespace rzxml_private

#endif
