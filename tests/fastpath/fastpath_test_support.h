// Random small documents and random location paths for the differential
// test of the direct path evaluator.
#ifndef RZXML2_TESTS_FASTPATH_FASTPATH_TEST_SUPPORT_H
#define RZXML2_TESTS_FASTPATH_FASTPATH_TEST_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "rzi/RzXMLExport.h"

namespace fastpath_test {

using Rng = std::mt19937;

// Uniform integer in [0, n).
inline unsigned Pick(Rng& rng, unsigned n) { return static_cast<unsigned>(rng() % n); }
// True with probability percent / 100.
inline bool Chance(Rng& rng, unsigned percent) { return Pick(rng, 100) < percent; }
// One of the items, uniformly.
template <class T, std::size_t N>
const T& OneOf(Rng& rng, const T (&items)[N]) {
    return items[Pick(rng, static_cast<unsigned>(N))];
}

// A setting of a long run by hand: --flag=<n> on the command line, else the
// environment variable, else fallback.
unsigned long Setting(const char* flag, const char* variable, unsigned long fallback);

// A document that releases itself.
struct DocumentDeleter {
    void operator()(xercesc::DOMDocument* doc) const;
};
using DocumentPtr = std::unique_ptr<xercesc::DOMDocument, DocumentDeleter>;

enum class DocumentKind {
    Parsed,          // XML text parsed with namespace processing
    ParsedNoNs,      // the same text parsed without namespace processing (DOM level 1 nodes)
    ParsedAndGrown,  // parsed, then grown with createElement / setAttribute nodes
    Built            // built through the DOM API, level 1 and level 2 calls mixed
};

// A random document of the given kind: prefixes declared at the document
// element and further down, default namespaces, same-named siblings,
// attributes (namespace declarations among them), mixed content, comments,
// processing instructions and CDATA sections.
DocumentPtr MakeRandomDocument(Rng& rng, DocumentKind kind);

// XML text of a random document (what MakeRandomDocument parses).
std::string RandomDocumentText(Rng& rng);

// XML text of a random document like RandomDocumentText's, whose DTD
// declares general entities that its content and attribute values refer
// to: replacement texts of text, of elements with attributes and mixed
// content, of further references, of a comment and a processing
// instruction, and of nothing. It has no CDATA sections.
std::string RandomEntityDocumentText(Rng& rng);

// Parses UTF-8 XML text; null when the text is not well-formed.
// entityReferenceNodes: entity references stay nodes with their contents
// below them, as documents load; else the parser puts their contents in
// their place (joining adjacent text).
DocumentPtr ParseDocument(const std::string& text, bool namespaces, bool entityReferenceNodes = true);

// A random path of the grammar the fast path accepts, over the names the
// documents use (some prefixes left undeclared).
std::string RandomSimplePath(Rng& rng);

// A path of the same grammar built from the document itself: the names,
// attributes, values and positions of a real element below context (or
// below the document for absolute paths), so that most such paths select
// something.
std::string GuidedPath(Rng& rng, const xercesc::DOMNode* context, xercesc::DOMDocument* doc);

// A general XPath expression: location paths over all axes and node tests,
// with predicates (positions, functions, string values), unions, filtered
// groups, id() and functions of paths.
std::string RandomGeneralExpression(Rng& rng);

// A path just outside that grammar: a simple path altered by one random
// edit (white space, unusual numbers, other axes, functions, operators,
// malformed brackets and quotes, odd names).
std::string RandomEdgePath(Rng& rng);

// Every node of the document in document order, attributes after their
// element.
std::vector<xercesc::DOMNode*> AllNodes(xercesc::DOMDocument* doc);

// Text for failure messages.
std::string DescribeNode(const xercesc::DOMNode* node);
std::string DescribeNodes(const std::vector<xercesc::DOMNode*>& nodes);
std::string SerializeForMessage(const xercesc::DOMNode* node);

// UTF-8 text as a wide string (the library's exported conversion).
rzi::wstring Wide(const std::string& utf8);
std::string Narrow(const rzi::wstring& text);

// The selections the fast path is compared with.
struct Selection {
    bool failed = false;  // an exception: code, context and message below
    unsigned long code = 0;
    std::string context;
    std::string message;
    std::vector<xercesc::DOMNode*> nodes;
};

// Xalan alone (the reference).
Selection SelectByXalan(const xercesc::DOMNode* context, const rzi::wstring& expression);
// Xalan over its wrapper of the DOM only (the reference of the source-tree route).
Selection SelectByXalanOverWrapper(const xercesc::DOMNode* context, const rzi::wstring& expression);

// The selection every node handle uses: the fast path, Xalan for what it
// declines.
Selection SelectRouted(const xercesc::DOMNode* context, const rzi::wstring& expression, bool firstOnly);

bool SameOutcome(const Selection& a, const Selection& b);
std::string Describe(const Selection& s);

}  // namespace fastpath_test

#endif
