// The element iterator: positions, dereferencing, lookups, insertion,
// erasure, stale iterators and the parent and sibling iterators.
#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>
#include <string>
#include <vector>

#include "dom/RzXMLIteratorImpl.h"
#include "dom/dom_test_support.h"

namespace {

using domtest::Match;
using domtest::N;
using domtest::RaisesNotInitialized;
using domtest::RaisesXML;
using domtest::W;
using rzi::CRzXMLDocument2w;
using rzi::CRzXMLElement2w;
using Iterator = rzi::CRzXMLElement2w::element_iterator;

// Contexts expected in the raised errors. The range form of erase carries its parameter list,
// which keeps it apart from the single form.
constexpr const char* kDeref = "element_iteratorImpl2w::operator*()";
constexpr const char* kErase = "element_iteratorImpl2w::erase()";
constexpr const char* kEraseRange = "element_iteratorImpl2w::erase(RzUnsignedInt4 iFirst, int iLast)";
constexpr const char* kInsert = "element_iteratorImpl2w::insert()";

// The message carries the index, so a test can read from the error where an iterator stands:
// OutOfRange(-1) ends in "current index = -1" plus a newline, which is part of the compared text.
std::string OutOfRange(int index) { return "Index is out of range, current index = " + std::to_string(index) + "\n"; }

// The tests treat a position as a parent, an index among its element children and the child count
// taken when the iterator was made. The index runs from -1, before the first, up to the count,
// which is the end: for <r><a/><b/><c/></r> that is -1 to 3. Text and comments take no index.
class ElementIteratorTest : public domtest::DomTest {
protected:
    CRzXMLElement2w Load(const char16_t* xml) {
        DomTest::Load(xml);
        return Root();
    }
    // The names of the child elements, walked from begin() to end().
    static std::string Names(CRzXMLElement2w& parent) {
        // Names are joined without a separator, so the test documents use one-letter names: a, b,
        // c gives "abc". No element children gives an empty string.
        std::string names;
        for (Iterator it = parent.begin(); it != parent.end(); ++it) names += N(it->GetName());
        return names;
    }
    // Takes a non-const reference, so callers need a named iterator and cannot pass the result of
    // begin() directly.
    static std::string NameAt(Iterator& it) { return N((*it).GetName()); }
    // The position `index` of parent: begin() moved forward, or back to -1.
    static Iterator At(CRzXMLElement2w& parent, int index) {
        // Any negative index lands on -1, since one step back from 0 is the whole move. An index
        // equal to the count lands on the end, so At(root, 4) with four children equals
        // root.end().
        Iterator it = parent.begin();
        if (index < 0) {
            --it;
        } else {
            // Negative values took the other branch, so the cast cannot turn one into a huge step.
            it += static_cast<unsigned long>(index);
        }
        return it;
    }
};

// ---------------------------------------------------------------------------
// Positions

TEST_F(ElementIteratorTest, WorkWithTheStandardAlgorithms) {
    Load(u"<r><a/><b n='2'/><c/></r>");
    CRzXMLElement2w root = Root();
    EXPECT_EQ(std::distance(root.begin(), root.end()), 3);
    Iterator b = std::find_if(root.begin(), root.end(),
                                     [](const CRzXMLElement2w& e) { return N(e.GetName()) == "b"; });
    ASSERT_TRUE(b != root.end());
    EXPECT_EQ(N(b->GetAttribute(W(u"n"))), "2");
    // The vector copies each handle while the iterator stands on it. That matters because
    // dereferencing reuses one object per iterator; stored references would not keep a, b and c
    // apart.
    const std::vector<CRzXMLElement2w> children(root.begin(), root.end());
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(N(children[2].GetName()), "c");
    static_assert(std::is_same_v<std::iterator_traits<Iterator>::value_type, CRzXMLElement2w>);
}
TEST_F(ElementIteratorTest, ElementWithOnlyTextHasNoPositions) {
    CRzXMLElement2w root = Load(u"<r>just text<!--c--></r>");
    // Text and comments are not counted, so the count is 0 and begin() and end() are both index 0.
    EXPECT_TRUE(root.begin() == root.end());
    EXPECT_TRUE(root.empty());
    Iterator it = root.begin();
    EXPECT_TRUE(RaisesXML([&] { *it; }, kErrorIndexOutOfRange, kDeref, OutOfRange(0)));
    // With a position that is out of range, the arrow reports the context of operator*().
    EXPECT_TRUE(RaisesXML([&] { it->GetName(); }, kErrorIndexOutOfRange, kDeref, OutOfRange(0)));
}

TEST_F(ElementIteratorTest, WalksOnlyElementChildrenInOrder) {
    // The x below b is not visited, because the walk covers direct children and does not descend.
    CRzXMLElement2w root = Load(u"<r>t<a/><!--c--><b><x/></b><?p d?><c/>u</r>");
    EXPECT_FALSE(root.empty());
    EXPECT_EQ(Names(root), "abc");
}

TEST_F(ElementIteratorTest, StepsBeforeTheFirstAndBackFromTheEnd) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/></r>");
    Iterator it = root.begin();
    // Standing before the first element is allowed; the error comes from dereferencing there.
    --it;
    EXPECT_TRUE(RaisesXML([&] { *it; }, kErrorIndexOutOfRange, kDeref, OutOfRange(-1)));
    --it;  // stays at -1
    EXPECT_TRUE(RaisesXML([&] { *it; }, kErrorIndexOutOfRange, kDeref, OutOfRange(-1)));
    // One step forward from -1 reaches index 0. Had the second step back gone to -2, this would
    // still be before the first element.
    ++it;
    EXPECT_TRUE(it == root.begin());
    EXPECT_EQ(NameAt(it), "a");

