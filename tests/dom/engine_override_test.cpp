// The library's replacements of Xalan functions are written into the
// linkage tables of the running process, whatever the link order.
#include <gtest/gtest.h>

#include "dom/RzEngineOverride.h"

namespace {

void* gUntouched = nullptr;
int StandIn() { return 0; }

TEST(EngineOverrideTest, ReplacementsAreInEffectInThisProgram) {
    // The test program links the library's objects itself, without exporting
    // anything under Xalan's names: only the linkage-table writes can put
    // the replacements into effect here.
    EXPECT_TRUE(rzxml_private::EngineReplacementsInEffect());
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
