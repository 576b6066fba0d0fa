// XPath selection with Xalan-C over the parser's DOM tree.
#include "dom/RzXPath.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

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

#include "dom/RzDocumentData.h"
#include "dom/RzEngineOverride.h"
#include "dom/RzFastPath.h"
#include "dom/RzTreeCopy.h"
#include "dom/RzSourceTree.h"
#include "dom/RzXMLDomImpl.h"
#include "dom/RzXPathNesting.h"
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

// Compiles expression into xpath; prefixes resolve at namespaceContext (an
// element of a wrapper of the DOM that resolverSupport serves). The compiled
// XPath keeps pointers to expressionText and to strings of
// constructionContext: both must outlive it.
void Compile(xalan::XPath& xpath, xalan::XPathProcessorImpl& processor, QuietConstructionContext& constructionContext,
             xalan::XPathEnvSupportDefault& envSupport, xalan::DOMSupport& resolverSupport,
             const xalan::XalanElement* namespaceContext, const xalan::XalanDOMString& expressionText) {
    const xalan::ElementPrefixResolverProxy compileResolver(namespaceContext, envSupport, resolverSupport,
                                                            envSupport.getMemoryManager());
    processor.initXPath(xpath, constructionContext, expressionText, compileResolver);
}

// Whether the compiled expression takes the root of the document anywhere.
// Scans operands too: a number that equals the opcode refuses an expression
// that would have worked, never the other way round.
bool TakesTheRoot(const xalan::XPath& xpath) {
    const xalan::XPathExpression& compiled = xpath.getExpression();
    for (xalan::XPathExpression::OpCodeMapSizeType i = 0; i < compiled.opCodeMapSize(); ++i) {
        if (compiled.getOpCodeMapValue(i) == xalan::XPathExpression::eFROM_ROOT) return true;
    }
    return false;
}