    Iterator back = root.end();
    --back;
    EXPECT_EQ(NameAt(back), "c");
    --back;
    EXPECT_EQ(NameAt(back), "b");
}

TEST_F(ElementIteratorTest, PositionsStopAtTheEndAndBeforeTheFirst) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/></r>");
    Iterator it = root.end();
    // The step past the end is dropped, so the index stays 3 and a single step back reaches c.
    ++it;
    EXPECT_TRUE(it == root.end());
    EXPECT_TRUE(RaisesXML([&] { *it; }, kErrorIndexOutOfRange, kDeref, OutOfRange(3)));
    --it;
    EXPECT_EQ(NameAt(it), "c");

    Iterator far = At(root, 1);
    // 1 - 10 would be -9, but the index stops at -1, so one step forward is enough to reach a.
    far -= 10;
    EXPECT_TRUE(RaisesXML([&] { *far; }, kErrorIndexOutOfRange, kDeref, OutOfRange(-1)));
    ++far;
    EXPECT_EQ(NameAt(far), "a");

    Iterator ahead = root.begin();
    // This step does not fit a signed 32-bit integer; narrowed to one it would become -294967296
    // and send the iterator backwards. It must stop at the end instead.
    ahead += 4000000000ul;
    EXPECT_TRUE(ahead == root.end());
    ahead -= 0;
    EXPECT_TRUE(ahead == root.end());
}

TEST_F(ElementIteratorTest, SubscriptMovesTheIteratorItself) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/></r>");
    Iterator it = root.begin();
    // Unlike the subscript of a pointer or a standard iterator, this one yields no element. It
    // advances the iterator by 2 and returns that same iterator, so the original position is gone.
    Iterator& moved = it[2];
    EXPECT_EQ(&moved, &it);
    EXPECT_EQ(NameAt(it), "c");
    // Counts from the current index and not from the start: 2 + 1 = 3, the end.
    it[1];
    EXPECT_TRUE(it == root.end());
}

