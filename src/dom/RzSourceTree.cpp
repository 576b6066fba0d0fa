/*
 * Turns a parser DOM into a Xalan source tree by replaying it as SAX events into Xalan's own
 * content handler. Build first counts names and attributes, because the string pools get their
 * bucket counts when the document is created, and then a Builder walks the DOM. For each element
 * the walk fills one reused attribute view, adds the namespace declarations that the scope stack
 * shows to be missing, and fires the start event; the end event restores the scope. With mapNodes
 * set, the walk follows the handler's output level by level and records tree node and DOM node
 * under the tree node's index, which DOMNodeOf and TreeNodeOf read later.
 */
#include "dom/RzSourceTree.h"
#include "dom/RzAttributeValue.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/XalanDOM/XalanNamedNodeMap.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeContentHandler.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDocument.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeInit.hpp>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMCharacterData.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLString.hpp>

namespace rzxml_private {

namespace xalan = xalanc;
using xercesc::DOMNode;

namespace {

const XMLCh kEmpty[] = {0};
const XMLCh kXmlnsURI[] = u"http://www.w3.org/2000/xmlns/";
const XMLCh kXmlURI[] = u"http://www.w3.org/XML/1998/namespace";
const XMLCh kXml[] = u"xml";
const XMLCh kXmlns[] = u"xmlns";
const XMLCh kTypeID[] = u"ID";
const XMLCh kTypeCDATA[] = u"CDATA";

// The DOM reports an absent namespace, prefix or value as null, while the comparisons and
// dereferences below need a string.
const XMLCh* OrEmpty(const XMLCh* s) { return s ? s : kEmpty; }
// Null and empty compare equal, so a lookup for "no namespace" matches however either side spells
// it.
bool Same(const XMLCh* a, const XMLCh* b) { return xercesc::XMLString::equals(OrEmpty(a), OrEmpty(b)); }

// One attribute as the source tree's content handler reads it.
struct AttributeEntry {
    // All five pointers are borrowed from the DOM, from the constants above or from the view's
    // addedNames_, so an entry must not be used after the view is cleared.
    const XMLCh* uri;
    const XMLCh* localName;
    const XMLCh* qName;
    const XMLCh* value;
    const XMLCh* type;
};

// The SAX attribute list of one element: its DOM attributes in the order of
// the element's attribute map, then the namespace declarations the walk adds.
class AttributeView final : public xercesc::Attributes {
public:
    // Both containers are emptied together because entries may point into addedNames_.
    void Clear() {
        entries_.clear();
        addedNames_.clear();
    }
    void Add(const AttributeEntry& entry) { entries_.push_back(entry); }
    // Adds xmlns:prefix="uri" (xmlns="uri" for the empty prefix).
    void AddDeclaration(const XMLCh* prefix, const XMLCh* uri) {
        // A default declaration has xmlns as both its local name and its qualified name; for a
        // prefix p the local name is p and the qualified name xmlns:p.
        if (*prefix == 0) {
            entries_.push_back({kXmlnsURI, kXmlns, kXmlns, uri, kTypeCDATA});
            return;
        }
        // A deque leaves its elements in place when it grows at the end, so the c_str() pointers
        // of earlier entries stay valid. A vector would move the strings, and short ones keep
        // their characters inside the string object.
        addedNames_.emplace_back(std::u16string(u"xmlns:") + prefix);
        entries_.push_back({kXmlnsURI, prefix, addedNames_.back().c_str(), uri, kTypeCDATA});
    }
    std::size_t Size() const { return entries_.size(); }

