// The XPath/XSLT processor's own document model (a XalanSourceTreeDocument)
// built from a parser DOM by one walk of the tree.
//
// The processor evaluates far faster over its own tree than over a wrapped
// parser DOM, and building it straight from the DOM needs no text in
// between. The build
//  - sizes the value string pool to the document (the pools have a fixed
//    bucket count and never grow, which makes big documents superlinear);
//  - adds the xmlns declarations that a tree built through the DOM API may
//    lack for the prefixes (and default namespace) its names use;
//  - keeps attributes the DOM knows as IDs typed "ID", so id() finds them;
//  - follows the XPath data model: adjacent text and CDATA become one text
//    node, entity references are replaced by their contents, the document
//    type node is left out.
// It can also record, for every node of the built tree, the DOM node it was
// made from (a merged text node: the first DOM text node of its run).
#ifndef RZXML2_DOM_RZSOURCETREE_H
#define RZXML2_DOM_RZSOURCETREE_H

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include <xalanc/Include/PlatformDefinitions.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <xercesc/framework/MemoryManager.hpp>

namespace XALAN_CPP_NAMESPACE {
class XalanNode;
class XalanSourceTreeDocument;
}  // namespace XALAN_CPP_NAMESPACE

namespace rzxml_private {

class SourceTree {
public:
    struct Options {
        // Record the source-tree node -> DOM node map (XPath selection
        // needs it; a transformation does not).
        bool mapNodes = false;
    };

    // Builds the tree of root: a document node gives the whole document; an
    // element gives a document whose document element is that subtree (the
    // DOM stays untouched). Other node kinds cannot be a document and raise
    // the DOM's hierarchy error (xercesc::DOMException). The tree's memory
    // comes from memory.
    static std::unique_ptr<SourceTree> Build(const xercesc::DOMNode* root, const Options& options,
                                             xercesc::MemoryManager& memory);
    static std::unique_ptr<SourceTree> Build(const xercesc::DOMNode* root, const Options& options);

    ~SourceTree();
    SourceTree(const SourceTree&) = delete;
    SourceTree& operator=(const SourceTree&) = delete;

    xalanc::XalanSourceTreeDocument& Document() const { return *document_; }

    // The DOM node a tree node was made from; null for nodes the walk added
    // (xmlns declarations, the xml namespace attribute), for the document of
    // a subtree, and when the map was not recorded.
    const xercesc::DOMNode* DOMNodeOf(const xalanc::XalanNode* node) const;
    // The tree node made from a DOM node (a DOM text node inside a merged
    // run: the run's node only for its first DOM node); null when there is
    // none or the map was not recorded.
    xalanc::XalanNode* TreeNodeOf(const xercesc::DOMNode* node) const;

    // Characters of text and attribute values in the tree: a measure of its
    // size for the memory budgets of the work done on it.
    std::size_t TextUnits() const { return textUnits_; }

    // Bytes of the node maps (the tree's own memory comes from the manager
    // it was built with).
    std::size_t MapBytes() const;

private:
    SourceTree() = default;
    struct Builder;

    xalanc::XalanSourceTreeDocument* document_ = nullptr;
    xercesc::MemoryManager* memory_ = nullptr;
    std::vector<const xercesc::DOMNode*> domByIndex_;  // by XalanNode::getIndex()
    mutable std::unordered_map<const xercesc::DOMNode*, xalanc::XalanNode*> treeByDOM_;  // made on first use
    mutable bool treeByDOMMade_ = false;
    std::vector<xalanc::XalanNode*> nodeByIndex_;
    std::size_t textUnits_ = 0;
};

}  // namespace rzxml_private

#endif