TEST_F(ElementIteratorTest, PostfixStepsReturnThePreviousPosition) {
    CRzXMLElement2w root = Load(u"<r><a/><b/></r>");
    Iterator it = root.begin();
    // The returned iterator is a separate one that stays at index 0 while it moves on to 1.
    Iterator before = it++;
    EXPECT_EQ(NameAt(before), "a");
    EXPECT_EQ(NameAt(it), "b");
    before = it--;
    EXPECT_EQ(NameAt(before), "b");
    EXPECT_EQ(NameAt(it), "a");
}

TEST_F(ElementIteratorTest, DereferencingHandsOutOneObjectRepointedEachTime) {
    CRzXMLElement2w root = Load(u"<r><a/><b/></r>");
    Iterator it = root.begin();
    // A reference into the iterator's own object. After the next dereference the same reference
    // reads b, so code that needs an element beyond a step has to copy the handle, as in
    // CRzXMLElement2w a = *it.
    CRzXMLElement2w& first = *it;
    EXPECT_EQ(N(first.GetName()), "a");
    ++it;
    CRzXMLElement2w& second = *it;
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(N(first.GetName()), "b");
    EXPECT_EQ(it.operator->(), &second);

    // A copy hands out its own object.
    Iterator copy = it;
    EXPECT_NE(&*copy, &second);
    EXPECT_EQ(*copy, second);
}

