// The library's access to handle internals, and the document rules shared by
// every operation that moves nodes between trees.
#include "dom/RzXMLDomImpl.h"

#include <xercesc/dom/DOMDocument.hpp>

#include "dom/RzTreeCopy.h"

namespace rzxml_private {

using rzi::CRzXMLAttr2w;
using rzi::CRzXMLAttrImpl2w;
using rzi::CRzXMLDocument2w;
using rzi::CRzXMLDocumentImpl2w;
using rzi::CRzXMLElement2w;
using rzi::CRzXMLElementImpl2w;
using rzi::CRzXMLNode2w;
using rzi::CRzXMLNodeImpl2w;

// Each factory wraps the engine node in the implementation class of its kind, then in the public
// handle. The kind is taken from the function called and no node type is checked here, so the
// caller must pass a node of that kind.
CRzXMLNode2w HandleAccess::MakeNode(xercesc::DOMNode* node) { return CRzXMLNode2w(CRzXMLNodeImpl2w(node)); }

CRzXMLElement2w HandleAccess::MakeElement(xercesc::DOMNode* node) {
    return CRzXMLElement2w(CRzXMLElementImpl2w(node));
}

CRzXMLAttr2w HandleAccess::MakeAttr(xercesc::DOMNode* node) { return CRzXMLAttr2w(CRzXMLAttrImpl2w(node)); }

CRzXMLDocument2w HandleAccess::MakeDocument(const CRzXMLDocumentImpl2w& impl) { return CRzXMLDocument2w(impl); }

// The AdoptImpl tag selects the handle constructor that takes the implementation by pointer, where
// MakeDocument passes a reference.
CRzXMLDocument2w HandleAccess::AdoptDocument(CRzXMLDocumentImpl2w* impl) {
    return CRzXMLDocument2w(impl, CRzXMLNode2w::AdoptImpl{});
}

CRzXMLDocumentImpl2w& HandleAccess::DocumentImpl(const CRzXMLDocument2w& doc) { return doc.DocImpl(); }

xercesc::DOMDocument* DocumentOf(const xercesc::DOMNode* node) {
    if (!node) return nullptr;
    auto* n = const_cast<xercesc::DOMNode*>(node);
    // In the DOM a document has no owner document, so it has to answer for itself.
    if (n->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE) return static_cast<xercesc::DOMDocument*>(n);
    return n->getOwnerDocument();
}

xercesc::DOMNode* ImportIfForeign(xercesc::DOMDocument* target, xercesc::DOMNode* newChild) {
    // A child already in target comes back as it is, so inserting it moves it; a foreign one is
    // deep-copied and its source tree stays whole.
    if (!newChild || DocumentOf(newChild) == target) return newChild;
    return CopyNode(target, newChild, true);
}

}  // namespace rzxml_private