// Runs a compiled expression from contextNode of a document model that
// executionSupport serves; prefixes resolve as when it was compiled. mapBack
// gives the DOM node of a result node, or null when it has none; then the
// nodes appended so far are taken back and false is returned.
template <class MapBack>
bool Run(const xalan::XPath& xpath, xalan::XPathEnvSupportDefault& envSupport, xalan::DOMSupport& executionSupport,
         xalan::DOMSupport& resolverSupport, const xalan::XalanElement* namespaceContext, xalan::XalanNode* contextNode,
         MapBack&& mapBack, std::vector<xercesc::DOMNode*>& out) {
    xalan::MemoryManager& memory = envSupport.getMemoryManager();
    // Made in this order and destroyed in reverse, the result first.
    xalan::XObjectFactoryDefault objectFactory(memory, kStringBlock, kNumberBlock, kNodeSetBlock, kNodeProxyBlock);
    xalan::XPathExecutionContextDefault executionContext(envSupport, executionSupport, objectFactory);
    const xalan::ElementPrefixResolverProxy executeResolver(namespaceContext, envSupport, resolverSupport, memory);
    const xalan::XObjectPtr result(xpath.execute(contextNode, executeResolver, executionContext));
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

// Compiles expression and runs it once (see Compile and Run).
// refuseRootSteps: an expression that takes the root raises 1010
// "Document node is NULL." before it runs.
template <class MapBack>
bool Execute(xalan::DOMSupport& executionSupport, xalan::DOMSupport& resolverSupport,
             const xalan::XalanElement* namespaceContext, xalan::XalanNode* contextNode,
             const rzi::wstring& expression, MapBack&& mapBack, std::vector<xercesc::DOMNode*>& out,
             bool refuseRootSteps = false) {
    xalan::MemoryManager& memory = xalan::XalanMemMgrs::getDefaultXercesMemMgr();

    // Made in this order and destroyed in reverse, all before returning.
    xalan::XPathEnvSupportDefault envSupport(memory);
    xalan::XPathFactoryDefault xpathFactory(memory);
    xalan::XPathProcessorImpl processor(memory);
    QuietConstructionContext constructionContext(memory);

    xalan::XPath* const xpath = xpathFactory.create();
    const xalan::XPathGuard xpathGuard(xpathFactory, xpath);
    const xalan::XalanDOMString expressionText(ToXMLCh(expression), memory);
    Compile(*xpath, processor, constructionContext, envSupport, resolverSupport, namespaceContext, expressionText);
    if (refuseRootSteps && TakesTheRoot(*xpath)) Raise(kSelectContext, kErrorInvalidNode, "Document node is NULL.");
    return Run(*xpath, envSupport, executionSupport, resolverSupport, namespaceContext, contextNode, mapBack, out);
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

// What the walk over a DOM before building the processor's tree finds.
struct MirrorCheck {
    // Whether the processor's own tree of the DOM has, node for node, the
    // nodes the wrapper of the DOM has: not when the tree merges or drops DOM
    // nodes (adjacent text nodes, CDATA sections, entity references, empty
    // text nodes) or names them differently (DOM level 1 nodes without local
    // name).
    bool mirrors = true;
    // Whether the DOM holds entity references. The wrapper shows each as a
    // node of its own, which child steps do not look into and string values
    // leave out; the tree puts their contents in their place, as the XPath
    // data model (and a transformation of the document) has it. A DOM with
    // entity references is therefore evaluated over the tree even where the
    // tree does not mirror it otherwise.
    bool entityReferences = false;
    // The memory the DOM's nodes and texts take at least (the engine's node
    // sizes, two bytes a character).
    std::size_t domBytes = 0;

    // Whether selections evaluate over the processor's tree.
    bool UsesTree() const { return mirrors || entityReferences; }
};

// The engine's node sizes (Xerces-C 3.2, 64 bits): an element, an attribute
// with the text node holding its value, and any other node.
constexpr std::size_t kDOMElementBytes = 176, kDOMAttributeBytes = 216, kDOMOtherNodeBytes = 80;

std::size_t TextBytes(const XMLCh* text) { return text ? xercesc::XMLString::stringLen(text) * sizeof(XMLCh) : 0; }

// Walks the whole document, the contents of entity references included.
MirrorCheck CheckMirror(const xercesc::DOMDocument* doc) {
    MirrorCheck check;
    const xercesc::DOMNode* root = doc;
    for (const xercesc::DOMNode* node = root->getFirstChild(); node;) {
        switch (node->getNodeType()) {
        case xercesc::DOMNode::ENTITY_REFERENCE_NODE:
            check.entityReferences = true;
            check.mirrors = false;
            check.domBytes += kDOMOtherNodeBytes;
            break;
        case xercesc::DOMNode::CDATA_SECTION_NODE:
            check.mirrors = false;
            check.domBytes += kDOMOtherNodeBytes + TextBytes(node->getNodeValue());
            break;
        case xercesc::DOMNode::TEXT_NODE: {
            const XMLCh* value = node->getNodeValue();
            const xercesc::DOMNode* previous = node->getPreviousSibling();
            if (!value || !*value || (previous && previous->getNodeType() == xercesc::DOMNode::TEXT_NODE)) {
                check.mirrors = false;
            }
            check.domBytes += kDOMOtherNodeBytes + TextBytes(value);
            break;
        }
        case xercesc::DOMNode::ELEMENT_NODE: {
            if (!node->getLocalName()) check.mirrors = false;
            const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
            const XMLSize_t count = attributes ? attributes->getLength() : 0;
            for (XMLSize_t i = 0; i < count; ++i) {
                const xercesc::DOMNode* attribute = attributes->item(i);
                if (!attribute->getLocalName()) check.mirrors = false;
                check.domBytes += kDOMAttributeBytes + TextBytes(attribute->getNodeValue());
            }
            check.domBytes += kDOMElementBytes;
            break;
        }
        default:
            check.domBytes += kDOMOtherNodeBytes + TextBytes(node->getNodeValue());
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
    return check;
}

// Hands out memory from the engine's default manager and counts the bytes
// it has handed out and not been given back: the measure of a kept tree.
class CountingMemoryManager final : public xercesc::MemoryManager {
public:
    void* allocate(XMLSize_t size) override {
        char* block = static_cast<char*>(Default().allocate(size + kHeaderBytes));
        *reinterpret_cast<XMLSize_t*>(block) = size;
        live_ += size;
        return block + kHeaderBytes;
    }
    void deallocate(void* p) override {
        if (!p) return;
        char* block = static_cast<char*>(p) - kHeaderBytes;
        live_ -= *reinterpret_cast<XMLSize_t*>(block);
        Default().deallocate(block);
    }
    xercesc::MemoryManager* getExceptionMemoryManager() override { return &Default(); }

    std::size_t Live() const { return live_; }

private:
    static constexpr std::size_t kHeaderBytes = alignof(std::max_align_t);
    static xercesc::MemoryManager& Default() { return xalan::XalanMemMgrs::getDefaultXercesMemMgr(); }

    std::atomic<std::size_t> live_{0};
};

// A kept tree may take this many times the memory of the DOM it mirrors,
// plus a fixed allowance (its pools and first blocks take about 90 KB for a
// tiny document); a bigger one is built for each selection and released
// after it. Measured on 1 MB of records: the tree with its maps takes 0.83
// times the DOM.
constexpr std::size_t kKeptTreeDOMMultiple = 2;
constexpr std::size_t kKeptTreeAllowanceBytes = 256 * 1024;
// Compiled expressions kept per document; when one more is needed, all are
// dropped (with the strings their compilation made) and compiling starts over.
constexpr std::size_t kKeptExpressions = 64;

// What the selection keeps for one document while the document is
// unchanged: the processor's own tree of it (with the map back to the DOM),
// the wrapper that resolves prefixes, and the compiled expressions. It is
// made by the first selection that needs the processor, hangs on the
// document as user data and is destroyed with the document; a change of the
// document's tree drops what it holds (DropKeptSelection, through the
// change funnel of RzTreeChange.h). Copies of a
// document are other documents and never share it. Selections on one
// document run one at a time.
class KeptSelection {
public:
    // The kept state of doc, made and attached on first use.
    static KeptSelection& Of(const xercesc::DOMDocument* doc);
    // The kept state of doc, or null when it has none.
    static KeptSelection* Find(const xercesc::DOMDocument* doc);

    // Evaluates expression from context (a node in the document's tree)
    // over the processor's tree; false (nothing appended) when the wrapper
    // answers instead: see MirrorCheck; a context without a node of its own
    // in the tree (an entity reference, a text node after the first of a
    // merged run); results without a DOM node of their own (namespace
    // nodes).
    bool Select(const xercesc::DOMNode* context, const rzi::wstring& expression, std::vector<xercesc::DOMNode*>& out);

    // Forgets everything built from the document as it was.
    void Drop();
    bool KeepsTree() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return tree_ != nullptr;
    }

private:
    explicit KeptSelection(const xercesc::DOMDocument* doc);

    const xalan::XPath& CompiledFor(const rzi::wstring& expression, const xalan::XalanElement* namespaceContext);
    void DropCompiled();
    bool TreeWithinBound() const {
        return treeMemory_.Live() + tree_->MapBytes() <= kKeptTreeDOMMultiple * check_.domBytes + kKeptTreeAllowanceBytes;
    }

    const xercesc::DOMDocument* const doc_;
    xalan::MemoryManager& memory_;
    std::mutex mutex_;
    bool checked_ = false;  // check_ is that of the document as it is
    MirrorCheck check_;
    CountingMemoryManager treeMemory_;
    std::unique_ptr<SourceTree> tree_;
    xalan::XalanSourceTreeDOMSupport treeSupport_;
    xalan::XercesParserLiaison liaison_;
    xalan::XercesDOMSupport wrapperSupport_;
    std::unique_ptr<xalan::XercesDocumentWrapper> wrapper_;  // lazy: maps the nodes it is asked for
    xalan::XPathEnvSupportDefault envSupport_;
    // The compiled expressions by text, with the text each one points to.
    std::map<rzi::wstring, std::pair<xalan::XalanDOMString, const xalan::XPath*>> compiled_;
    QuietConstructionContext constructionContext_;
    xalan::XPathProcessorImpl processor_;
    xalan::XPathFactoryDefault xpathFactory_;  // owns the compiled XPaths; destroyed before their texts
};

// The user-data key of the kept state.
constexpr XMLCh kKeptSelectionKey[] = u"rzxml2-kept-selection";

KeptSelection::KeptSelection(const xercesc::DOMDocument* doc)
    : doc_(doc),
      memory_(xalan::XalanMemMgrs::getDefaultXercesMemMgr()),
      liaison_(memory_),
      wrapperSupport_(liaison_),
      envSupport_(memory_),
      constructionContext_(memory_),
      processor_(memory_),
      xpathFactory_(memory_) {}

KeptSelection* KeptSelection::Find(const xercesc::DOMDocument* doc) {
    return FindDocumentData<KeptSelection>(doc, kKeptSelectionKey);
}

KeptSelection& KeptSelection::Of(const xercesc::DOMDocument* doc) {
    return DocumentDataOf<KeptSelection>(doc, kKeptSelectionKey,
                                         [&] { return std::unique_ptr<KeptSelection>(new KeptSelection(doc)); });
}

void KeptSelection::DropCompiled() {
    xpathFactory_.reset();
    compiled_.clear();
    constructionContext_.reset();
}

void KeptSelection::Drop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!checked_ && !tree_ && !wrapper_ && compiled_.empty()) return;  // nothing kept
    DropCompiled();
    tree_.reset();
    wrapper_.reset();
    checked_ = false;
}

const xalan::XPath& KeptSelection::CompiledFor(const rzi::wstring& expression,
                                               const xalan::XalanElement* namespaceContext) {
    const auto found = compiled_.find(expression);
    if (found != compiled_.end()) return *found->second.second;
    if (compiled_.size() >= kKeptExpressions) DropCompiled();
    xalan::XPath* const xpath = xpathFactory_.create();
    xalan::XPathGuard xpathGuard(xpathFactory_, xpath);
    auto& entry = compiled_[expression];
    entry.first = xalan::XalanDOMString(ToXMLCh(expression), memory_);
    try {
        Compile(*xpath, processor_, constructionContext_, envSupport_, wrapperSupport_, namespaceContext, entry.first);
    } catch (...) {
        compiled_.erase(expression);
        throw;
    }
    entry.second = xpathGuard.release();
    return *xpath;
}

bool KeptSelection::Select(const xercesc::DOMNode* context, const rzi::wstring& expression,
                           std::vector<xercesc::DOMNode*>& out) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!checked_) {
        check_ = CheckMirror(doc_);
        checked_ = true;
    }
    if (!check_.UsesTree()) return false;
    if (!tree_) {
        SourceTree::Options options;
        options.mapNodes = true;
        tree_ = SourceTree::Build(doc_, options, treeMemory_);
    }
    // A tree bigger than the bound serves this selection only.
    struct ReleaseIfTooBig {
        KeptSelection& kept;
        ~ReleaseIfTooBig() {
            if (kept.tree_ && !kept.TreeWithinBound()) kept.tree_.reset();
        }
    } releaseIfTooBig{*this};
    xalan::XalanNode* contextNode = context == static_cast<const xercesc::DOMNode*>(doc_)
                                        ? static_cast<xalan::XalanNode*>(&tree_->Document())
                                        : tree_->TreeNodeOf(context);
    if (!contextNode) return false;
    // Prefixes resolve at the DOM's document element, through the wrapper
    // (the tree may hold declarations the DOM lacks).
    if (!wrapper_) wrapper_ = std::make_unique<xalan::XercesDocumentWrapper>(memory_, doc_, false, false, false);
    const xalan::XalanElement* namespaceContext = wrapper_->mapNode(doc_->getDocumentElement());
    const xalan::XPath& xpath = CompiledFor(expression, namespaceContext);
    // Namespace nodes come out as their declarations, which the wrapper's
    // namespace axis gives differently: such results are the wrapper's.
    const auto mapBack = [&](xalan::XalanNode* node) -> const xercesc::DOMNode* {
        const xercesc::DOMNode* dom = tree_->DOMNodeOf(node);
        const bool declaration = dom && dom->getNodeType() == xercesc::DOMNode::ATTRIBUTE_NODE &&
                                 xercesc::XMLString::equals(dom->getNamespaceURI(), xercesc::XMLUni::fgXMLNSURIName);
        return declaration ? nullptr : dom;
    };
    return Run(xpath, envSupport_, treeSupport_, wrapperSupport_, namespaceContext, contextNode, mapBack, out);
}

}  // namespace

