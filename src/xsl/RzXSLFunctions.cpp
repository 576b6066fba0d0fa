/*
 * Replaces the processor's system-property() with a version that cannot read the process
 * environment. The derived class answers names without a prefix itself and leaves the others to
 * the processor's own function. InstallXSLTPropertiesOnly puts it into the XPath function table,
 * which the whole process shares.
 */
#include "xsl/RzXSLFunctions.h"

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/DOMStringHelper.hpp>
#include <xalanc/PlatformSupport/XalanUnicode.hpp>
#include <xalanc/XPath/XObjectFactory.hpp>
#include <xalanc/XPath/XPath.hpp>
#include <xalanc/XPath/XPathExecutionContext.hpp>
#include <xalanc/XSLT/FunctionSystemProperty.hpp>

namespace rzxml_private {

namespace xalan = xalanc;

namespace {

// The processor's system-property() for names with a prefix (it answers
// the XSLT namespace's properties and nothing else); a name without prefix,
// for which the processor reads the environment, is the empty string.
class XSLTPropertiesOnly final : public xalan::FunctionSystemProperty {
public:
    explicit XSLTPropertiesOnly(xercesc::MemoryManager& memory) : FunctionSystemProperty(memory) {}
    XSLTPropertiesOnly(const XSLTPropertiesOnly& other, xercesc::MemoryManager& memory)
        : FunctionSystemProperty(other, memory) {}

    xalan::XObjectPtr execute(xalan::XPathExecutionContext& executionContext, xalan::XalanNode* context,
                              const xalan::XObjectPtr arg, const xalan::Locator* locator) const override {
        const xalan::XalanDOMString& name = arg->str(executionContext);
        // indexOf answers the length when the character is not found. "PATH" gives 4, its length,
        // so the result is empty text; "xsl:version" gives 3 of 11 and goes on to the base class.
        if (xalan::indexOf(name, xalan::XalanUnicode::charColon) >= name.length()) {
            return executionContext.getXObjectFactory().createString(
                xalan::XalanDOMString(executionContext.getMemoryManager()));
        }
        return FunctionSystemProperty::execute(executionContext, context, arg, locator);
    }
    using FunctionSystemProperty::execute;

    // The function table stores a clone, so this must build the derived class; a clone of the base
    // would bring the environment lookup back.
    XSLTPropertiesOnly* clone(xercesc::MemoryManager& memory) const override {
        return xalan::XalanCopyConstruct(memory, *this, memory);
    }
};

}  // namespace

void InstallXSLTPropertiesOnly() {
    xercesc::MemoryManager& memory = xalan::XalanMemMgrs::getDefaultXercesMemMgr();
    // The instance passed is a temporary, which is enough because the table keeps its own clone.
    xalan::XPath::installFunction(xalan::XalanDOMString("system-property", memory), XSLTPropertiesOnly(memory));
}

}  // namespace rzxml_private
