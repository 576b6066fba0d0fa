// The attribute iterator: positions over the list taken when it was made,
// lookups, erasure of one attribute and of ranges, and stale lists.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dom/dom_test_support.h"

namespace {

using domtest::N;
using domtest::RaisesNotInitialized;
using domtest::RaisesXML;
using domtest::W;
using rzi::CRzXMLAttr2w;
using rzi::CRzXMLElement2w;
using AttrIterator = rzi::CRzXMLElement2w::attr_iterator;

// Expected context strings of the three operations whose index errors are checked below. The two
// erase overloads report different contexts, so a test must pass the one that matches the overload
// it calls.
constexpr const char* kDeref = "attr_iteratorImpl2w::operator*()";
constexpr const char* kErase = "attr_iteratorImpl2w::erase()";
constexpr const char* kEraseRange = "attr_iteratorImpl2w::erase(attr_iteratorImpl2w first, attr_iteratorImpl2w last)";

// The expected message carries the offending index and ends in a newline, so index -1 gives
// "current index = -1" plus the line break.
std::string OutOfRange(int index) { return "Index is out of range, current index = " + std::to_string(index) + "\n"; }

class AttrIteratorTest : public domtest::DomTest {
protected:
    // Hides the base class loader and adds the root handle as the result. The qualified call is
    // needed, because a plain Load(xml) here would call itself without end.
    CRzXMLElement2w Load(const char16_t* xml) {
        DomTest::Load(xml);
        return Root();
    }
    // The attribute names in the order the iterator lists them.
    static std::vector<std::string> Names(CRzXMLElement2w& element) {
        std::vector<std::string> names;
        // Both ends are asked for again on the way, which works because iterators compare by
        // parent and index and not by the list they hold.
        for (AttrIterator it = element.attr_begin(); it != element.attr_end(); ++it) names.push_back(N(it->GetName()));
        return names;
    }
    // The position `index`: attr_begin() moved forward, or back to -1.
    static AttrIterator At(CRzXMLElement2w& element, int index) {
        // Any negative index gives -1, since a single step back is made whatever its size. An
        // index past the last attribute ends up at the end position, because += stops there. The
        // sign is tested before the cast, so a negative number never turns into a huge unsigned
        // step.
        AttrIterator it = element.attr_begin();
        if (index < 0) {
            --it;
        } else {
            it += static_cast<unsigned long>(index);
        }
        return it;
    }
    // Takes a non-const reference, so callers need a named iterator; a temporary such as
    // root.attr_begin() does not bind to it.
    static std::string NameAt(AttrIterator& it) { return N((*it).GetName()); }
};

// ---------------------------------------------------------------------------
// Standard algorithms and range-for

TEST_F(AttrIteratorTest, WorkWithTheStandardAlgorithms) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2' c='3'/>");
    EXPECT_EQ(std::distance(root.attr_begin(), root.attr_end()), 3);
    const AttrIterator two = std::find_if(root.attr_begin(), root.attr_end(),
                                          [](const CRzXMLAttr2w& a) { return N(a.GetValue()) == "2"; });
    ASSERT_TRUE(two != root.attr_end());
    // `two` is const, so the arrow is applied to a non-const temporary copy of it.
    EXPECT_EQ(N(AttrIterator(two)->GetName()), "b");
    std::vector<CRzXMLAttr2w> copies(root.attr_begin(), root.attr_end());
    ASSERT_EQ(copies.size(), 3u);
    std::vector<std::string> values;
    for (CRzXMLAttr2w& attribute : root.attributes()) values.push_back(N(attribute.GetValue()));
    // Sorting keeps the check independent of the order in which the attributes are listed.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
    // The copies are handles of the attributes themselves.
    copies.front().SetValue(W(u"changed"));
    // The front copy may be any of the three attributes, so the lookup uses the name it reports
    // instead of a fixed one.
    EXPECT_EQ(N(root.GetAttribute(copies.front().GetName())), "changed");
}

// ---------------------------------------------------------------------------
// Positions

