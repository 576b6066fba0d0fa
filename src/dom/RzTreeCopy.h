// Copying, importing and normalising DOM trees without recursion.
//
// The engine's cloneNode, importNode and normalize recurse once per level,
// so that a tree built through the DOM operations (which cap no depth) can
// overflow the machine stack. These routines walk the tree with an explicit
// stack instead, and they keep the text a tree writes: an entity reference
// imported into another document, which cannot resolve it by the source's
// declarations, is replaced by a copy of its content.
#ifndef RZXML2_DOM_RZTREECOPY_H
#define RZXML2_DOM_RZTREECOPY_H

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace rzxml_private {

// A copy of source (with its subtree when deep) owned by target, not yet in
// its tree: a clone when source belongs to target, an import otherwise.
// Elements bring all their attributes, defaulted ones included. A document
// node gives a new document (CopyDocument). A foreign entity reference gives
// a document fragment holding copies of its content, which inserting it puts
// in the reference's place.
xercesc::DOMNode* CopyNode(xercesc::DOMDocument* target, const xercesc::DOMNode* source, bool deep);

// A new document with copies of the children of source (its document type
// with the entity and notation declarations included) and source's XML
// version, encoding and standalone setting. The caller releases it.
xercesc::DOMDocument* CopyDocument(const xercesc::DOMDocument* source);

// What DOMNode::normalize does in the engine (adjacent text nodes merged,
// attribute values normalised), at any depth. Entity references are left as
// they are: their content belongs to the declaration.
void NormalizeTree(xercesc::DOMNode* node);

// Operations that go through an engine recursing once per level (XPath
// evaluation, transformation) call this first: a tree below node nested
// deeper than the parser's cap (ParseLimits::kMaxDepth elements below a
// document) raises
// (context, code, "Tree is nested deeper than 10000 levels"). The check
// walks the tree once, without recursion.
void RefuseTreeDeeperThanCap(const xercesc::DOMNode* node, const char* context, unsigned long code);

}  // namespace rzxml_private

#endif