TEST_F(ElementIteratorTest, EqualityNeedsTheSameParentIndexAndCount) {
    CRzXMLElement2w root = Load(u"<r><a><x/></a><b/></r>");
    CRzXMLElement2w a = *root.begin();
    EXPECT_TRUE(root.begin() == root.begin());
    EXPECT_FALSE(root.begin() != root.begin());
    EXPECT_TRUE(root.begin() != root.end());
    EXPECT_TRUE(root.begin() != a.begin());  // other parent
    // Two routes to one position: one step forward from 0 and one step back from 2 both give index
    // 1 with a count of 2.
    EXPECT_TRUE(At(root, 1) == --root.end());
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(ElementIteratorTest, FindMatchesDirectChildrenByExactName) {
    CRzXMLElement2w root = Load(u"<r><a/><p:b xmlns:p='urn:p'/><a k='2'/><c><deep/></c></r>");
    // The index counts element children, and the first match wins: a gives 0 although index 2
    // holds another a. The prefix belongs to the name, so b alone misses p:b. Grandchildren and
    // the empty name find nothing, which gives the end.
    const struct {
        const char16_t* name;
        int position;  // 4 = end
    } cases[] = {{u"a", 0}, {u"p:b", 1}, {u"c", 3}, {u"b", 4}, {u"A", 4}, {u"deep", 4}, {u"", 4}};
    for (const auto& c : cases) {
        Iterator found = root.find(W(c.name));
        EXPECT_TRUE(found == At(root, c.position)) << N(W(c.name));
    }
    EXPECT_TRUE(root.find(W(u"deep")) == root.end());
}

// ---------------------------------------------------------------------------
// Insertion

TEST_F(ElementIteratorTest, InsertAtTheEndAppends) {
    CRzXMLElement2w root = Load(u"<r><a/><b/></r>");
    Iterator it = root.insert(root.end(), W(u"x"));
    EXPECT_EQ(NameAt(it), "x");
    EXPECT_EQ(*it, root.GetLastChild());
    // Equality includes the child count, so this holds just because the returned iterator already
    // counts three children, not the two that root.end() saw before the insertion.
    EXPECT_TRUE(it == --root.end());
    EXPECT_EQ(Names(root), "abx");
}

TEST_F(ElementIteratorTest, InsertAtTheBeginMakesTheFirstChild) {
    CRzXMLElement2w root = Load(u"<r><a/><b/></r>");
    // The new element takes index 0 and pushes a and b one place up.
    Iterator it = root.insert(root.begin(), W(u"x"));
    EXPECT_TRUE(it == root.begin());
    EXPECT_EQ(NameAt(it), "x");
    EXPECT_EQ(*it, root.GetFirstChild());
    EXPECT_EQ(Names(root), "xab");
}

TEST_F(ElementIteratorTest, InsertInTheMiddleGoesBeforeTheCurrentElement) {
    CRzXMLElement2w root = Load(u"<r><a/>t<b/></r>");
    Iterator it = root.insert(At(root, 1), W(u"x"));
    EXPECT_TRUE(it == At(root, 1));
    EXPECT_EQ(NameAt(it), "x");
    // The text stays in front of x: the new element goes directly before b and not directly after
    // a.
    EXPECT_EQ(N(root.GetSubset()), "<r><a/>t<x/><b/></r>");
    ++it;
    EXPECT_EQ(NameAt(it), "b");
}

TEST_F(ElementIteratorTest, InsertIntoAnEmptyParentAndBeforeTheFirstAppends) {
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    CRzXMLElement2w a = *root.begin();
    // In an element with no children begin() is also the end, so this insertion appends.
    Iterator inA = a.insert(a.begin(), W(u"x"));
    EXPECT_TRUE(inA == a.begin());
    EXPECT_EQ(NameAt(inA), "x");

    Iterator beforeFirst = root.begin();
    --beforeFirst;
    // Position -1 is accepted here and appends, so y becomes the last child and not the first.
    // Erasing at the same position raises.
    Iterator it = root.insert(beforeFirst, W(u"y"));
    EXPECT_EQ(NameAt(it), "y");
    EXPECT_TRUE(it == --root.end());
    EXPECT_EQ(N(root.GetSubset()), "<r><a><x/></a><y/></r>");
}

TEST_F(ElementIteratorTest, InsertWithAnInvalidNameRaisesAndChangesNothing) {
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    // Kept by name so that it can be compared after the failure: its index and count must still
    // match a fresh begin().
    Iterator position = root.begin();
    EXPECT_TRUE(RaisesXML([&] { root.insert(position, W(u"1x")); }, xercesc::DOMException::INVALID_CHARACTER_ERR, kInsert, "DOM Error: ", Match::kPrefix));
    EXPECT_TRUE(position == root.begin());
    EXPECT_EQ(N(root.GetSubset()), "<r><a/></r>");
}

TEST_F(ElementIteratorTest, InsertOfAnElementFromAnotherDocumentInsertsACopy) {
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    CRzXMLDocument2w source;
    source.LoadXML(W(u"<s><item><deep/></item></s>"));
    // Copies the handle out of a temporary iterator, so item does not depend on that iterator's
    // object.
    CRzXMLElement2w item = *source.GetDocumentElement().begin();
    // Each round inserts before what is then the first child, so two copies stand in front of a
    // whichever value the flag has, and the source keeps its item.
    for (const bool flag : {true, false}) {
        Iterator it = root.insert(root.begin(), item, flag);
        EXPECT_NE(*it, item);
        EXPECT_TRUE(it == root.begin());
    }
    EXPECT_EQ(N(root.GetSubset()), "<r><item><deep/></item><item><deep/></item><a/></r>");
    EXPECT_EQ(N(source.GetSubset()), "<s><item><deep/></item></s>");
}

TEST_F(ElementIteratorTest, InsertWithinOneDocumentMovesTheElement) {
    CRzXMLElement2w root = Load(u"<r><a/><b><m/></b></r>");
    CRzXMLElement2w b = *At(root, 1);
    CRzXMLElement2w m = *b.begin();
    // The element leaves b and joins root, so root's count grows from 2 to 3. The comparison with
    // a fresh begin() below fails if the returned iterator does not follow.
    Iterator it = root.insert(root.begin(), m, true);
    EXPECT_EQ(*it, m);
    EXPECT_TRUE(it == root.begin());
    EXPECT_EQ(N(root.GetSubset()), "<r><m/><a/><b/></r>");
}

TEST_F(ElementIteratorTest, InsertOfASiblingKeepsTheCountInStep) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/></r>");
    CRzXMLElement2w c = *At(root, 2);
    // c is already a child of root, so the move takes one out and puts one in, and the count stays
    // 3. An iterator counting 4 would not equal At(root, 1), even at the right index.
    Iterator it = root.insert(At(root, 1), c, true);
    EXPECT_EQ(Names(root), "acb");
    EXPECT_TRUE(it == At(root, 1));
    EXPECT_EQ(*it, c);

    CRzXMLElement2w a = *root.begin();
    // From a, c, b the first element moves to the end. The others shift down by one, so a ends at
    // index 2, the last position.
    Iterator last = root.insert(root.end(), a, true);
    EXPECT_EQ(Names(root), "cba");
    EXPECT_TRUE(last == --root.end());

    // Inserting the element at its own position leaves the order as it was.
    Iterator atB = At(root, 1);
    // Here the position and the element to insert are the same node, and the argument is a
    // reference to the object atB itself hands out.
    Iterator same = root.insert(atB, *atB, true);
    EXPECT_EQ(Names(root), "cba");
    EXPECT_TRUE(same == At(root, 1));
    EXPECT_EQ(NameAt(same), "b");
}