TEST_F(AttrIteratorTest, ListsEveryAttributeOnce) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2' c='3'><child d='4'/></r>");
    // The child carries an attribute of its own, which must not show up in the root's list.
    std::vector<std::string> names = Names(root);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(root.attr_empty());
    CRzXMLElement2w child = *root.begin();
    EXPECT_EQ(Names(child), std::vector<std::string>{"d"});
}

TEST_F(AttrIteratorTest, ElementWithoutAttributesHasNoPositions) {
    CRzXMLElement2w root = Load(u"<r><c a='1'/></r>");
    EXPECT_TRUE(root.attr_empty());
    EXPECT_TRUE(root.attr_begin() == root.attr_end());
    AttrIterator it = root.attr_begin();
    // With an empty list the begin and end positions are both index 0, so dereferencing the begin
    // reports index 0.
    EXPECT_TRUE(RaisesXML([&] { *it; }, kErrorIndexOutOfRange, kDeref, OutOfRange(0)));
}

TEST_F(AttrIteratorTest, PositionsStopBeforeTheFirstAndAtTheEnd) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2' c='3'/>");
    const std::vector<std::string> names = Names(root);

    AttrIterator it = root.attr_begin();
    // The first step back reaches -1 and the second stays there. If the index went on to -2, the
    // one ++ below would stop at -1 and not match attr_begin().
    --it;
    --it;
    EXPECT_TRUE(RaisesXML([&] { *it; }, kErrorIndexOutOfRange, kDeref, OutOfRange(-1)));
    // On a positioned iterator the arrow reports the context of operator*, not one of its own.
    EXPECT_TRUE(RaisesXML([&] { it->GetName(); }, kErrorIndexOutOfRange, kDeref, OutOfRange(-1)));
    ++it;
    EXPECT_TRUE(it == root.attr_begin());

    AttrIterator end = root.attr_end();
    // The end of three attributes is index 3 and a further ++ leaves it there, so the error names
    // 3 and one -- is enough to reach index 2.
    ++end;
    EXPECT_TRUE(end == root.attr_end());
    EXPECT_TRUE(RaisesXML([&] { *end; }, kErrorIndexOutOfRange, kDeref, OutOfRange(3)));
    --end;
    EXPECT_EQ(NameAt(end), names[2]);

    AttrIterator far = At(root, 2);
    // Jumps are clamped at both ends: 2 - 10 would be -8 and becomes -1, then -1 + 10 would be 9
    // and becomes 3, the end.
    far -= 10;
    EXPECT_TRUE(far == At(root, -1));
    far += 10;
    EXPECT_TRUE(far == root.attr_end());

    AttrIterator sub = root.attr_begin();
    // The subscript moves the iterator itself and returns a reference to it, unlike that of a
    // standard iterator, so `sub` stands at index 2 afterwards.
    AttrIterator& moved = sub[2];
    EXPECT_EQ(&moved, &sub);
    EXPECT_EQ(NameAt(sub), names[2]);

    AttrIterator post = root.attr_begin();
    // The postfix forms hand back a copy at the old index while `post` moves on.
    AttrIterator before = post++;
    EXPECT_EQ(NameAt(before), names[0]);
    EXPECT_EQ(NameAt(post), names[1]);
    before = post--;
    EXPECT_EQ(NameAt(before), names[1]);
    EXPECT_EQ(NameAt(post), names[0]);
}

TEST_F(AttrIteratorTest, DereferenceReachesTheAttributeNode) {
    CRzXMLElement2w root = Load(u"<r a='1'/>");
    AttrIterator it = root.attr_begin();
    CRzXMLAttr2w& attr = *it;
    // Repeated dereferencing at one position yields the same object, so the reference stays usable
    // while the iterator remains there.
    EXPECT_EQ(&attr, &*it);
    EXPECT_EQ(N(attr.GetValue()), "1");
    it->SetValue(W(u"changed"));
    EXPECT_EQ(N(root.GetAttribute(W(u"a"))), "changed");
    EXPECT_EQ(attr.GetOwnerElement(), root);
}

