#include "dom/RzTreeCopy.h"

#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocumentFragment.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/dom/impl/DOMDocumentImpl.hpp>

#include "dom/RzTreeChange.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzSafeParser.h"

namespace rzxml_private {

namespace {

using xercesc::DOMDocument;
using xercesc::DOMElement;
using xercesc::DOMNode;

const DOMDocument* OwnerOf(const DOMNode* node) {
    return node->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<const DOMDocument*>(node)
                                                         : node->getOwnerDocument();
}

// The engine copies a document type with its entity and notation
// declarations only in the import it uses for cloning a whole document,
// which is protected; a pointer to it is formed through a derived class.
struct DocumentCloningImport : xercesc::DOMDocumentImpl {
    static DOMNode* Import(DOMDocument* target, const DOMNode* documentType) {
        using Import3 = DOMNode* (xercesc::DOMDocumentImpl::*)(const DOMNode*, bool, bool);
        const Import3 import = &DocumentCloningImport::importNode;
        auto* impl = dynamic_cast<xercesc::DOMDocumentImpl*>(target);
        if (!impl) return target->importNode(documentType, true);  // raises the engine's NOT_SUPPORTED_ERR
        return (impl->*import)(documentType, true, true);
    }
};

// An element made in target with the name and all attributes of source.
// The engine's import drops defaulted attributes, which the writer writes.
DOMElement* ImportElement(DOMDocument* target, const DOMElement* source) {
    DOMElement* copy = source->getLocalName() ? target->createElementNS(source->getNamespaceURI(), source->getNodeName())
                                              : target->createElement(source->getNodeName());
    const xercesc::DOMNamedNodeMap* attributes = source->getAttributes();
    for (XMLSize_t i = 0, count = attributes->getLength(); i < count; ++i) {
        auto* attribute = static_cast<xercesc::DOMAttr*>(target->importNode(attributes->item(i), true));
        if (attribute->getLocalName()) {
            copy->setAttributeNodeNS(attribute);
        } else {
            copy->setAttributeNode(attribute);
        }
    }
    return copy;
}

// One node copied without its children, and where its children's copies go:
// into the copy, into the parent in the copy's place (a foreign entity
// reference), or nowhere (their copies came along).
struct ShallowCopy {
    DOMNode* node;           // null: nothing to insert
    DOMNode* childrenInto;   // null: the children need no copying
};

ShallowCopy CopyOne(DOMDocument* target, const DOMNode* source, bool sameDocument, DOMNode* parent) {
    switch (source->getNodeType()) {
        case DOMNode::ELEMENT_NODE: {
            DOMNode* copy = sameDocument ? const_cast<DOMNode*>(source)->cloneNode(false)
                                         : ImportElement(target, static_cast<const DOMElement*>(source));
            return {copy, copy};
        }
        case DOMNode::ENTITY_REFERENCE_NODE:
            // In the same document the clone shows the same declaration
            // (read-only content nested no deeper than the parser allows).
            // Another document resolves the name by its own declarations, if
            // any, which need not say the same: the content is copied in
            // the reference's place.
            if (sameDocument) return {const_cast<DOMNode*>(source)->cloneNode(true), nullptr};
            return {nullptr, parent};
        case DOMNode::DOCUMENT_FRAGMENT_NODE: {
            DOMNode* copy = target->createDocumentFragment();
            return {copy, copy};
        }
        case DOMNode::ATTRIBUTE_NODE:
        case DOMNode::DOCUMENT_TYPE_NODE:
            // Attribute values and declarations are shallow.
            return {sameDocument ? const_cast<DOMNode*>(source)->cloneNode(true) : target->importNode(source, true), nullptr};
        default:
            return {sameDocument ? const_cast<DOMNode*>(source)->cloneNode(false) : target->importNode(source, false),
                    nullptr};
    }
}

struct ReleaseDocument {
    void operator()(DOMDocument* doc) const { doc->release(); }
};

}  // namespace

DOMNode* CopyNode(DOMDocument* target, const DOMNode* source, bool deep) {
    if (source->getNodeType() == DOMNode::DOCUMENT_NODE) {
        const auto* document = static_cast<const DOMDocument*>(source);
        return deep ? CopyDocument(document) : const_cast<DOMDocument*>(document)->cloneNode(false);
    }
    const bool sameDocument = OwnerOf(source) == target;
    // A top-level reference replaced by its content needs a container.
    DOMNode* holder = nullptr;
    ShallowCopy top = CopyOne(target, source, sameDocument, nullptr);
    if (!top.node) {
        holder = target->createDocumentFragment();
        top = {holder, holder};
    }
    if (!deep || !top.childrenInto) return top.node;

    struct Pending {
        const DOMNode* next;  // the next source child to copy
        DOMNode* into;        // where its copy goes
    };
    std::vector<Pending> pending{{source->getFirstChild(), top.childrenInto}};
    while (!pending.empty()) {
        Pending& at = pending.back();
        const DOMNode* child = at.next;
        if (!child) {
            pending.pop_back();
            continue;
        }
        at.next = child->getNextSibling();
        DOMNode* into = at.into;
        const ShallowCopy copy = CopyOne(target, child, sameDocument, into);
        if (copy.node) into->appendChild(copy.node);
        if (copy.childrenInto && child->getFirstChild()) pending.push_back({child->getFirstChild(), copy.childrenInto});
    }
    return top.node;
}

DOMDocument* CopyDocument(const DOMDocument* source) {
    // The engine's shallow clone makes the document with source's settings.
    std::unique_ptr<DOMDocument, ReleaseDocument> copy(
        static_cast<DOMDocument*>(const_cast<DOMDocument*>(source)->cloneNode(false)));
    for (const DOMNode* child = source->getFirstChild(); child; child = child->getNextSibling()) {
        DOMNode* childCopy = child->getNodeType() == DOMNode::DOCUMENT_TYPE_NODE
                                 ? DocumentCloningImport::Import(copy.get(), child)
                                 : CopyNode(copy.get(), child, true);
        copy->appendChild(childCopy);
    }
    return copy.release();
}

void NormalizeTree(DOMNode* node) {
    // The change is announced once, before the first node that changes.
    bool noted = false;
    const auto noteChange = [&] {
        if (!noted) NoteTreeChanged(node);
        noted = true;
    };
    DOMNode* const top = node;
    DOMNode* current = node;
    while (current) {
        if (current->getNodeType() == DOMNode::ELEMENT_NODE) {
            if (xercesc::DOMNamedNodeMap* attributes = current->getAttributes()) {
                for (XMLSize_t i = 0, count = attributes->getLength(); i < count; ++i) {
                    // A value held in one text node is normal already.
                    DOMNode* attribute = attributes->item(i);
                    const DOMNode* first = attribute->getFirstChild();
                    if (!first || !first->getNextSibling()) continue;
                    noteChange();
                    attribute->normalize();
                }
            }
        }
        // Merges each run of text children into its first node, as the
        // engine does. The merged nodes are not released: they stay owned by
        // the document, so that handles to them never come to denote nodes
        // made later in their memory.
        if (current->getNodeType() != DOMNode::ENTITY_REFERENCE_NODE) {
            DOMNode* child = current->getFirstChild();
            while (child) {
                DOMNode* next = child->getNextSibling();
                if (child->getNodeType() == DOMNode::TEXT_NODE) {
                    auto* text = static_cast<xercesc::DOMText*>(child);
                    while (next && next->getNodeType() == DOMNode::TEXT_NODE) {
                        noteChange();
                        text->appendData(next->getNodeValue());
                        DOMNode* merged = next;
                        next = next->getNextSibling();
                        current->removeChild(merged);
                    }
                }
                child = next;
            }
        }
        // The next node in document order below top, not entering entity
        // references.
        DOMNode* following =
            current->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE ? nullptr : current->getFirstChild();
        for (DOMNode* up = current; !following && up != top; up = up->getParentNode()) {
            following = up->getNextSibling();
        }
        current = following;
    }
}

void RefuseTreeDeeperThanCap(const DOMNode* node, const char* context, unsigned long code) {
    static const std::string message =
        "Tree is nested deeper than " + std::to_string(ParseLimits::kMaxDepth) + " levels";
    if (!node) return;
    // Levels of current below node; only nodes with children count, so that
    // a document at the parser's cap (elements nested kMaxDepth deep, text
    // in the innermost) passes.
    unsigned depth = 0;
    const DOMNode* current = node;
    while (current) {
        if (const DOMNode* child = current->getFirstChild()) {
            if (depth > ParseLimits::kMaxDepth) Raise(context, code, message.c_str());
            current = child;
            ++depth;
            continue;
        }
        while (current != node && !current->getNextSibling()) {
            current = current->getParentNode();
            --depth;
        }
        current = current == node ? nullptr : current->getNextSibling();
    }
}

}  // namespace rzxml_private