TEST_F(ElementIteratorTest, InsertWithAnUnboundElementRaisesNotInitialized) {
    CRzXMLElement2w root = Load(u"<r>t</r>");
    // Conversion of the text node, which gives an element handle with no node.
    CRzXMLElement2w unbound(root.GetFirstChild());
    EXPECT_TRUE(RaisesNotInitialized([&] { root.insert(root.end(), unbound, true); }, kInsert));
    EXPECT_EQ(N(root.GetSubset()), "<r>t</r>");
}

// ---------------------------------------------------------------------------
// Erasure

TEST_F(ElementIteratorTest, EraseReturnsThePositionOfTheFollowingElement) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/></r>");
    Iterator position = root.begin();
    CRzXMLElement2w a = *position;
    // The result has index 0 and the new count of 2, so it equals a fresh begin() and a loop can
    // go on from it. The iterator passed in keeps its old count and should not be used further.
    Iterator after = root.erase(position);
    EXPECT_EQ(NameAt(after), "b");
    EXPECT_TRUE(after == root.begin());
    EXPECT_TRUE(position != root.begin());  // still counts three children
    // The erased element lives on through its handle, now without a parent.
    EXPECT_TRUE(a.GetParent() == 0);
    EXPECT_EQ(Names(root), "bc");

    // Nothing follows the erased last element, so the result is the end.
    Iterator end = root.erase(--root.end());
    EXPECT_TRUE(end == root.end());
    EXPECT_EQ(Names(root), "b");
}

TEST_F(ElementIteratorTest, EraseOutsideThePositionsRaises) {
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    Iterator beforeFirst = --root.begin();
    EXPECT_TRUE(RaisesXML([&] { root.erase(root.end()); }, kErrorIndexOutOfRange, kErase, "iterator is out of range"));
    EXPECT_TRUE(RaisesXML([&] { root.erase(beforeFirst); }, kErrorIndexOutOfRange, kErase, "iterator is out of range"));
    CRzXMLElement2w a = *root.begin();
    // With no children at all begin() is out of range too, but the error has its own message for
    // the empty list.
    EXPECT_TRUE(RaisesXML([&] { a.erase(a.begin()); }, kErrorIndexOutOfRange, kErase, "child element list is empty"));
    EXPECT_EQ(Names(root), "a");
}