TEST_F(AttrIteratorTest, EqualityComparesParentAndIndexOnly) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2'><c a='1'/></r>");
    CRzXMLElement2w c = *root.begin();
    // Taken while the list has two entries. After SetAttribute a new list has three, yet both
    // iterators stand at index 0 of the same parent.
    AttrIterator before = root.attr_begin();
    root.SetAttribute(W(u"z"), W(u"9"));
    // Unlike element iterators, an older list still compares equal.
    EXPECT_TRUE(before == root.attr_begin());
    EXPECT_FALSE(before != root.attr_begin());
    // Same index 0 but different parents, so they differ; the next line keeps the parent and
    // varies the index.
    EXPECT_TRUE(root.attr_begin() != c.attr_begin());
    EXPECT_TRUE(root.attr_begin() != root.attr_end());
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(AttrIteratorTest, FindMatchesByExactName) {
    CRzXMLElement2w root = Load(u"<r a='1' p:b='2' xmlns:p='urn:p'/>");
    // A prefixed name is matched as a whole, and a namespace declaration is found like any other
    // attribute.
    for (const char16_t* name : {u"a", u"p:b", u"xmlns:p"}) {
        AttrIterator found = root.attr_find(W(name));
        ASSERT_TRUE(found != root.attr_end()) << N(W(name));
        EXPECT_EQ(NameAt(found), N(W(name)));
    }
    // Misses return the end position and raise nothing: wrong case, a local name without its
    // prefix, an absent name and an empty one.
    for (const char16_t* name : {u"A", u"b", u"missing", u""}) {
        EXPECT_TRUE(root.attr_find(W(name)) == root.attr_end()) << N(W(name));
    }
}

// ---------------------------------------------------------------------------
// Erasure

TEST_F(AttrIteratorTest, EraseRemovesTheAttributeAndKeepsTheIndex) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2' c='3'/>");
    const std::vector<std::string> names = Names(root);
    AttrIterator position = root.attr_begin();
    // A handle copied before the removal, so the detached attribute can still be asked for its
    // owner.
    CRzXMLAttr2w first = *position;
    AttrIterator after = root.attr_erase(position);
    // The result keeps index 0 but reads a list made after the removal, where the former second
    // attribute has moved up.
    EXPECT_EQ(NameAt(after), names[1]);
    EXPECT_TRUE(after == root.attr_begin());
    EXPECT_EQ(N(root.GetAttribute(W(names[0]))), "");
    EXPECT_TRUE(root.attr_find(W(names[0])) == root.attr_end());
    EXPECT_TRUE(first.GetOwnerElement() == 0);
    EXPECT_EQ(Names(root), (std::vector<std::string>{names[1], names[2]}));
    // The iterator passed in still lists the removed attribute.
    EXPECT_EQ(NameAt(position), names[0]);
}

TEST_F(AttrIteratorTest, EraseOnAnElementWithoutAttributesDoesNothing) {
    CRzXMLElement2w root = Load(u"<r/>");
    AttrIterator position = root.attr_begin();
    // Index 0 lies outside an empty list too, but here the single-position erase returns an equal
    // iterator instead of raising.
    AttrIterator result = root.attr_erase(position);
    EXPECT_TRUE(result == position);
    EXPECT_TRUE(root.attr_empty());
}

TEST_F(AttrIteratorTest, EraseOutsideTheListRaises) {
    CRzXMLElement2w root = Load(u"<r a='1'/>");
    // With one attribute the valid index is 0, so the end (1) and the position before the first
    // (-1) are both refused, and nothing is removed.
    EXPECT_TRUE(RaisesXML([&] { root.attr_erase(root.attr_end()); }, kErrorIndexOutOfRange, kErase, "iterator is out of range"));
    EXPECT_TRUE(RaisesXML([&] { root.attr_erase(At(root, -1)); }, kErrorIndexOutOfRange, kErase, "iterator is out of range"));
    EXPECT_FALSE(root.attr_empty());
}