    XMLSize_t getLength() const override { return entries_.size(); }
    // An index past the end yields null, as SAX expects; the lookups by name below rely on this
    // too.
    const XMLCh* getURI(const XMLSize_t i) const override { return i < entries_.size() ? entries_[i].uri : nullptr; }
    const XMLCh* getLocalName(const XMLSize_t i) const override {
        return i < entries_.size() ? entries_[i].localName : nullptr;
    }
    const XMLCh* getQName(const XMLSize_t i) const override { return i < entries_.size() ? entries_[i].qName : nullptr; }
    const XMLCh* getType(const XMLSize_t i) const override { return i < entries_.size() ? entries_[i].type : nullptr; }
    const XMLCh* getValue(const XMLSize_t i) const override {
        return i < entries_.size() ? entries_[i].value : nullptr;
    }
    bool getIndex(const XMLCh* const uri, const XMLCh* const localPart, XMLSize_t& index) const override {
        return Find([&](const AttributeEntry& e) { return Same(e.uri, uri) && Same(e.localName, localPart); }, index);
    }
    int getIndex(const XMLCh* const uri, const XMLCh* const localPart) const override {
        XMLSize_t index = 0;
        return getIndex(uri, localPart, index) ? static_cast<int>(index) : -1;
    }
    bool getIndex(const XMLCh* const qName, XMLSize_t& index) const override {
        return Find([&](const AttributeEntry& e) { return Same(e.qName, qName); }, index);
    }
    int getIndex(const XMLCh* const qName) const override {
        XMLSize_t index = 0;
        return getIndex(qName, index) ? static_cast<int>(index) : -1;
    }
    const XMLCh* getType(const XMLCh* const uri, const XMLCh* const localPart) const override {
        // A name that is not found gives -1, which the cast turns into the largest XMLSize_t; the
        // bounds check of the indexed overload then returns null.
        return getType(static_cast<XMLSize_t>(getIndex(uri, localPart)));
    }
    const XMLCh* getType(const XMLCh* const qName) const override {
        return getType(static_cast<XMLSize_t>(getIndex(qName)));
    }
    const XMLCh* getValue(const XMLCh* const uri, const XMLCh* const localPart) const override {
        return getValue(static_cast<XMLSize_t>(getIndex(uri, localPart)));
    }
    const XMLCh* getValue(const XMLCh* const qName) const override {
        return getValue(static_cast<XMLSize_t>(getIndex(qName)));
    }

private:
    // Linear search for the first match; index is left unchanged when nothing matches.
    template <class Pred>
    bool Find(Pred pred, XMLSize_t& index) const {
        const auto it = std::find_if(entries_.begin(), entries_.end(), pred);
        if (it == entries_.end()) return false;
        index = static_cast<XMLSize_t>(it - entries_.begin());
        return true;
    }

