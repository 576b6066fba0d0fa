// Amortised growth of the processor's node sets.
//
// The processor adds a node to a node set in document order by inserting it
// into the set's vector, and its vector grows an insertion to exactly the
// size it needs: a node set built one node at a time is copied once per
// node. A selection of 190,000 nodes spent 80% of its time copying. The
// replacement of MutableNodeRefList::addNodeInDocOrder below doubles the
// capacity of a full set before the processor's own function (see
// RzEngineOverride.h) adds the node, which makes building a set linear;
// the set's content and order are the processor's.
#include "dom/RzEngineOverride.h"

// The replacement must be visible outside the library (the rest of it is
// built with hidden visibility).
#pragma GCC visibility push(default)

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/XPath/MutableNodeRefList.hpp>
#include <xalanc/XPath/XalanXPathException.hpp>

#if XALAN_VERSION_MAJOR != 1 || XALAN_VERSION_MINOR != 12
#error "the replaced node-set function is named for Xalan-C 1.12"
#endif

namespace XALAN_CPP_NAMESPACE {

void MutableNodeRefList::addNodeInDocOrder(XalanNode* node, XPathExecutionContext& executionContext) {
    using Function = void (*)(MutableNodeRefList*, XalanNode*, XPathExecutionContext&);
    static const Function engine = rzxml_private::EngineFunction<Function>(
        "_ZN11xalanc_1_1218MutableNodeRefList17addNodeInDocOrderEPNS_9XalanNodeERNS_21XPathExecutionContextE");
    if (!engine) {
        MemoryManager& memory = XalanMemMgrs::getDefaultXercesMemMgr();
        throw XalanXPathException(XalanDOMString("The XPath processor's node-set function is not available.", memory),
                                  memory);
    }
    const NodeListVectorType::size_type size = m_nodeList.size();
    if (size != 0 && size == m_nodeList.capacity()) m_nodeList.reserve(size * 2);
    engine(this, node, executionContext);
}

}  // namespace XALAN_CPP_NAMESPACE

#pragma GCC visibility pop