TEST_F(AttrIteratorTest, EraseOfAnEntryRemovedMeanwhileRaisesFromItsUnboundOwner) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2'/>");
    // The index stays valid in the old list, so the range check passes. The failure comes later,
    // from the removed attribute's owner, which is no longer bound, hence the RemoveAttribute
    // context.
    AttrIterator stale = root.attr_find(W(u"a"));
    root.RemoveAttribute(W(u"a"));
    EXPECT_TRUE(RaisesNotInitialized([&] { root.attr_erase(stale); }, "CRzXMLElementImpl2w::RemoveAttribute()"));
    EXPECT_EQ(Names(root), std::vector<std::string>{"b"});
    EXPECT_EQ(N(root.GetAttribute(W(u"b"))), "2");
}

TEST_F(AttrIteratorTest, RangeEraseOfEverythingReturnsTheOldList) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2' c='3'/>");
    const std::vector<std::string> names = Names(root);
    AttrIterator result = root.attr_erase(root.attr_begin(), root.attr_end());
    EXPECT_TRUE(root.attr_empty());
    EXPECT_FALSE(root.HasAttributes());
    // The result was taken before the removal and still lists all three.
    EXPECT_TRUE(result == root.attr_begin());
    for (std::size_t i = 0; i < names.size(); ++i, ++result) {
        EXPECT_EQ(NameAt(result), names[i]);
        EXPECT_TRUE(result->GetOwnerElement() == 0);
    }
    // The loop has moved `result` three steps, to the end of the old list.
    EXPECT_TRUE(RaisesXML([&] { *result; }, kErrorIndexOutOfRange, kDeref, OutOfRange(3)));
}

TEST_F(AttrIteratorTest, RangeEraseRemovesBetweenTheTwoIndexes) {
    // Going forward, `first` is removed and `last` is kept: 0..2 removes 0 and 1. With `first`
    // after `last` the erasure runs backwards under the same rule: 3..1 removes 3 and 2, and 2..-1
    // removes 2, 1 and 0. Equal indexes remove nothing.
    const struct {
        int first;
        int last;  // -1 is the position before the first, 4 the end
        std::vector<int> kept;  // positions of the original list that stay
    } cases[] = {
        {0, 2, {2, 3}}, {3, 1, {0, 1}},    {1, 1, {0, 1, 2, 3}}, {1, 4, {0}},
        {2, -1, {3}},   {3, 0, {0}},       {0, 1, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        // Loaded afresh for each case, because the erasure changes the document.
        CRzXMLElement2w root = Load(u"<r a='1' b='2' c='3' d='4'/>");
        const std::vector<std::string> names = Names(root);
        AttrIterator result = root.attr_erase(At(root, c.first), At(root, c.last));
        std::vector<std::string> expected;
        for (int k : c.kept) expected.push_back(names[static_cast<std::size_t>(k)]);
        EXPECT_EQ(Names(root), expected);
        // The result stands at index 0 of the list from before the removal, whatever the range
        // was. For 0..2 that entry is itself one of the removed attributes.
        EXPECT_EQ(NameAt(result), names[0]);
    }
}

TEST_F(AttrIteratorTest, RangeEraseClampsALastIndexBeyondTheList) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2'><c k1='' k2='' k3='' k4='' k5=''/></r>");
    CRzXMLElement2w c = *root.begin();
    const std::vector<std::string> names = Names(root);
    // The last position is borrowed from an element with five attributes, because At(root, 5)
    // would already stop at 2. Its index 5 is cut to the root's count of 2, so only the entry at
    // index 1 goes.
    root.attr_erase(At(root, 1), At(c, 5));
    EXPECT_EQ(Names(root), std::vector<std::string>{names[0]});
}