    std::vector<AttributeEntry> entries_;
    std::deque<std::u16string> addedNames_;  // stable storage for added declaration names
};

// The namespace bindings in scope during the walk, innermost last.
class NamespaceScope {
public:
    // A mark is just the number of bindings. If it is 3 and an element binds two more, Restore(3)
    // drops exactly those two.
    std::size_t Mark() const { return bindings_.size(); }
    void Restore(std::size_t mark) { bindings_.resize(mark); }
    // Stores the pointers and not the text, so both strings must stay alive until the binding is
    // dropped.
    void Bind(const XMLCh* prefix, const XMLCh* uri) { bindings_.emplace_back(OrEmpty(prefix), OrEmpty(uri)); }
    const XMLCh* Lookup(const XMLCh* prefix) const {
        // Searching from the back lets an inner binding hide an outer one for the same prefix.
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
            if (xercesc::XMLString::equals(it->first, prefix)) return it->second;
        }
        // The xml prefix is bound without any declaration. An unbound empty prefix means "no
        // namespace" and gives the empty string, whereas any other unbound prefix gives null, so
        // that Declare can tell the two apart.
        if (xercesc::XMLString::equals(prefix, kXml)) return kXmlURI;
        return *prefix == 0 ? kEmpty : nullptr;
    }

private:
    std::vector<std::pair<const XMLCh*, const XMLCh*>> bindings_;
};

// Counts what sizes the string pools: attributes (their values are pooled)
// and named nodes (element and attribute names).
struct TreeCounts {
    std::size_t attributes = 0;
    std::size_t names = 0;
};

// Visits top and every node below it in document order: enter(node) for
// each node (true: it is a container whose children follow), leave(node)
// after a container's children. Iterative, so that depth costs no stack.
template <class Enter, class Leave>
void WalkSubtree(const DOMNode* top, Enter&& enter, Leave&& leave) {
    const DOMNode* n = top;
    for (;;) {
        // For an element a with empty children b and c the calls are enter a, enter b, leave b,
        // enter c, leave c, leave a. A container without children is thus still left, and a node
        // whose enter returned false never is.
        if (enter(n)) {
            if (const DOMNode* child = n->getFirstChild()) {
                n = child;
                continue;
            }
            leave(n);
        }
        for (;;) {
            // Tested before looking for a sibling, so the walk never runs on into the nodes that
            // follow top.
            if (n == top) return;
            if (const DOMNode* sibling = n->getNextSibling()) {
                n = sibling;
                break;
            }
            n = n->getParentNode();
            leave(n);
        }
    }
}

// The nodes of the tree below root that become document children.
template <class F>
void ForEachTop(const DOMNode* root, F&& f) {
    // An element root is its own single top; the children of a document are each walked in turn.
    if (root->getNodeType() != DOMNode::DOCUMENT_NODE) {
        f(root);
        return;
    }
    for (const DOMNode* child = root->getFirstChild(); child; child = child->getNextSibling()) f(child);
}

TreeCounts Count(const DOMNode* root) {
    TreeCounts counts;
    ForEachTop(root, [&](const DOMNode* top) {
        WalkSubtree(
            top,
            [&](const DOMNode* n) {
                const short type = n->getNodeType();
                if (type == DOMNode::ELEMENT_NODE) {
                    const xercesc::DOMNamedNodeMap* attrs = n->getAttributes();
                    const std::size_t count = attrs ? attrs->getLength() : 0;
                    counts.attributes += count;
                    // An element with two attributes adds three names: its own and one for each
                    // attribute.
                    counts.names += count + 1;
                    return true;
                }
                // Entity references are entered here as in Builder::Enter, so that the elements
                // inside them are counted as well.
                return type == DOMNode::ENTITY_REFERENCE_NODE;
            },
            [](const DOMNode*) {});
    });
    return counts;
}

// The source tree's process-wide names (the xml namespace and its prefix,
// among others): made by the first build, kept until the library unloads.
// The processor's own start-up makes them as well; either may come first.
std::once_flag gSourceTreeInitOnce;
std::unique_ptr<xalan::XalanSourceTreeInit> gSourceTreeInit;

void EnsureSourceTreeNames() {
    // If the construction throws, call_once leaves the flag unset and the next build tries again.
    std::call_once(gSourceTreeInitOnce, [] {
        gSourceTreeInit = std::make_unique<xalan::XalanSourceTreeInit>(xalan::XalanMemMgrs::getDefaultXercesMemMgr());
    });
}

// Bucket counts: the pools' defaults, or about one bucket per value.
std::size_t BucketsFor(std::size_t values, std::size_t minimum) { return std::max(minimum, values | 1u); }

}  // namespace

// ---- the walk ------------------------------------------------------------------

struct SourceTree::Builder {
    // One open level of the built tree: its node and the last child of it
    // already mapped. pendingText: the first DOM text node of the text run
    // the content handler is collecting at this level.
    struct Level {
        // Without mapNodes only the document's level is ever pushed and these fields go unused.
        xalan::XalanNode* node;
        xalan::XalanNode* lastMapped;
        const DOMNode* pendingText;
    };

    Builder(SourceTree& tree, const Options& options)
        : tree(tree), options(options), handler(*tree.memory_, tree.document_) {}

    void Run(const DOMNode* root) {
        handler.startDocument();
        levels.push_back({tree.document_, nullptr, nullptr});
        // Only a document root is mapped to the tree's document node. For an element root that
        // node stays unmapped, since no DOM node of the subtree corresponds to it.
        if (root->getNodeType() == DOMNode::DOCUMENT_NODE) Map(tree.document_, root);
        ForEachTop(root, [&](const DOMNode* top) {
            WalkSubtree(
                top, [&](const DOMNode* n) { return Enter(n); }, [&](const DOMNode* n) { Leave(n); });
        });
        handler.endDocument();
    }

