/*
 * Checks stylesheet text for expressions nested too deeply, before the processor compiles them.
 * One templated walk serves both tree models: it visits elements in document order, reduces names
 * and values to borrowed code units, and returns a message for the first attribute it refuses, or
 * the empty text. A stylesheet named by a "#..." reference has the reference itself checked first,
 * then the whole source document. Texts compiled only while a transformation runs escape such a
 * scan, so the two evaluate extension functions are replaced by wrappers that make the same depth
 * check on each call.
 */
#include "xsl/RzXSLNesting.h"

#include <cstddef>
#include <utility>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/DOMStringHelper.hpp>
#include <xalanc/XPath/XObject.hpp>
#include <xalanc/XPath/XalanXPathException.hpp>
#include <xalanc/XalanDOM/XalanNamedNodeMap.hpp>
#include <xalanc/XalanEXSLT/XalanEXSLTDynamicImpl.hpp>
#include <xalanc/XalanExtensions/FunctionEvaluate.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>

#include "dom/RzXPathNesting.h"
#include "frame/RzXMLCh.h"

namespace rzxml_private {

namespace xalan = xalanc;

namespace {

xercesc::MemoryManager& Memory() { return xalan::XalanMemMgrs::getDefaultXercesMemMgr(); }

// A text of either tree model as code units and length.
struct Units {
    // Borrowed from the node or string it was made from, so it must not outlive that text.
    const XMLCh* text;
    std::size_t length;
};
// A null text becomes an empty one, so callers can read the pointer and length without a null
// check.
Units UnitsOf(const XMLCh* text) { return {text ? text : u"", text ? xercesc::XMLString::stringLen(text) : 0}; }
Units UnitsOf(const xalan::XalanDOMString& text) { return {text.c_str(), text.length()}; }

rzi::wstring TooDeep(const rzi::wstring& where) {
    rzi::wstring message = Ascii(kXPathTooDeepMessage);
    AppendAscii(message, " (");
    message += where;
    AppendAscii(message, ")");
    return message;
}

// Whether a match pattern has an alternative that ends in "//" (no step
// follows it): Xalan compiles such a pattern to a template without a
// routing name and then crashes adding it.
bool PatternEndsInDescendantSlashes(const Units& value) {
    // Writing the bound as i + 1 keeps an empty value from wrapping the unsigned length. In
    // "a//|b" the slashes are at 1 and 2, j starts at 3 and finds '|', so the pattern is refused;
    // in "a//b" j finds 'b' and the search goes on. Trailing blanks are skipped, so "a// " is
    // refused as well.
    for (std::size_t i = 0; i + 1 < value.length; ++i) {
        if (value.text[i] != u'/' || value.text[i + 1] != u'/') continue;
        std::size_t j = i + 2;
        while (j < value.length && (value.text[j] == u' ' || value.text[j] == u'\t' || value.text[j] == u'\n' ||
                                    value.text[j] == u'\r')) {
            ++j;
        }
        if (j == value.length || value.text[j] == u'|') return true;
    }
    return false;
}

// Looks at the attribute's name alone, whatever element carries it, in keeping with a scan that
// does not know which attributes are patterns. A prefixed name has another length and does not
// count.
bool IsMatchAttribute(const Units& name) {
    return name.length == 5 && xercesc::XMLString::equals(name.text, u"match");
}

// Walks the elements under root in document order (the parser's DOM and
// the processor's tree have the same navigation) until an attribute value
// nests too deeply.
template <class Node, class NodeType>
rzi::wstring Walk(const Node* root, NodeType elementType) {
    // A loop instead of recursion, so a deeply nested tree costs no call stack. A null root skips
    // the loop and gives the empty text.
    for (const Node* node = root; node;) {
        if (node->getNodeType() == elementType) {
            const auto* attributes = node->getAttributes();
            const std::size_t count = attributes ? attributes->getLength() : 0;
            for (std::size_t i = 0; i < count; ++i) {
                // The two tree models index their attribute maps with different integer types; the
                // cast takes the type from the map's own getLength.
                const Node* attribute = attributes->item(static_cast<decltype(attributes->getLength())>(i));
                const Units value = UnitsOf(attribute->getNodeValue());
                const Units name = UnitsOf(attribute->getNodeName()), element = UnitsOf(node->getNodeName());
                // Tested before the depth, because this pattern brings the processor down however
                // shallow it is.
                if (IsMatchAttribute(name) && PatternEndsInDescendantSlashes(value)) {
                    rzi::wstring message = Ascii("The match pattern of element ");
                    message += FromXMLCh(element.text, element.length);
                    AppendAscii(message, " ends in '//' without a step");
                    return message;
                }
                if (!AttributeValueTooDeep(value.text, value.length)) continue;
                rzi::wstring where = Ascii("attribute ");
                where += FromXMLCh(name.text, name.length);
                AppendAscii(where, " of element ");
                where += FromXMLCh(element.text, element.length);
                return TooDeep(where);
            }
        }
        // Preorder successor below root.
        if (const Node* child = node->getFirstChild()) {
            node = child;
            continue;
        }
        while (node != root && !node->getNextSibling()) node = node->getParentNode();
        // The climb stops at root, so siblings of root are never visited. With r holding a and c,
        // and a holding b, the step from b climbs to a and moves on to c; from c it climbs to r,
        // which ends the walk.
        node = node == root ? nullptr : node->getNextSibling();
    }
    return rzi::wstring();
}

// The processor's evaluate function F, refusing a text nested too deeply
// before F compiles it.
template <class F>
class BoundedEvaluate final : public F {
public:
    using F::execute;

