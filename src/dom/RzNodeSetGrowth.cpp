// The replacement of Xalan's ordered node-set insertion (see
// RzNodeSetGrowth.h).
#include "dom/RzNodeSetGrowth.h"

#include <xalanc/XPath/MutableNodeRefList.hpp>

#if XALAN_VERSION_MAJOR != 1 || XALAN_VERSION_MINOR != 12
#error "the replaced node-set function is named for Xalan-C 1.12"
#endif

namespace rzxml_private {

namespace {

// The set's vector, reached through a member pointer of a derived class
// (the member is protected).
struct NodeSetAccess : xalanc::MutableNodeRefList {
    static constexpr auto kList = &NodeSetAccess::m_nodeList;
};

void* gEngineAddNodeInDocOrder = nullptr;

using AddNodeFunction = void (*)(xalanc::MutableNodeRefList*, xalanc::XalanNode*, xalanc::XPathExecutionContext&);

// Called by Xalan as the member function: the set is the first argument.
void AddNodeInDocOrder(xalanc::MutableNodeRefList* set, xalanc::XalanNode* node,
                       xalanc::XPathExecutionContext& executionContext) {
    auto& list = set->*NodeSetAccess::kList;
    const auto size = list.size();
    if (size != 0 && size == list.capacity()) list.reserve(size * 2);
    EngineFunction<AddNodeFunction>(gEngineAddNodeInDocOrder)(set, node, executionContext);
}

}  // namespace

void AddNodeSetGrowthReplacement(std::vector<EngineReplacement>& table) {
    table.push_back({"_ZN11xalanc_1_1218MutableNodeRefList17addNodeInDocOrderEPNS_9XalanNodeERNS_21XPathExecutionContextE",
                     reinterpret_cast<void*>(&AddNodeInDocOrder), &gEngineAddNodeInDocOrder});
}

}  // namespace rzxml_private
