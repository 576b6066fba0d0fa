/*
 * Passes each announced change on to both per-document stores, the kept selection and the child
 * indexes.
 */
#include "dom/RzTreeChange.h"

#include "dom/RzChildIndex.h"
#include "dom/RzXPath.h"

namespace rzxml_private {

void NoteTreeChanged(const xercesc::DOMNode* node) {
    DropKeptSelection(node);
    IndexDropAll(node);
}

void NoteNodeChanged(const xercesc::DOMNode* node) {
    DropKeptSelection(node);
    IndexNodeChanged(node);
}

xercesc::DOMNode* AppendChildNoting(xercesc::DOMNode* parent, xercesc::DOMNode* child) {
    const bool detached = child && !child->getParentNode() && child->getNodeType() != xercesc::DOMNode::DOCUMENT_FRAGMENT_NODE;
    // Announced before appendChild, while a moved child still has its old place; a detached child
    // is indexed only once it is linked in.
    if (!detached) NoteTreeChanged(parent);
    xercesc::DOMNode* appended = parent->appendChild(child);
    if (detached) {
        DropKeptSelection(parent);
        IndexChildAppended(parent, child);
    }
    return appended;
}

}  // namespace rzxml_private
