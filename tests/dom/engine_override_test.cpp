// The library's replacements of Xalan functions are written into the
// linkage tables of the running process, whatever the link order.
#include <gtest/gtest.h>

#include <vector>

#include "dom/RzEngineOverride.h"
#include "dom/RzNodeSetGrowth.h"
#include "dom/RzXPathNumber.h"

namespace {

void* gUntouched = nullptr;
int StandIn() { return 0; }

TEST(EngineOverrideTest, ReplacementsAreInEffectInThisProgram) {
    // The test program links the library's objects itself, without exporting
    // anything under Xalan's names: only the linkage-table writes can put
    // the replacements into effect here.
    EXPECT_TRUE(rzxml_private::EngineReplacementsInEffect());
}

// Each replaced function is still defined by Xalan and called through its
// linkage table, so that the replacement takes every call: a Xalan build
// that renames it or calls it directly fails here.
TEST(EngineOverrideTest, EveryReplacedFunctionIsFoundAndTakesXalansCalls) {
    using Adder = void (*)(std::vector<rzxml_private::EngineReplacement>&);
    for (Adder add : {&rzxml_private::AddNumberReplacements, &rzxml_private::AddNodeSetGrowthReplacement}) {
        std::vector<rzxml_private::EngineReplacement> table;
        add(table);
        for (const rzxml_private::EngineReplacement& replacement : table) {
            const rzxml_private::EngineReplacementResult result = rzxml_private::PutIntoEffect(&replacement, 1);
            EXPECT_TRUE(result.engineFound) << replacement.mangledName;
            EXPECT_TRUE(result.inEffect) << replacement.mangledName;
            EXPECT_GE(result.entries, 1u) << replacement.mangledName;
        }
    }
}

TEST(EngineOverrideTest, NothingIsWrittenWhenAFunctionIsNotFound) {
    const rzxml_private::EngineReplacement table[] = {
        {"_ZN11xalanc_1_1217NoSuchFunctionInXalanEv", reinterpret_cast<void*>(&StandIn), &gUntouched}};
    const rzxml_private::EngineReplacementResult result = rzxml_private::PutIntoEffect(table, 1);
    EXPECT_FALSE(result.engineFound);
    EXPECT_FALSE(result.inEffect);
    EXPECT_EQ(result.entries, 0u);
    EXPECT_EQ(gUntouched, nullptr);
}

}  // namespace
