// Amortised growth of Xalan's node sets.
//
// Xalan adds a node to a node set in document order by inserting it into the
// set's vector, and its vector grows an insertion to exactly the size it
// needs: a node set built one node at a time is copied once per node. A
// selection of 190,000 nodes spent 80% of its time copying. The library
// replaces MutableNodeRefList::addNodeInDocOrder (see RzEngineOverride.h):
// the replacement doubles the capacity of a full set before Xalan's own
// function adds the node, which makes building a set linear; the set's
// content and order are Xalan's.
#ifndef RZXML2_DOM_RZNODESETGROWTH_H
#define RZXML2_DOM_RZNODESETGROWTH_H

#include <vector>

#include "dom/RzEngineOverride.h"

namespace rzxml_private {

// Adds the replacement of MutableNodeRefList::addNodeInDocOrder.
void AddNodeSetGrowthReplacement(std::vector<EngineReplacement>& table);

}  // namespace rzxml_private

#endif