TEST_F(ElementIteratorTest, RangeEraseRemovesBetweenTheTwoIndexes) {
    // The element at first is removed and the one at last stays, in whichever direction the range
    // runs. {0, 2} removes a and b; {3, 1} runs backwards and removes d and c; {2, -1} removes c,
    // b and a. The result stands on the element after the gap, or on the end.
    const struct {
        int first;
        int last;  // -1 is the position before the first, 4 the end
        const char* remaining;
        const char* resultName;  // "" = the end position
    } cases[] = {
        {0, 2, "cd", "c"}, {3, 1, "ab", ""}, {1, 1, "abcd", "a"}, {1, 4, "a", ""},
        {2, -1, "d", "d"}, {0, 4, "", ""},   {3, 0, "a", ""},     {0, 1, "bcd", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        // The digits are text nodes between the elements, so node positions and element indexes
        // differ: b is the third node but has index 1.
        CRzXMLElement2w root = Load(u"<r><a/>1<b/>2<c/>3<d/></r>");
        Iterator result = root.erase(At(root, c.first), At(root, c.last));
        EXPECT_EQ(Names(root), c.remaining);
        if (*c.resultName) {
            EXPECT_EQ(NameAt(result), c.resultName);
        } else {
            EXPECT_TRUE(result == root.end());
        }
        // An empty range removes nothing and returns the beginning, not the position passed in:
        // {1, 1} gives a, although index 1 is b.
        if (c.first == c.last) {
            EXPECT_TRUE(result == root.begin());
        }
    }
}

TEST_F(ElementIteratorTest, RangeEraseClampsALastIndexBeyondTheCount) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/><big><x/><x/><x/><x/><x/><x/></big></r>");
    CRzXMLElement2w big = *root.find(W(u"big"));
    Iterator far = At(big, 6);  // index 6, beyond root's four children
    // The end of the range belongs to another parent, and the call does not refuse it. Its index 6
    // is cut to root's count of 4, so indexes 1 to 3 go: b, c and big.
    Iterator result = root.erase(At(root, 1), far);
    EXPECT_EQ(Names(root), "a");
    EXPECT_TRUE(result == root.end());
}

TEST_F(ElementIteratorTest, RangeEraseWithAStartOutsideThePositionsRaises) {
    CRzXMLElement2w root = Load(u"<r><a/><b/></r>");
    Iterator beforeFirst = --root.begin();
    // The start has to stand on an element, so neither the end nor -1 will do, while the last
    // position may be either. An element without children has no valid start, and the range form
    // reports that with this same message.
    EXPECT_TRUE(RaisesXML([&] { root.erase(root.end(), root.begin()); }, kErrorIndexOutOfRange, kEraseRange,
                          "starting point is out of range."));
    EXPECT_TRUE(RaisesXML([&] { root.erase(beforeFirst, root.end()); }, kErrorIndexOutOfRange, kEraseRange,
                          "starting point is out of range."));
    CRzXMLElement2w a = *root.begin();
    EXPECT_TRUE(RaisesXML([&] { a.erase(a.begin(), a.end()); }, kErrorIndexOutOfRange, kEraseRange, "starting point is out of range."));
    EXPECT_EQ(Names(root), "ab");
}

// ---------------------------------------------------------------------------
// Changes made behind an iterator's back

TEST_F(ElementIteratorTest, IteratorsBuiltBeforeAChangeKeepTheirCount) {
    CRzXMLElement2w root = Load(u"<r><a/><b/></r>");
    // Both iterators count two children. After the append, fresh ones count three, so oldEnd and
    // oldBegin match neither new boundary. A loop that adds children has to take its iterators
    // anew, or its test against end() never succeeds.
    Iterator oldEnd = root.end();
    Iterator oldBegin = root.begin();
    root.AddChildNode(W(u"c"));
    EXPECT_TRUE(oldEnd != root.end());
    EXPECT_TRUE(oldBegin != root.begin());
    // Walking the old iterator forward never meets the new end.
    for (int i = 0; i < 5; ++i, ++oldBegin) EXPECT_TRUE(oldBegin != root.end());
}