void EnsureXPathEngine() {
    std::call_once(gXPathInitOnce, [] {
        gXPathInit = std::make_unique<xalan::XPathInit>(xalan::XalanMemMgrs::getDefaultXercesMemMgr());
        EngineReplacementsInEffect();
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
    RefuseWithoutEngineReplacements(kSelectContext, kErrorInvalidNode);
    // The processor's own errors (syntax, unresolvable prefixes, unknown
    // functions) carry its message; everything else is the caller's to convert.
    try {
        if (!inTree || !overSourceTree || !KeptSelection::Of(doc).Select(context, expression, out)) {
            EvaluateOnWrapper(doc, context, expression, inTree, out);
        }
    } catch (const xalan::XSLException& e) {
        rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(kSelectContext), kErrorInvalidNode, FromXMLCh(e.getMessage().c_str()));
    }
}

}  // namespace

void DropKeptSelection(const xercesc::DOMNode* node) {
    const xercesc::DOMDocument* doc = node ? DocumentOf(node) : nullptr;
    if (!doc) return;
    if (KeptSelection* kept = KeptSelection::Find(doc)) kept->Drop();
}

bool KeepsTreeFor(const xercesc::DOMNode* node) {
    const xercesc::DOMDocument* doc = node ? DocumentOf(node) : nullptr;
    KeptSelection* kept = doc ? KeptSelection::Find(doc) : nullptr;
    return kept && kept->KeepsTree();
}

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
    // Every route answers an expression nested too deeply for the
    // processor's parser the same way (RzXPathNesting.h).
    RefuseDeepXPath(expression, kSelectContext, kErrorInvalidNode);
    if (TrySelectFast(context, expression, firstOnly, out)) return;
    const std::size_t before = out.size();
    SelectWithXalan(context, expression, out);
    if (firstOnly && out.size() > before + 1) out.resize(before + 1);
}

}  // namespace rzxml_private