    bool Enter(const DOMNode* n) {
        switch (n->getNodeType()) {
            case DOMNode::ELEMENT_NODE:
                StartElement(n);
                return true;
            case DOMNode::ENTITY_REFERENCE_NODE:
                return true;  // its contents take its place
            case DOMNode::TEXT_NODE:
            case DOMNode::CDATA_SECTION_NODE: {
                const auto* text = static_cast<const xercesc::DOMCharacterData*>(n);
                const XMLSize_t length = text->getLength();
                tree.textUnits_ += length;
                // Only the first node of a run is kept: for the text "ab" followed by a CDATA
                // section "c", the merged node maps to the DOM node holding "ab".
                if (options.mapNodes && !levels.back().pendingText) levels.back().pendingText = n;
                handler.characters(OrEmpty(text->getData()), length);
                return false;
            }
            case DOMNode::COMMENT_NODE: {
                const auto* comment = static_cast<const xercesc::DOMCharacterData*>(n);
                tree.textUnits_ += comment->getLength();
                handler.comment(OrEmpty(comment->getData()), comment->getLength());
                // The handler puts out the text it has collected before it adds the comment, so
                // CatchUp may find two new siblings here: the text, mapped to pendingText, and the
                // comment, mapped to n.
                CatchUp(n);
                return false;
            }
            case DOMNode::PROCESSING_INSTRUCTION_NODE: {
                const auto* pi = static_cast<const xercesc::DOMProcessingInstruction*>(n);
                tree.textUnits_ += xercesc::XMLString::stringLen(pi->getData());
                handler.processingInstruction(OrEmpty(pi->getTarget()), OrEmpty(pi->getData()));
                CatchUp(n);
                return false;
            }
            default:
                return false;  // document type, notations, entities: not part of the XPath model
        }
    }

    void Leave(const DOMNode* n) {
        // Entity references are containers to the walk as well, but they opened no element and
        // have nothing to close.
        if (n->getNodeType() != DOMNode::ELEMENT_NODE) return;
        // This reference points into opened, so both the end event and the scope restore must come
        // before pop_back.
        const Open& open = opened.back();
        handler.endElement(open.uri, open.localName, n->getNodeName());
        scope.Restore(open.scopeMark);
        opened.pop_back();
        if (options.mapNodes) {
            CatchUp(nullptr);  // the text the element ended with
            // Popped only after CatchUp, which has to look for the closing text below this element
            // and not below its parent.
            levels.pop_back();
        }
    }

    void StartElement(const DOMNode* n) {
        const auto* element = static_cast<const xercesc::DOMElement*>(n);
        // Taken before anything is bound, so that Leave drops both the element's own declarations
        // and those added by Declare.
        const std::size_t mark = scope.Mark();
        // A null local name marks a node made by the DOM calls that know no namespaces. It is
        // passed on in no namespace, with its whole node name as the local name.
        const bool namespaced = element->getLocalName() != nullptr;
        const XMLCh* const uri = namespaced ? OrEmpty(element->getNamespaceURI()) : kEmpty;
        const XMLCh* const localName = namespaced ? element->getLocalName() : element->getNodeName();

        view.Clear();
        const xercesc::DOMNamedNodeMap* attrs = element->getAttributes();
        const XMLSize_t count = attrs ? attrs->getLength() : 0;
        // The element's own declarations first, so that its names are
        // checked against them.
        for (XMLSize_t i = 0; i < count; ++i) {
            const auto* attr = static_cast<const xercesc::DOMAttr*>(attrs->item(i));
            const XMLCh* const attrLocal = attr->getLocalName();
            const XMLCh* const attrURI = OrEmpty(attr->getNamespaceURI());
            const XMLCh* const value = OrEmpty(AttributeValue(attr));
            tree.textUnits_ += xercesc::XMLString::stringLen(value);
            // The same rule applies to each attribute: without a local name, its URI is given as
            // empty and its full name serves as the local name.
            view.Add({attrLocal ? attrURI : kEmpty, attrLocal ? attrLocal : attr->getName(), attr->getName(), value,
                      attr->isId() ? kTypeID : kTypeCDATA});
            // xmlns="A" is bound to the empty prefix, xmlns:p="A" to p.
            if (attrLocal && xercesc::XMLString::equals(attrURI, kXmlnsURI)) {
                scope.Bind(xercesc::XMLString::equals(attrLocal, kXmlns) ? kEmpty : attrLocal, value);
            }
        }
        if (namespaced) {
            // With nothing in scope, an unprefixed element in namespace A gets xmlns="A". An
            // unprefixed child in A then finds it bound and adds nothing, while a child in no
            // namespace gets xmlns="" so that it does not inherit A.
            Declare(OrEmpty(element->getPrefix()), uri);
            for (XMLSize_t i = 0; i < count; ++i) {
                const DOMNode* attr = attrs->item(i);
                const XMLCh* const attrURI = attr->getNamespaceURI();
                const XMLCh* const prefix = attr->getPrefix();
                // Unprefixed attributes are in no namespace; an attribute
                // with a namespace but no prefix cannot be declared.
                if (!attrURI || !*attrURI || !prefix || !*prefix) continue;
                // Declarations are already in the view from the loop above and need none
                // themselves.
                if (xercesc::XMLString::equals(attrURI, kXmlnsURI)) continue;
                Declare(prefix, attrURI);
            }
        }

        handler.startElement(uri, localName, element->getNodeName(), view);
        // Leave must end the element with the same URI and local name it was started with, so they
        // are kept here with the mark.
        opened.push_back({uri, localName, mark});
        if (options.mapNodes) {
            // Runs while the parent's level is still on top: it maps any text before the element
            // and then the element itself, which makes lastMapped the new tree node read on the
            // next line.
            CatchUp(n);
            xalan::XalanNode* made = levels.back().lastMapped;
            MapAttributes(made, element);
            levels.push_back({made, nullptr, nullptr});
        }
    }