TEST_F(ElementIteratorTest, StaleIteratorOverARemovedElementRaisesInsteadOfFailing) {
    CRzXMLElement2w root = Load(u"<r><a/><b/><c/></r>");
    // Index 1 with a count of 3. The removal below uses a separate iterator, so this one learns
    // nothing of the change.
    Iterator atB = At(root, 1);
    root.RemoveChild(*At(root, 1));
    // The stale iterator still reaches b, although b has left the tree.
    EXPECT_EQ(NameAt(atB), "b");
    // b is in no tree any more: there is nothing to remove it from.
    EXPECT_TRUE(RaisesXML([&] { root.erase(atB); }, kErrorIndexOutOfRange, kErase, "iterator is out of range"));
    // b has no siblings any more: the stale iterator runs out of elements.
    ++atB;
    // Index 2 lies below the remembered count of 3, so the count check alone would let it pass.
    // The error shows that a missing element is caught as well.
    EXPECT_TRUE(RaisesXML([&] { *atB; }, kErrorIndexOutOfRange, kDeref, OutOfRange(2)));
    EXPECT_TRUE(RaisesXML([&] { root.erase(atB); }, kErrorIndexOutOfRange, kErase, "iterator is out of range"));
    --atB;
    // Stepping back does not find b again, although the index is 1 once more: the element was lost
    // when the iterator left it.
    EXPECT_TRUE(RaisesXML([&] { *atB; }, kErrorIndexOutOfRange, kDeref, OutOfRange(1)));
    EXPECT_EQ(Names(root), "ac");
}

// ---------------------------------------------------------------------------
// Parent and sibling iterators

TEST_F(ElementIteratorTest, SiblingIteratorDenotesThisElement) {
    CRzXMLElement2w root = Load(u"<r><a/>t<b/><c/></r>");
    CRzXMLElement2w b = *At(root, 1);
    // The iterator is made from the element, yet it equals one walked from root.begin(): the text
    // node before b adds nothing to the index, which is 1.
    Iterator it = b.GetSiblingIterator();
    EXPECT_TRUE(it == At(root, 1));
    EXPECT_EQ(*it, b);
}

TEST_F(ElementIteratorTest, ParentIteratorDenotesTheParentAmongItsSiblings) {
    CRzXMLElement2w root = Load(u"<r><a/><b><x/><y/></b></r>");
    CRzXMLElement2w b = *At(root, 1);
    CRzXMLElement2w y = *At(b, 1);
    // The result runs over root's children and not over b's: it stands on b, whatever the index of
    // y below it.
    Iterator it = y.GetParentIterator();
    EXPECT_TRUE(it == At(root, 1));
    EXPECT_EQ(*it, b);
}

TEST_F(ElementIteratorTest, ParentAndSiblingIteratorsNeedElementParents) {
    // Three situations: root hangs under the document, detached has no parent, and the parent of a
    // is the root. A parent iterator needs an element above the parent, so a fails with a message
    // of its own. Asking a for a sibling iterator is not in the table, since its parent is an
    // element.
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    CRzXMLElement2w a = *root.begin();
    CRzXMLElement2w detached = doc.CreateElement(W(u"d"));
    constexpr const char* parentContext = "CRzXMLElementImpl2w::GetParentIterator()";
    constexpr const char* siblingContext = "CRzXMLElementImpl2w::GetSiblingIterator()";
    const struct {
        std::function<void()> call;
        const char* context;
        const char* message;
    } cases[] = {
        {[&] { root.GetParentIterator(); }, parentContext, "Current node is at root, can not get parent iterator."},
        {[&] { detached.GetParentIterator(); }, parentContext,
         "Current node is at root, can not get parent iterator."},
        {[&] { a.GetParentIterator(); }, parentContext, "The parent node is root, can not get parent iterator."},
        {[&] { root.GetSiblingIterator(); }, siblingContext,
         "Current node is at root, can not get sibling iterator."},
        {[&] { detached.GetSiblingIterator(); }, siblingContext,
         "Current node is at root, can not get sibling iterator."},
    };
    for (const auto& c : cases) EXPECT_TRUE(RaisesXML(c.call, 1, c.context, c.message)) << c.message;
}

