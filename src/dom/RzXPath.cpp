// XPath selection with Xalan-C over the parser's DOM tree.
#include "dom/RzXPath.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/XSLException.hpp>
#include <xalanc/XPath/ElementPrefixResolverProxy.hpp>
#include <xalanc/XPath/NodeRefListBase.hpp>
#include <xalanc/XPath/XObject.hpp>
#include <xalanc/XPath/XObjectFactoryDefault.hpp>
#include <xalanc/XPath/XPath.hpp>
#include <xalanc/XPath/XPathConstructionContextDefault.hpp>
#include <xalanc/XPath/XPathEnvSupportDefault.hpp>
#include <xalanc/XPath/XPathExecutionContextDefault.hpp>
#include <xalanc/XPath/XPathFactoryDefault.hpp>
#include <xalanc/XPath/XPathInit.hpp>
#include <xalanc/XPath/XPathParserException.hpp>
#include <xalanc/XPath/XPathProcessorImpl.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDOMSupport.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDocument.hpp>
#include <xalanc/XercesParserLiaison/XercesDOMSupport.hpp>
#include <xalanc/XercesParserLiaison/XercesDocumentWrapper.hpp>
#include <xalanc/XercesParserLiaison/XercesParserLiaison.hpp>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "dom/RzFastPath.h"
#include "dom/RzTreeCopy.h"
#include "dom/RzSourceTree.h"
#include "dom/RzXMLDomImpl.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"

namespace rzxml_private {

namespace xalan = xalanc;

namespace {

// The process-wide XPath function table: made by the first selection,
// destroyed when the library is unloaded.
std::once_flag gXPathInitOnce;
std::unique_ptr<xalan::XPathInit> gXPathInit;

// The block sizes of the per-call object factory: strings, numbers, node
// sets and node-set proxies.
constexpr xalan::XObjectFactoryDefault::size_type kStringBlock = 10, kNumberBlock = 10, kNodeSetBlock = 10,
                                                  kNodeProxyBlock = 5;

// The processor reports compile errors by throwing; the default context also
// prints them to the standard error stream, which a library must not do.
class QuietConstructionContext : public xalan::XPathConstructionContextDefault {
public:
    using XPathConstructionContextDefault::XPathConstructionContextDefault;