    xalan::XObjectPtr execute(xalan::XPathExecutionContext& executionContext, xalan::XalanNode* context,
                              const xalan::Function::XObjectArgVectorType& args,
                              const xalan::Locator* locator) const override {
        // Any other number of arguments, or a null one, goes straight to F, which deals with it as
        // it would without this wrapper.
        if (args.size() == 1 && !args[0].null()) {
            const xalan::XalanDOMString& text = args[0]->str(executionContext);
            if (XPathTooDeep(text.c_str(), text.length())) {
                throw xalan::XalanXPathException(xalan::XalanDOMString(kXPathTooDeepMessage, Memory()),
                                                 executionContext.getMemoryManager(), locator);
            }
        }
        return F::execute(executionContext, context, args, locator);
    }

    // The function table keeps a clone of what is installed, not the object passed in. Without
    // this override the clone would be a plain F and the depth check would be lost.
    BoundedEvaluate* clone(xalan::MemoryManager& manager) const override {
        return xalan::XalanCopyConstruct(manager, *this);
    }
};

}  // namespace

rzi::wstring DeepExpressionInStyleSheet(const xercesc::DOMNode* root) {
    return Walk(root, xercesc::DOMNode::ELEMENT_NODE);
}

rzi::wstring DeepExpressionInStyleSheet(const xalan::XalanNode& root) {
    return Walk(&root, xalan::XalanNode::ELEMENT_NODE);
}

rzi::wstring DeepExpressionInFragmentStyleSheet(const xalan::XalanDocument& source, const rzi::wstring& reference) {
    xalan::XalanDOMString trimmed(Memory());
    // Blanks around the reference are dropped first, so " #a " is still recognised by its leading
    // '#'.
    xalan::trim(xalan::XalanDOMString(ToXMLCh(reference), Memory()), trimmed);
    if (trimmed.empty() || trimmed[0] != u'#') return rzi::wstring();
    // The reference, its '#' included, inside the expressions the processor
    // tries in turn.
    const std::pair<const char*, const char*> around[] = {
        {"id(", ")"}, {"//*[@id='", "']"}, {"//*[@name='", "']"}, {"", ""}};
    for (const auto& [before, after] : around) {
        xalan::XalanDOMString text(before, Memory());
        text += trimmed;
        text += xalan::XalanDOMString(after, Memory());
        if (XPathTooDeep(text.c_str(), text.length())) {
            return TooDeep(Ascii("the reference of the stylesheet processing instruction"));
        }
    }
    return DeepExpressionInStyleSheet(source);
}

void BoundEvaluatedExpressions() {
    // Installed under the namespace and name of the processor's own function, which is how it
    // takes that function's place. The temporary may die after the call because the table holds a
    // clone.
    xalan::XalanTransformer::installExternalFunctionGlobal(
        xalan::XalanDOMString("http://xml.apache.org/xalan", Memory()), xalan::XalanDOMString("evaluate", Memory()),
        BoundedEvaluate<xalan::FunctionEvaluate>());
    xalan::XalanTransformer::installExternalFunctionGlobal(
        xalan::XalanDOMString("http://exslt.org/dynamic", Memory()), xalan::XalanDOMString("evaluate", Memory()),
        BoundedEvaluate<xalan::XalanEXSLTFunctionEvaluate>());
}

}  // namespace rzxml_private