// ---------------------------------------------------------------------------
// Iterators without a position

TEST_F(ElementIteratorTest, UnpositionedIteratorRaisesNotInitialized) {
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    // Default construction gives an iterator with no parent and no index. It differs from one out
    // of range, which knows its parent and can step back in.
    Iterator none;
    Iterator positioned = root.begin();
    // A comparison raises whichever side lacks a position, and so does a range erase. The arrow
    // reports its own name here, unlike on an out-of-range position. As each call raises, none
    // stays unpositioned and the entries can share it.
    const struct {
        const char* context;
        std::function<void()> call;
    } cases[] = {
        {"element_iteratorImpl2w::operator+=()", [&] { none += 1; }},
        {"element_iteratorImpl2w::operator[]()", [&] { none[1]; }},
        {"element_iteratorImpl2w::operator-=()", [&] { none -= 1; }},
        {"element_iteratorImpl2w::operator++(int)", [&] { none++; }},
        {"element_iteratorImpl2w::operator++()", [&] { ++none; }},
        {"element_iteratorImpl2w::operator--(int)", [&] { none--; }},
        {"element_iteratorImpl2w::operator--()", [&] { --none; }},
        {"element_iteratorImpl2w::operator==()", [&] { (void)(none == positioned); }},
        {"element_iteratorImpl2w::operator==()", [&] { (void)(positioned == none); }},
        {"element_iteratorImpl2w::operator!=()", [&] { (void)(none != positioned); }},
        {"element_iteratorImpl2w::operator*()", [&] { *none; }},
        {"element_iteratorImpl2w::operator->()", [&] { none.operator->(); }},
        {kInsert, [&] { root.insert(none, W(u"x")); }},
        {kInsert, [&] { root.insert(none, *positioned, true); }},
        {kErase, [&] { root.erase(none); }},
        {kEraseRange, [&] { root.erase(none, positioned); }},
        {kEraseRange, [&] { root.erase(positioned, none); }},
    };
    for (const auto& c : cases) EXPECT_TRUE(RaisesNotInitialized(c.call, c.context)) << c.context;
    // The failed insertions and erasures must leave the tree untouched.
    EXPECT_EQ(Names(root), "a");
}

TEST_F(ElementIteratorTest, UnpositionedIteratorCanBeCopiedAndAssigned) {
    CRzXMLElement2w root = Load(u"<r><a/></r>");
    Iterator none;
    // Copying and assigning pass the missing position along without raising. The error appears at
    // the first step, as shown with target, which had a position and loses it.
    Iterator copy(none);
    Iterator target = root.begin();
    target = none;
    EXPECT_TRUE(RaisesNotInitialized([&] { ++target; }, "element_iteratorImpl2w::operator++()"));
    // An unpositioned iterator becomes usable once a positioned one is assigned to it.
    copy = root.begin();
    EXPECT_EQ(NameAt(copy), "a");
    Iterator& alias = copy;
    copy = alias;
    EXPECT_EQ(NameAt(copy), "a");
}

TEST(IteratorImplTest, BuildingWithoutAParentNode) {
    // Builds the implementation class directly, so no document or fixture is needed. The
    // constructor itself raises on a null parent, and its context string has no parentheses,
    // unlike those of the other members.
    EXPECT_TRUE(RaisesXML([] { rzi::element_iteratorImpl2w impl(nullptr); }, kErrorUnknownException,
                          "element_iteratorImpl2w::element_iteratorImpl2w", "input parent node is NULL"));
    // An attribute list over no element is empty.
    rzi::attr_iteratorImpl2w attributes(nullptr);
    // The attribute list accepts the null element that the element iterator rejects. Its size and
    // index are both 0.
    EXPECT_EQ(attributes.Size(), 0);
    EXPECT_EQ(attributes.Index(), 0);
}

}  // namespace