    // Makes prefix stand for uri where the element's scope says otherwise.
    void Declare(const XMLCh* prefix, const XMLCh* uri) {
        // A null result means the prefix is unbound, so the code goes on to declare it.
        const XMLCh* bound = scope.Lookup(prefix);
        if (bound && xercesc::XMLString::equals(bound, uri)) return;
        if (*prefix != 0 && *uri == 0) return;  // a prefix cannot be undeclared in XML 1.0
        view.AddDeclaration(prefix, uri);
        // Binding at once keeps the declaration single: when p:x and p:y share a namespace that is
        // not yet in scope, the first adds xmlns:p and the second finds it bound.
        scope.Bind(prefix, uri);
    }

    // Maps the nodes the content handler added at the current level since
    // the last call: text nodes to the first DOM node of their run, any other
    // node to made.
    void CatchUp(const DOMNode* made) {
        if (!options.mapNodes) return;
        Level& level = levels.back();
        // Resumes after the last mapped child, or at the first child if none has been mapped, so
        // each child is visited once over the whole build.
        xalan::XalanNode* next = level.lastMapped ? level.lastMapped->getNextSibling() : level.node->getFirstChild();
        for (; next; next = next->getNextSibling()) {
            Map(next, next->getNodeType() == xalan::XalanNode::TEXT_NODE ? level.pendingText : made);
            level.lastMapped = next;
        }
        // Cleared even if no text node turned up, so that the next run records its own first node.
        level.pendingText = nullptr;
    }

    void MapAttributes(xalan::XalanNode* made, const xercesc::DOMElement* element) {
        // The tree's attributes are matched to the DOM's by qualified name, since the tree also
        // holds declarations that the DOM lacks.
        const xalan::XalanNamedNodeMap* attrs = made ? made->getAttributes() : nullptr;
        if (!attrs) return;
        for (xalan::XalanSize_t i = 0; i < attrs->getLength(); ++i) {
            xalan::XalanNode* attr = attrs->item(i);
            // Declarations the walk added have no DOM node.
            Map(attr, element->getAttributeNode(attr->getNodeName().c_str()));
        }
    }

    void Map(xalan::XalanNode* node, const DOMNode* dom) {
        const std::size_t index = static_cast<std::size_t>(node->getIndex());
        // Both vectors grow together and stay the same length. With 4 slots, index 9 resizes them
        // to 10 and leaves slots 4 to 8 null until they are mapped.
        if (tree.domByIndex_.size() <= index) {
            tree.domByIndex_.resize(index + 1, nullptr);
            tree.nodeByIndex_.resize(index + 1, nullptr);
        }
        tree.domByIndex_[index] = dom;
        // The tree node is recorded even when dom is null, and DOMNodeOf compares against it. The
        // DOM pointers are plain ones, so the map holds only while the DOM nodes live.
        tree.nodeByIndex_[index] = node;
    }

    struct Open {
        const XMLCh* uri;
        const XMLCh* localName;
        std::size_t scopeMark;
    };

    SourceTree& tree;
    // Held by reference, so the options must outlive the builder; Build keeps it as a local, which
    // satisfies this.
    const Options& options;
    xalan::XalanSourceTreeContentHandler handler;
    AttributeView view;
    NamespaceScope scope;
    std::vector<Open> opened;
    std::vector<Level> levels;
};

