// XPath selection over the parser DOM.
#ifndef RZXML2_DOM_RZXPATH_H
#define RZXML2_DOM_RZXPATH_H

#include <vector>

#include <xercesc/dom/DOMNode.hpp>

#include "dom/RzTreeChange.h"
#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// Context text of every selection error.
inline constexpr const char* kSelectContext = "CRzXMLNodeImpl2w::SelectNodes()";

// Makes the processor's process-wide XPath function table (and its number
// constants) on first use.
void EnsureXPathEngine();

// Evaluates expression with Xalan-C, context node `context`; prefixes
// resolve through the namespace declarations in scope at the document
// element. Appends the selected nodes to out, in the processor's order
// (document order for location paths). Raises CRzXMLException2w with
// kSelectContext: 1010 with the processor's message for XPath errors,
// 1010 "The specified xpath query does not return a node set." for other
// result types, 1010 "Document node is NULL." without a document.
void SelectWithXalan(const xercesc::DOMNode* context, const rzi::wstring& expression,
                     std::vector<xercesc::DOMNode*>& out);

// SelectWithXalan over the processor's wrapper of the DOM only. (The
// selection itself evaluates over the processor's own tree built from the
// DOM whenever that tree holds the DOM's nodes one for one, and this is its
// reference; and over that tree for a DOM with entity references, whose
// contents the wrapper leaves out of child steps and string values.)
void SelectWithXalanOverWrapper(const xercesc::DOMNode* context, const rzi::wstring& expression,
                                std::vector<xercesc::DOMNode*>& out);

// Forgets what the selection keeps for node's document (node may be null);
// the change funnel (RzTreeChange.h) calls it.
void DropKeptSelection(const xercesc::DOMNode* node);

// Whether the selection keeps the processor's own tree of node's document
// (made by a selection on the processor's route, kept until the document
// changes).
bool KeepsTreeFor(const xercesc::DOMNode* node);

// The selection every node handle uses: the direct evaluator for simple
// paths, Xalan for everything else. firstOnly: only the first node in
// document order is wanted (out holds at most one node).
void SelectNodesFromDOM(const xercesc::DOMNode* context, const rzi::wstring& expression, bool firstOnly,
                        std::vector<xercesc::DOMNode*>& out);

}  // namespace rzxml_private

#endif
