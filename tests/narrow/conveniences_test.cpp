// What the narrow edition shares with the wide one beyond the forwarded
// members: iterators for the standard algorithms, a range-for over
// attributes, plain int values, moves and the document's network setting.
#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "narrow/narrow_test_support.h"

namespace narrowtest {
namespace {

using rzi::CRzXMLAttr2;
using rzi::CRzXMLData2;
using rzi::CRzXMLDocument2;
using rzi::CRzXMLElement2;

TEST(NarrowConveniences, IteratorsWorkWithTheStandardAlgorithms) {
    CRzXMLDocument2 doc;
    // The single quotes are XML syntax here, and b carries a two-byte UTF-8 character, so the loop
    // below also covers text outside ASCII.
    doc.LoadXML("<r a='1' b='" + kE + "'><x/><y/><z/></r>");
    CRzXMLElement2 root = doc.GetDocumentElement();
    EXPECT_EQ(std::distance(root.begin(), root.end()), 3);
    CRzXMLElement2::element_iterator y =
        std::find_if(root.begin(), root.end(), [](const CRzXMLElement2& e) { return e.GetName() == "y"; });
    ASSERT_TRUE(y != root.end());
    std::vector<std::string> values;
    // GetValue's text is pushed as a copy, because the attribute object belongs to the iterator
    // and is replaced at the next dereference.
    for (CRzXMLAttr2& attribute : root.attributes()) values.push_back(attribute.GetValue());
    // Sorting frees the check from attribute order: "1" is byte 0x31 and kE starts with 0xC3, and
    // std::string compares bytes as unsigned, so "1" comes first.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"1", kE}));
    static_assert(std::is_same_v<std::iterator_traits<CRzXMLElement2::attr_iterator>::value_type, CRzXMLAttr2>);
}

TEST(NarrowConveniences, StoresTakePlainIntsAndMoveWithoutCopying) {
    CRzXMLData2 store("<r><a/></r>");
    // Numbers are stored as their decimal text: 9090, -5 and 7u appear as such in the subset
    // below.
    store.SetData(9090, "a");
    store.SetAttr("k", -5, "a");
    store.AddData(7u, "b");
    std::string text;
    store.GetSubset(text, "/");
    EXPECT_EQ(text, "<r><a k=\"-5\">9090</a><b>7</b></r>");
    // std::vector moves its elements on reallocation only if this holds; otherwise it copies
    // copyable ones.
    static_assert(std::is_nothrow_move_constructible_v<CRzXMLData2>);
    CRzXMLData2 moved(std::move(store));
    moved.GetSubset(text, "/");
    EXPECT_EQ(text, "<r><a k=\"-5\">9090</a><b>7</b></r>");
    EXPECT_EQ(store.HasRoot(), 0);
    // A moved-from store has no root but can still be assigned to.
    store = std::move(moved);
    EXPECT_EQ(store.HasRoot(), 1);
    EXPECT_EQ(moved.HasRoot(), 0);
}

TEST(NarrowConveniences, TheNetworkSettingIsTheWideDocuments) {
    CRzXMLDocument2 doc;
    EXPECT_EQ(doc.GetAllowNetworkOnParse(), 0);
    doc.SetAllowNetworkOnParse(1);
    EXPECT_EQ(doc.GetAllowNetworkOnParse(), 1);
    // The setting travels with a copy of the document.
    EXPECT_EQ(CRzXMLDocument2(doc).GetAllowNetworkOnParse(), 1);
}

}  // namespace
}  // namespace narrowtest