    void problem(eSource, eClassification classification, const xalan::XalanDOMString& msg,
                 const xalan::Locator* locator, const xalan::XalanNode*) override {
        if (classification == eError) throw xalan::XPathParserException(msg, getMemoryManager(), locator);
    }
    void problem(eSource, eClassification classification, const xalan::XalanDOMString& msg,
                 const xalan::XalanNode*) override {
        if (classification == eError) throw xalan::XPathParserException(msg, getMemoryManager());
    }
};

// Over a lazily built wrapper the processor can return the nodes of a
// union out of document order; the result is put back into it here. (The
// indexed wrapper orders correctly by itself.)
void IntoDocumentOrder(std::vector<xercesc::DOMNode*>::iterator first, std::vector<xercesc::DOMNode*>::iterator last) {
    const auto before = [](const xercesc::DOMNode* a, const xercesc::DOMNode* b) {
        return a != b && (a->compareDocumentPosition(b) & xercesc::DOMNode::DOCUMENT_POSITION_FOLLOWING) != 0;
    };
    if (!std::is_sorted(first, last, before)) std::stable_sort(first, last, before);
}

// Whether node hangs in its document's tree (an attribute through its element).
bool InDocumentTree(const xercesc::DOMNode* node, const xercesc::DOMDocument* doc) {
    if (node->getNodeType() == xercesc::DOMNode::ATTRIBUTE_NODE) {
        node = static_cast<const xercesc::DOMAttr*>(node)->getOwnerElement();
    }
    while (node && node != static_cast<const xercesc::DOMNode*>(doc)) node = node->getParentNode();
    return node != nullptr;
}

// Compiles expression and runs it from contextNode of a document model
// that executionSupport serves; prefixes resolve at namespaceContext (an
// element of a wrapper of the DOM that resolverSupport serves). mapBack
// gives the DOM node of a result node, or null when it has none; then the
// nodes appended so far are taken back and false is returned.
template <class MapBack>
bool Execute(xalan::DOMSupport& executionSupport, xalan::DOMSupport& resolverSupport,
             const xalan::XalanElement* namespaceContext, xalan::XalanNode* contextNode,
             const rzi::wstring& expression, MapBack&& mapBack, std::vector<xercesc::DOMNode*>& out,
             bool refuseRootSteps = false) {
    xalan::MemoryManager& memory = xalan::XalanMemMgrs::getDefaultXercesMemMgr();

    // Made in this order and destroyed in reverse, all before returning.
    xalan::XPathEnvSupportDefault envSupport(memory);
    xalan::XObjectFactoryDefault objectFactory(memory, kStringBlock, kNumberBlock, kNodeSetBlock, kNodeProxyBlock);
    xalan::XPathExecutionContextDefault executionContext(envSupport, executionSupport, objectFactory);
    xalan::XPathFactoryDefault xpathFactory(memory);
    xalan::XPathProcessorImpl processor(memory);
    QuietConstructionContext constructionContext(memory);

    xalan::XPath* const xpath = xpathFactory.create();
    const xalan::XPathGuard xpathGuard(xpathFactory, xpath);

    // Prefixes resolve through the declarations in scope at the document
    // element, both when compiling and when executing.
    const xalan::ElementPrefixResolverProxy compileResolver(namespaceContext, envSupport, resolverSupport, memory);
    // The compiled XPath keeps a pointer to its expression text: the text
    // must outlive the evaluation.
    const xalan::XalanDOMString expressionText(ToXMLCh(expression), memory);
    processor.initXPath(*xpath, constructionContext, expressionText, compileResolver);
    if (refuseRootSteps) {
        // Scans operands too: a number that equals the opcode refuses an
        // expression that would have worked, never the other way round.
        const xalan::XPathExpression& compiled = xpath->getExpression();
        for (xalan::XPathExpression::OpCodeMapSizeType i = 0; i < compiled.opCodeMapSize(); ++i) {
            if (compiled.getOpCodeMapValue(i) == xalan::XPathExpression::eFROM_ROOT) {
                Raise(kSelectContext, kErrorInvalidNode, "Document node is NULL.");
            }
        }
    }

    const xalan::ElementPrefixResolverProxy executeResolver(namespaceContext, envSupport, resolverSupport, memory);
    const xalan::XObjectPtr result(xpath->execute(contextNode, executeResolver, executionContext));
    if (result.null() || result->getType() != xalan::XObject::eTypeNodeSet) {
        Raise(kSelectContext, kErrorInvalidNode, "The specified xpath query does not return a node set.");
    }
    const xalan::NodeRefListBase& nodes = result->nodeset();
    const xalan::NodeRefListBase::size_type count = nodes.getLength();
    const std::size_t before = out.size();
    out.reserve(before + count);
    for (xalan::NodeRefListBase::size_type i = 0; i < count; ++i) {
        const xercesc::DOMNode* node = mapBack(nodes.item(i));
        if (!node) {
            out.resize(before);
            return false;
        }
        out.push_back(const_cast<xercesc::DOMNode*>(node));
    }
    return true;
}

// Evaluates over a wrapper of doc. The wrapper is built with document-order
// indexes up front (fullWrapper), so that ordering node sets costs a number
// comparison; a lazily built wrapper orders by walking the tree, which grows
// much faster than the node set. A context node outside the document's tree
// is not part of a built wrapper and needs the lazy one.
void EvaluateOnWrapper(const xercesc::DOMDocument* doc, const xercesc::DOMNode* context,
                       const rzi::wstring& expression, bool fullWrapper, std::vector<xercesc::DOMNode*>& out) {
    xalan::MemoryManager& memory = xalan::XalanMemMgrs::getDefaultXercesMemMgr();
    xalan::XercesParserLiaison liaison(memory);
    xalan::XercesDOMSupport domSupport(liaison);
    xalan::XercesDocumentWrapper wrapper(memory, doc, false, fullWrapper, fullWrapper);
    const xalan::XalanElement* namespaceContext = wrapper.mapNode(doc->getDocumentElement());
    xalan::XalanNode* contextNode =
        context == static_cast<const xercesc::DOMNode*>(doc) ? &wrapper : wrapper.mapNode(context);
    if (!contextNode) Raise(kSelectContext, kErrorInvalidNode, "DOM node is NULL");
    const std::size_t before = out.size();
    // From a node outside the tree of a document without document element,
    // the processor cannot take the root.
    Execute(domSupport, domSupport, namespaceContext, contextNode, expression,
            [&](xalan::XalanNode* node) { return wrapper.mapNode(node); }, out, !doc->getDocumentElement());
    if (!fullWrapper) IntoDocumentOrder(out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
}

// Whether the processor's own tree of doc has, node for node, the nodes the
// wrapper of the DOM has: not when the tree merges or drops DOM nodes
// (adjacent text nodes, CDATA sections, entity references, empty text
// nodes) or names them differently (DOM level 1 nodes without local name).
bool SourceTreeMirrorsDOM(const xercesc::DOMDocument* doc) {
    const xercesc::DOMNode* root = doc;
    for (const xercesc::DOMNode* node = root->getFirstChild(); node;) {
        switch (node->getNodeType()) {
        case xercesc::DOMNode::ENTITY_REFERENCE_NODE:
        case xercesc::DOMNode::CDATA_SECTION_NODE:
            return false;
        case xercesc::DOMNode::TEXT_NODE: {
            const XMLCh* value = node->getNodeValue();
            const xercesc::DOMNode* previous = node->getPreviousSibling();
            if (!value || !*value || (previous && previous->getNodeType() == xercesc::DOMNode::TEXT_NODE)) return false;
            break;
        }
        case xercesc::DOMNode::ELEMENT_NODE: {
            if (!node->getLocalName()) return false;
            const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
            const XMLSize_t count = attributes ? attributes->getLength() : 0;
            for (XMLSize_t i = 0; i < count; ++i) {
                if (!attributes->item(i)->getLocalName()) return false;
            }
            break;
        }
        default:
            break;
        }
        // Preorder successor inside the document.
        if (const xercesc::DOMNode* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node && !node->getNextSibling()) {
            node = node->getParentNode();
            if (node == root) node = nullptr;
        }
        if (node) node = node->getNextSibling();
    }
    return true;
}

// Evaluates over the processor's own tree built from doc, which is much
// faster than over the wrapper for large documents; false (nothing
// appended) when the tree cannot give the wrapper's answer: see
// SourceTreeMirrorsDOM, and results without a DOM node of their own
// (namespace nodes).
bool EvaluateOnSourceTree(const xercesc::DOMDocument* doc, const xercesc::DOMNode* context,
                          const rzi::wstring& expression, std::vector<xercesc::DOMNode*>& out) {
    if (!SourceTreeMirrorsDOM(doc)) return false;
    SourceTree::Options options;
    options.mapNodes = true;
    const std::unique_ptr<SourceTree> tree = SourceTree::Build(doc, options);
    xalan::XalanNode* contextNode = context == static_cast<const xercesc::DOMNode*>(doc)
                                        ? static_cast<xalan::XalanNode*>(&tree->Document())
                                        : tree->TreeNodeOf(context);
    if (!contextNode) return false;
    // Prefixes resolve at the DOM's document element, through a lazily
    // built wrapper (the tree may hold declarations the DOM lacks).
    xalan::MemoryManager& memory = xalan::XalanMemMgrs::getDefaultXercesMemMgr();
    xalan::XercesParserLiaison liaison(memory);
    xalan::XercesDOMSupport wrapperSupport(liaison);
    xalan::XercesDocumentWrapper wrapper(memory, doc, false, false, false);
    xalan::XalanSourceTreeDOMSupport treeSupport;
    // Namespace nodes come out as their declarations, which the wrapper's
    // namespace axis gives differently: such results are the wrapper's.
    const auto mapBack = [&](xalan::XalanNode* node) -> const xercesc::DOMNode* {
        const xercesc::DOMNode* dom = tree->DOMNodeOf(node);
        const bool declaration = dom && dom->getNodeType() == xercesc::DOMNode::ATTRIBUTE_NODE &&
                                 xercesc::XMLString::equals(dom->getNamespaceURI(), xercesc::XMLUni::fgXMLNSURIName);
        return declaration ? nullptr : dom;
    };
    return Execute(treeSupport, wrapperSupport, wrapper.mapNode(doc->getDocumentElement()), contextNode, expression,
                   mapBack, out);
}

}  // namespace

void EnsureXPathEngine() {
    std::call_once(gXPathInitOnce, [] {
        gXPathInit = std::make_unique<xalan::XPathInit>(xalan::XalanMemMgrs::getDefaultXercesMemMgr());
    });
}

namespace {

// overSourceTree: the processor's own tree is tried first.
void SelectWithProcessor(const xercesc::DOMNode* context, const rzi::wstring& expression, bool overSourceTree,
                         std::vector<xercesc::DOMNode*>& out) {
    const xercesc::DOMDocument* doc = DocumentOf(context);
    if (!doc) Raise(kSelectContext, kErrorInvalidNode, "Document node is NULL.");
    const bool inTree = InDocumentTree(context, doc);
    // The processor crashes when it takes the root of a document without
    // document element: from a node of its tree such selections are
    // refused, from a detached node those with an absolute path.
    if (inTree && !doc->getDocumentElement()) Raise(kSelectContext, kErrorInvalidNode, "Document node is NULL.");
    // The processor walks trees recursively: one nested deeper than the
    // parser admits (built through the DOM operations) is refused.
    const xercesc::DOMNode* top = context;
    while (top->getParentNode()) top = top->getParentNode();
    RefuseTreeDeeperThanCap(inTree ? doc : top, kSelectContext, kErrorInvalidNode);
    EnsureXPathEngine();
    // The processor's own errors (syntax, unresolvable prefixes, unknown
    // functions) carry its message; everything else is the caller's to convert.
    try {
        if (!inTree || !overSourceTree || !EvaluateOnSourceTree(doc, context, expression, out)) {
            EvaluateOnWrapper(doc, context, expression, inTree, out);
        }
    } catch (const xalan::XSLException& e) {
        rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(kSelectContext), kErrorInvalidNode, FromXMLCh(e.getMessage().c_str()));
    }
}

}  // namespace

void SelectWithXalan(const xercesc::DOMNode* context, const rzi::wstring& expression,
                     std::vector<xercesc::DOMNode*>& out) {
    SelectWithProcessor(context, expression, true, out);
}

void SelectWithXalanOverWrapper(const xercesc::DOMNode* context, const rzi::wstring& expression,
                                std::vector<xercesc::DOMNode*>& out) {
    SelectWithProcessor(context, expression, false, out);
}

void SelectNodesFromDOM(const xercesc::DOMNode* context, const rzi::wstring& expression, bool firstOnly,
                        std::vector<xercesc::DOMNode*>& out) {
    if (TrySelectFast(context, expression, firstOnly, out)) return;
    const std::size_t before = out.size();
    SelectWithXalan(context, expression, out);
    if (firstOnly && out.size() > before + 1) out.resize(before + 1);
}

}  // namespace rzxml_private