TEST_F(AttrIteratorTest, RangeEraseWithAStartOutsideTheListRaises) {
    CRzXMLElement2w root = Load(u"<r a='1' b='2'><c/></r>");
    CRzXMLElement2w c = *root.begin();
    // Starts at the end, before the first, and at index 0 of an empty list. The last one raises
    // here, although erasing a single position on an empty element does not.
    const struct {
        std::function<void()> call;
    } cases[] = {
        {[&] { root.attr_erase(root.attr_end(), root.attr_begin()); }},
        {[&] { root.attr_erase(At(root, -1), root.attr_end()); }},
        {[&] { c.attr_erase(c.attr_begin(), c.attr_end()); }},
    };
    for (const auto& k : cases) EXPECT_TRUE(RaisesXML(k.call, 1, kEraseRange, "starting point is out of range."));
    EXPECT_EQ(Names(root).size(), 2u);
}

// ---------------------------------------------------------------------------
// Changes made behind an iterator's back

TEST_F(AttrIteratorTest, OlderListsKeepRemovedAndMissAddedAttributes) {
    CRzXMLElement2w root = Load(u"<r a='1'/>");
    AttrIterator old = root.attr_begin();
    root.RemoveAttribute(W(u"a"));
    root.SetAttribute(W(u"n"), W(u"2"));
    EXPECT_EQ(NameAt(old), "a");
    EXPECT_TRUE(old->GetOwnerElement() == 0);
    // The old list holds one entry, so one step reaches its end at index 1; the added attribute is
    // not found there.
    ++old;
    EXPECT_TRUE(RaisesXML([&] { *old; }, kErrorIndexOutOfRange, kDeref, OutOfRange(1)));
    EXPECT_EQ(Names(root), std::vector<std::string>{"n"});
}

// ---------------------------------------------------------------------------
// Iterators without a position

TEST_F(AttrIteratorTest, UnpositionedIteratorRaisesNotInitialized) {
    CRzXMLElement2w root = Load(u"<r a='1'/>");
    AttrIterator none;
    AttrIterator positioned = root.attr_begin();
    // Expected context and call for operations on a default-constructed iterator. Unlike an index
    // error, the arrow reports its own context here. Comparison and range erase are tried with the
    // unpositioned iterator on either side.
    const struct {
        const char* context;
        std::function<void()> call;
    } cases[] = {
        {"attr_iteratorImpl2w::operator+=()", [&] { none += 1; }},
        {"attr_iteratorImpl2w::operator[]()", [&] { none[1]; }},
        {"attr_iteratorImpl2w::operator-=()", [&] { none -= 1; }},
        {"attr_iteratorImpl2w::operator++(int)", [&] { none++; }},
        {"attr_iteratorImpl2w::operator++()", [&] { ++none; }},
        {"attr_iteratorImpl2w::operator--(int)", [&] { none--; }},
        {"attr_iteratorImpl2w::operator--()", [&] { --none; }},
        {"attr_iteratorImpl2w::operator*()", [&] { *none; }},
        {"attr_iteratorImpl2w::operator->()", [&] { none.operator->(); }},
        {"attr_iteratorImpl2w::operator==()", [&] { (void)(none == positioned); }},
        {"attr_iteratorImpl2w::operator!=()", [&] { (void)(positioned != none); }},
        {kErase, [&] { root.attr_erase(none); }},
        {kEraseRange, [&] { root.attr_erase(none, positioned); }},
        {kEraseRange, [&] { root.attr_erase(positioned, none); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(RaisesNotInitialized(c.call, c.context)) << c.context;
    // The failed erase calls, including the one whose first position was valid, removed nothing.
    EXPECT_FALSE(root.attr_empty());

    // Copying and assigning an unpositioned iterator is allowed, and assignment carries the state
    // both ways: `copy` gains a position and `positioned` loses its own. This has to follow the
    // table, whose calls use `positioned` by reference.
    AttrIterator copy(none);
    copy = positioned;
    EXPECT_EQ(NameAt(copy), "a");
    positioned = none;
    EXPECT_TRUE(RaisesNotInitialized([&] { ++positioned; }, "attr_iteratorImpl2w::operator++()"));
}

}  // namespace