// ---- SourceTree ----------------------------------------------------------------

std::unique_ptr<SourceTree> SourceTree::Build(const DOMNode* root, const Options& options) {
    return Build(root, options, xalan::XalanMemMgrs::getDefaultXercesMemMgr());
}

std::unique_ptr<SourceTree> SourceTree::Build(const DOMNode* root, const Options& options,
                                              xercesc::MemoryManager& memory) {
    // A null root gets type 0, which is no DOM node type, and so raises the same error as an
    // unsuitable node.
    const short type = root ? root->getNodeType() : 0;
    if (type != DOMNode::DOCUMENT_NODE && type != DOMNode::ELEMENT_NODE) {
        throw xercesc::DOMException(xercesc::DOMException::HIERARCHY_REQUEST_ERR, 0);
    }
    EnsureSourceTreeNames();
    // This costs a full extra pass over the DOM, but the counts are needed before the document can
    // be created.
    const TreeCounts counts = Count(root);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SourceTree> tree(new SourceTree);
    // Set before the document is created because the destructor frees document_ through it. If
    // create throws, document_ is still null and is skipped; if the walk throws, the partly built
    // tree is destroyed. The manager must outlive the tree.
    tree->memory_ = &memory;
    using Doc = xalan::XalanSourceTreeDocument;
    // 1000 attributes give 1001 value buckets and 1600 names give 101 name buckets (100 | 1),
    // unless the pool's default count is larger.
    tree->document_ = Doc::create(
        memory, false, Doc::eDefaultNamesStringPoolBlockSize,
        BucketsFor(counts.names / 16, Doc::eDefaultNamesStringPoolBucketCount),
        Doc::eDefaultNamesStringPoolBucketSize, Doc::eDefaultValuesStringPoolBlockSize,
        BucketsFor(counts.attributes, Doc::eDefaultValuesStringPoolBucketCount), Doc::eDefaultValuesStringPoolBucketSize);
    Builder builder(*tree, options);
    builder.Run(root);
    return tree;
}

SourceTree::~SourceTree() {
    if (document_) xalan::XalanDestroy(*memory_, *document_);
}

const DOMNode* SourceTree::DOMNodeOf(const xalan::XalanNode* node) const {
    if (!node) return nullptr;
    const std::size_t index = static_cast<std::size_t>(node->getIndex());
    // Indexes repeat from one tree to another, so the node itself is compared too: a node of
    // another tree with the same index gives null and not an unrelated DOM node.
    return index < domByIndex_.size() && nodeByIndex_[index] == node ? domByIndex_[index] : nullptr;
}

std::size_t SourceTree::MapBytes() const {
    // A map entry is a node of its own holding the pair and the next link.
    constexpr std::size_t kEntryBytes = sizeof(std::pair<const DOMNode*, xalan::XalanNode*>) + 2 * sizeof(void*);
    // Uses capacity and not size, to count what the vectors really hold. The hash map's entries
    // count only once TreeNodeOf has filled it, so the result can grow after the build.
    return domByIndex_.capacity() * sizeof(domByIndex_[0]) + nodeByIndex_.capacity() * sizeof(nodeByIndex_[0]) +
           treeByDOM_.size() * kEntryBytes + treeByDOM_.bucket_count() * sizeof(void*);
}

xalan::XalanNode* SourceTree::TreeNodeOf(const DOMNode* node) const {
    // The first call fills mutable members without a lock, so despite the const it must not
    // overlap with another call on the same tree.
    if (!treeByDOMMade_) {
        treeByDOM_.reserve(domByIndex_.size());
        for (std::size_t i = 0; i < domByIndex_.size(); ++i) {
            // Slots without a DOM node are skipped, so null is never a key and looking it up finds
            // nothing.
            if (domByIndex_[i]) treeByDOM_.emplace(domByIndex_[i], nodeByIndex_[i]);
        }
        // Set last: if filling throws, the next call goes through the vectors again, and emplace
        // keeps the entries already there.
        treeByDOMMade_ = true;
    }
    const auto it = treeByDOM_.find(node);
    return it == treeByDOM_.end() ? nullptr : it->second;
}

}  // namespace rzxml_private
