// The places where the narrow edition does more, less or otherwise than a
// plain conversion: dereference lifetime of the iterators, the unguarded
// members, the store's document copy, out-parameters and the guard itself.
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "frame/RzErrorCodes.h"
#include "narrow/RzNarrowForward.h"
#include "narrow/narrow_test_support.h"

namespace narrowtest {
namespace {

using namespace rzxml_private::error_codes;
using rzi::CRzXMLAttr2;
using rzi::CRzXMLData2;
using rzi::CRzXMLDocument2;
using rzi::CRzXMLElement2;
using rzi::CRzXMLException2w;
using rzi::CRzXMLNode2;

// The hex escape ends at 80 because z is not a hex digit, so the text is the three bytes a, 0x80,
// z and the malformed one stands at offset 1.
const std::string kBadUTF8 = "a\x80z";  // a continuation byte without a lead byte: the transcoder refuses it

// GoogleTest builds a new fixture for each test, so an edit such as SetAttribute in one test does
// not show in the next.
class NarrowDocTest : public ::testing::Test {
protected:
    void SetUp() override { doc.LoadXML("<r x=\"1\" y=\"2\"><a/><b/><c/></r>"); }
    CRzXMLDocument2 doc;
};

// ---- iterator dereference lifetime

TEST_F(NarrowDocTest, ElementDereferenceLivesUntilTheNextDereference) {
    CRzXMLElement2 root = doc.GetDocumentElement();
    CRzXMLElement2::element_iterator it = root.begin();
    // The reference names an object that the iterator keeps for its caller; it stays usable until
    // the next dereference of that same iterator.
    CRzXMLElement2& first = *it;
    ++it;  // moving does not touch the object of the last dereference
    EXPECT_EQ(first.GetName(), "a");
    // Dereferencing again hands out a different object. From here on first is not read any more,
    // only its address is compared.
    CRzXMLElement2& second = *it;
    EXPECT_NE(&first, &second);
    EXPECT_EQ(second.GetName(), "b");
    EXPECT_EQ(it->GetName(), "b");
}

TEST_F(NarrowDocTest, AttributeDereferenceLivesUntilTheNextDereference) {
    CRzXMLElement2 root = doc.GetDocumentElement();
    CRzXMLElement2::attr_iterator it = root.attr_begin();
    CRzXMLAttr2& first = *it;
    // Stepping by an offset follows the same rule as ++ above: first still names x after the move.
    it += 1;
    EXPECT_EQ(first.GetName(), "x");
    CRzXMLAttr2& second = *it;
    EXPECT_NE(&first, &second);
    EXPECT_EQ(second.GetValue(), "2");
}

// Copies of an iterator dereference into objects of their own; a dereferenced
// element is a handle on the live node.
TEST_F(NarrowDocTest, IteratorCopiesDereferenceIndependently) {
    CRzXMLElement2 root = doc.GetDocumentElement();
    CRzXMLElement2::element_iterator it = root.begin();
    CRzXMLElement2::element_iterator copy(it);
    CRzXMLElement2& fromIt = *it;
    CRzXMLElement2& fromCopy = *copy;
    EXPECT_NE(&fromIt, &fromCopy);
    // The write goes through one object and the read through the other. Both are handles on the
    // element a, so the new attribute shows in each of them.
    fromCopy.SetAttribute("k", "v");
    EXPECT_EQ(fromIt.GetAttribute("k"), "v");
    // Equality is about the position of the iterators: they compare equal although each has handed
    // out an object of its own.
    EXPECT_TRUE(it == copy);
    copy = root.end();
    EXPECT_TRUE(it != copy);
}

TEST(NarrowIterator, UnpositionedIteratorRaisesNarrow) {
    CRzXMLElement2::element_iterator it;
    // A default-constructed iterator stands on no element. The whole expression runs inside
    // Capture, so the exception is recorded as an outcome instead of ending the test.
    const Outcome o = Capture([&] { return (*it).GetName(); });
    EXPECT_TRUE(o.raised);
    EXPECT_FALSE(o.wideClass) << o;
    EXPECT_EQ(o.code, kErrorNotInitialized);
    EXPECT_EQ(o.message, "Node was not initialized");
}

// ---- exceptions

TEST_F(NarrowDocTest, UnboundElementRaisesTheWideFieldsNarrow) {
    // Converting a node of the wrong kind raises nothing; it yields a handle without a node, and
    // the error comes with the first member called on it.
    const CRzXMLElement2 unbound(doc.SelectSingleNode("/r/@x"));  // an attribute: the element handle is unbound
    // The wide twin is made from the same node, so its exception supplies the context expected
    // below and the test need not spell that text out.
    const rzi::CRzXMLElement2w wideUnbound(*doc.SelectSingleNode("/r/@x").GetImpl());
    const Outcome wide = Capture([&] { return wideUnbound.GetAttribute(W(u"x")); });
    // An assertion that stops the test is needed here: without a raised wide exception,
    // wide.context would be empty and the comparison below would mean nothing.
    ASSERT_TRUE(wide.raised);
    EXPECT_TRUE(RaisesNarrow([&] { unbound.GetAttribute("x"); }, kErrorNotInitialized, wide.context,
                             "Node was not initialized"));
}

// An element argument reaches the wide member through the typed conversion
// from a node handle, inside the guarded region.
TEST_F(NarrowDocTest, UnboundElementArgumentRaisesTheConversionErrorNarrow) {
    const CRzXMLElement2 unbound(doc.SelectSingleNode("/r/@x"));
    CRzXMLElement2 root = doc.GetDocumentElement();
    // The expected context names GetNodeType() and not AddChildNode, which shows that the
    // conversion of the argument failed before the child was added.
    EXPECT_TRUE(RaisesNarrow([&] { root.AddChildNode(unbound, true); }, kErrorNotInitialized,
                             "CRzXMLNodeImpl2w::GetNodeType()", "Node was not initialized"));
    EXPECT_TRUE(RaisesNarrow([&] { root.insert(root.begin(), unbound, true); }, kErrorNotInitialized,
                             "CRzXMLNodeImpl2w::GetNodeType()", "Node was not initialized"));
    // Neither failed call left a trace: the document still has its three children and two
    // attributes.
    EXPECT_EQ(doc.GetSubset(), "<r x=\"1\" y=\"2\"><a/><b/><c/></r>");
}

TEST(NarrowGuard, DetailIsDroppedAndOtherExceptionsPassUnchanged) {
    using rzxml_private::narrow::Guarded;
    EXPECT_TRUE(RaisesNarrow(
        [] {
            // The body only throws, so the return type is spelled out; it would otherwise be
            // deduced as void.
            Guarded([]() -> int {
                // Four fields go in and three come out: U+00E9 in the context becomes kE, U+1F600
                // in the message becomes kEmoji, the code 42 is kept, and the detail must be empty
                // because RaisesNarrow compares it with an empty text.
                throw CRzXMLException2w(W(u"ctx\u00E9").c_str(), 42, W(u"msg\U0001F600").c_str(),
                                        W(u"detail").c_str());
            });
        },
        42, "ctx" + kE, "msg" + kEmoji));
    // An exception of another type leaves the guard with its type unchanged, so callers can still
    // catch it as std::runtime_error.
    EXPECT_THROW(Guarded([]() -> int { throw std::runtime_error("other"); }), std::runtime_error);
    // Without an exception the guard is transparent and returns the result of the callable.
    EXPECT_EQ(Guarded([] { return 7; }), 7);
}

TEST(NarrowGuard, MalformedUTF8InAGuardedMemberRaisesNarrow) {
    CRzXMLData2 store("<r/>");
    // Capture records results as text, hence std::to_string around the number that CursorTo
    // returns.
    const Outcome o = Capture([&] { return std::to_string(store.CursorTo(kBadUTF8)); });
    EXPECT_TRUE(o.raised);
    EXPECT_FALSE(o.wideClass) << o;
    EXPECT_TRUE(o.detail.empty());
}

// ---- malformed UTF-8 arguments

// The objects a narrow call may touch, and a folder holding secret.xml, the
// file a name cut at its malformed byte would open.
struct NarrowObjects {
    // Gives each object a known starting state, which the parameterised test compares afterwards:
    // the store's text, the document's root, the message's source address and a folder with one
    // file.
    NarrowObjects() : store("<r><a>old</a></r>") {
        doc.LoadXML("<previous/>");
        msg.SetSourceAddress("source");
        // The content is well-formed on purpose. A load that stopped at the malformed byte would
        // find this file and succeed, and the document or store would then no longer hold its
        // starting text.
        rztest::WriteBytes(dir.Path("secret.xml"), "<secret/>");
    }
    // Reads the store through an out-parameter; the path "/" yields the text from the root element
    // down.
    std::string StoreText() const {
        std::string text;
        store.GetSubset(text, "/");
        return text;
    }
    CRzXMLData2 store;
    CRzXMLDocument2 doc;
    rzi::CRzXMLMsg2 msg;
    rztest::ScratchDir dir;
};

// One row of the table below. The offset is a function of the objects and not a number, because a
// file name starts with the scratch folder, whose length is known only once the objects exist.
struct MalformedArgumentCase {
    const char* name;
    std::function<void(NarrowObjects&)> call;
    std::function<std::size_t(const NarrowObjects&)> offset;  // of the malformed byte in the argument
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const MalformedArgumentCase& c, std::ostream* out) { *out << c.name; }

// A name in the objects' folder whose malformed byte follows "secret.xml".
std::string CutName(const NarrowObjects& o) { return o.dir.Path("secret.xml\xFFx"); }
// Offsets count from zero, so the length of the well-formed part is the offset of the byte behind
// it: after a 7-byte folder prefix, "secret.xml" ends at byte 16 and the malformed byte is number
// 17.
std::size_t CutNameOffset(const NarrowObjects& o) { return o.dir.Path("secret.xml").size(); }

// The offset is that of the first byte of the bad sequence, also when the sequence is longer.
// "key\xE2\x82" breaks off after two of three bytes and reports 3; "<r>\xF4\x90\x80\x80" lies
// above U+10FFFF and reports 3; "b\xC0\xAF" is an overlong form and reports 1. In a new row, the
// letter after an escape must not be a hex digit, or the escape would swallow it.
const MalformedArgumentCase kMalformedArguments[] = {
    {"StoreSetDataValue", [](NarrowObjects& o) { o.store.SetData("new\xFFTAIL", "a"); }, [](auto&) { return 3; }},
    {"StoreSetDataPath", [](NarrowObjects& o) { o.store.SetData("x", "a\xFF/zzz"); }, [](auto&) { return 1; }},
    {"StoreAddData", [](NarrowObjects& o) { o.store.AddData("v", "b\xC0\xAF"); }, [](auto&) { return 1; }},
    {"StoreSetAttrName", [](NarrowObjects& o) { o.store.SetAttr("k\xFF", "v", "a"); }, [](auto&) { return 1; }},
    {"StoreAddChildNode", [](NarrowObjects& o) { o.store.AddChildNode("ok\xFF<x>", ""); }, [](auto&) { return 2; }},
    {"StoreAppendSubset", [](NarrowObjects& o) { o.store.AppendSubset("<x>\xED\xA0\x80</x>", ""); },
     [](auto&) { return 3; }},
    {"StoreReadFromFile", [](NarrowObjects& o) { o.store.ReadFromFile(CutName(o)); }, CutNameOffset},
    {"StoreWriteToEncryptedFileKey",
     [](NarrowObjects& o) { o.store.WriteToEncryptedFile(o.dir.Path("out.enc"), 0, "key\xE2\x82"); },
     [](auto&) { return 3; }},
    {"ElementAddChildNode", [](NarrowObjects& o) { o.doc.GetDocumentElement().AddChildNode("ok\xFF<x>"); },
     [](auto&) { return 2; }},
    {"ElementSetAttribute", [](NarrowObjects& o) { o.doc.GetDocumentElement().SetAttribute("a", "v\x80"); },
     [](auto&) { return 1; }},
    {"DocumentLoad", [](NarrowObjects& o) { o.doc.Load(CutName(o)); }, CutNameOffset},
    {"DocumentLoadXML", [](NarrowObjects& o) { o.doc.LoadXML("<r>\xF4\x90\x80\x80</r>"); }, [](auto&) { return 3; }},
    {"MessageSetSourceAddress", [](NarrowObjects& o) { o.msg.SetSourceAddress("admin\xFE"); },
     [](auto&) { return 5; }},
};

// The fixture is empty because the test body creates its own NarrowObjects, so no row sees what
// another one did.
class NarrowMalformedArgument : public ::testing::TestWithParam<MalformedArgumentCase> {};

TEST_P(NarrowMalformedArgument, RaisesNarrowBeforeAnythingIsDone) {
    NarrowObjects o;
    // The context must be that of the transcoder. An error from the parser or the file system
    // would carry another one, so a call that got past the conversion fails here even if it
    // raises.
    EXPECT_TRUE(RaisesNarrow([&] { GetParam().call(o); }, kErrorMalformedUTF8, "CRzXMLImplUtils2w::TranscodeFromUTF8()",
                             "Malformed UTF-8 at byte " + std::to_string(GetParam().offset(o))));
    EXPECT_EQ(o.StoreText(), "<r><a>old</a></r>");
    EXPECT_EQ(o.doc.GetSubset(), "<previous/>");
    EXPECT_EQ(o.msg.GetSourceAddress(), "source");
    // The folder still holds its single file, so the encrypted write with a malformed key created
    // no out.enc, not even an empty one.
    EXPECT_EQ(o.dir.Entries(), std::set<std::string>{"secret.xml"});
}

INSTANTIATE_TEST_SUITE_P(Members, NarrowMalformedArgument, ::testing::ValuesIn(kMalformedArguments),
                         [](const ::testing::TestParamInfo<MalformedArgumentCase>& info) {
                             // The row's name becomes the last part of the test's name, as in
                             // Members/NarrowMalformedArgument.RaisesNarrowBeforeAnythingIsDone/DocumentLoad.
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores.
                             return std::string(info.param.name);
                         });

// A malformed byte is refused wherever it stands in a narrow text; a
// zero byte still ends well-formed text.
TEST(NarrowMalformed, PublicConversionRaisesAndAZeroByteEndsTheText) {
    EXPECT_TRUE(rztest::RaisesXML([] { rzi::MakeWStringFromUTF8("\xFFz"); }, kErrorMalformedUTF8,
                                  "CRzXMLImplUtils2w::TranscodeFromUTF8()", "Malformed UTF-8 at byte 0"));
    CRzXMLData2 store("<r><a>old</a></r>");
    // The explicit length 3 keeps the zero byte and the b behind it in the argument; built from
    // the bare literal, the string would already end after a and the test would show nothing.
    store.SetData(std::string("a\0b", 3), "a");
    std::string text;
    store.GetData(text, "a");
    EXPECT_EQ(text, "a");
}

// ---- the unguarded members let the wide exception through

template <class F>
::testing::AssertionResult RaisesWide(F&& f, unsigned long code) {
    // Capture needs a text result, so f is wrapped in a lambda that returns an empty string.
    // Unlike RaisesNarrow, this check compares the class and the code and leaves context, message
    // and detail open.
    const Outcome o = Capture([&] {
        f();
        return std::string();
    });
    if (o.raised && o.wideClass && o.code == code) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << o << ", expected CRzXMLException2w code " << code;
}

TEST_F(NarrowDocTest, AssigningFromAnUnboundAttributeRaisesWide) {
    // The target is bound to x with the value "1", so the check after the failed assignment can
    // tell a kept handle from a cleared one.
    CRzXMLAttr2 attr = doc.SelectSingleNode("/r/@x");
    const CRzXMLAttr2 unbound = doc.SelectSingleNode("/r/a");  // an element: the attribute handle is unbound
    EXPECT_TRUE(RaisesWide([&] { attr = unbound; }, kErrorNotInitialized));
    EXPECT_EQ(attr.GetValue(), "1") << "a failed assignment keeps the handle as it was";
    const CRzXMLNode2 noNode = doc.GetParent();  // a document has no parent: a handle bound to no node
    // Here the source is a plain node handle, so the assignment goes through a conversion first.
    // The caller sees the same wide exception either way.
    EXPECT_TRUE(RaisesWide([&] { attr = noNode; }, kErrorNotInitialized))
        << "conversion from an unbound node handle";
}

TEST_F(NarrowDocTest, AssignmentsOfHandlesRaiseWide) {
    const CRzXMLElement2 unboundElement = doc.SelectSingleNode("/r/@x");
    CRzXMLElement2 element = doc.GetDocumentElement();
    EXPECT_TRUE(RaisesWide([&] { element = unboundElement; }, kErrorNotInitialized));
    // Selecting an element for a comment handle leaves the handle unbound, just as selecting an
    // attribute does for an element handle.
    const rzi::CRzXMLComment2 unboundComment = doc.SelectSingleNode("/r/a");
    rzi::CRzXMLComment2 comment = doc.CreateComment("c");
    EXPECT_TRUE(RaisesWide([&] { comment = unboundComment; }, kErrorNotInitialized));
    // Bound sources assign without trouble.
    element = CRzXMLElement2(doc.SelectSingleNode("/r/b"));
    // The handle now stands on b instead of the root, so the earlier failure did not make it
    // unusable.
    EXPECT_EQ(element.GetName(), "b");
}

TEST(NarrowUnguarded, StoreHasAttrPathExistsAndDocumentEncryptedSubsetRaiseWide) {
    CRzXMLData2 store("<r a=\"1\"/>");
    // The argument is the same malformed text that CursorTo answers with the narrow class. A
    // caller that catches only CRzXMLException2 would miss the exception of these members.
    EXPECT_TRUE(RaisesWide([&] { store.HasAttr(kBadUTF8, ""); }, kErrorMalformedUTF8));
    EXPECT_TRUE(RaisesWide([&] { store.PathExists(kBadUTF8); }, kErrorMalformedUTF8));
    CRzXMLDocument2 doc;
    doc.LoadXML("<r/>");
    EXPECT_TRUE(RaisesWide([&] { doc.GetEncryptedSubset(kBadUTF8); }, kErrorMalformedUTF8));
    // Malformed text raises here instead of being reported as an invalid name, so a zero result is
    // no substitute for catching the exception.
    EXPECT_TRUE(RaisesWide([&] { rzi::CRzXMLUtils2::IsValidElementName("ok\xFF"); }, kErrorMalformedUTF8));
    // With good input they answer as the wide store does.
    EXPECT_EQ(store.HasAttr("a", ""), 1);
    EXPECT_EQ(store.PathExists("/r"), 1);
    // A missing path is an ordinary answer for PathExists, whereas GetData raises kErrorPath for
    // one.
    EXPECT_EQ(store.PathExists("/q"), 0);
}

// ---- the data store

TEST(NarrowStore, GetDocumentKeepsEveryNode) {
    CRzXMLDocument2 source;
    // Nodes before and after the root element and a CDATA section are the parts that a copy of the
    // root's plain content would lose.
    source.LoadXML("<?first x?><!--before--><r><a>1</a><![CDATA[c]]></r><!--after-->");
    CRzXMLData2 store;
    store.SetDocument(source);
    CRzXMLDocument2 copy = store.GetDocument();
    // The expected text is taken from the wide document inside the store, so the test does not
    // depend on how the serialiser lays out the nodes.
    const std::string full = N(store.GetCRzXMLData2Impl()->GetDocument().GetSubset());
    EXPECT_EQ(copy.GetSubset(), full);
    // Equality alone would also hold if both texts lacked the same node, so each part is looked up
    // as well.
    for (const char* part : {"<?first x?>", "<!--before-->", "<![CDATA[c]]>", "<!--after-->"}) {
        EXPECT_NE(copy.GetSubset().find(part), std::string::npos) << part;
    }
    // A copy: editing it leaves the store alone.
    copy.GetDocumentElement().SetAttribute("k", "v");
    EXPECT_EQ(N(store.GetCRzXMLData2Impl()->GetDocument().GetSubset()), full);
}

TEST(NarrowStore, IsCursorInPathIsAlwaysZero) {
    CRzXMLData2 store("<r><a/></r>");
    // The malformed path belongs to the list: it gets the answer 0 like the others and raises
    // nothing.
    for (const std::string& path : {std::string(), std::string("/r"), std::string("a"), kBadUTF8}) {
        EXPECT_EQ(store.IsCursorInPath(path), 0) << path;
    }
}

// A wide read that leaves its out-parameter alone leaves the narrow one
// alone as well; a failed read does not touch it.
TEST(NarrowStore, OutParametersKeepTheirTextWhenNothingIsRead) {
    CRzXMLData2 store("<r><a>1</a></r>");
    // The starting texts are not ASCII, so they also have to survive any conversion on the way
    // through the wide store.
    std::string target = "t" + kE, data = "d" + kZhong;
    // The document has no processing instruction, so nothing is read and the call returns without
    // raising.
    store.GetProcessingInstruction(target, data, "");
    EXPECT_EQ(target, "t" + kE);
    EXPECT_EQ(data, "d" + kZhong);
    std::string value = kEmoji;
    // This is the other way to read nothing: the path is missing and the call raises. The narrow
    // text must not be cleared before the wide read has succeeded.
    EXPECT_TRUE(RaisesNarrow([&] { store.GetData(value, "missing"); }, kErrorPath, "CRzXMLDataImpl2w::GetData",
                             "Path not found"));
    EXPECT_EQ(value, kEmoji);
}

TEST(NarrowStore, CopiesAndAssignmentsAreIndependent) {
    CRzXMLData2 store("<r><a>1</a></r>");
    CRzXMLData2 copy(store);
    copy.SetData("2", "a");
    CRzXMLData2 assigned;
    assigned = store;
    assigned.SetData("3", "a");
    std::string a, b, c;
    store.GetData(a, "a");
    copy.GetData(b, "a");
    assigned.GetData(c, "a");
    // One comparison covers the three stores: "1" from the original, "2" from the copy and "3"
    // from the assigned one. A shared document would repeat a digit.
    EXPECT_EQ(a + b + c, "123");
    // Separate implementation objects are what keeps the stores independent.
    EXPECT_NE(store.GetCRzXMLData2Impl(), copy.GetCRzXMLData2Impl());
}

TEST(NarrowStore, FileNamesReachTheFileSystemAsUTF8) {
    rztest::ScratchDir dir;
    const std::string name = dir.Path(kE + kZhong + ".xml");
    CRzXMLData2 store("<r>" + kEmoji + "</r>");
    // The first write creates the file. The same call again raises, because with 0 as the second
    // argument an existing file is not replaced.
    store.WriteToFile(name, 0);
    EXPECT_TRUE(RaisesNarrow([&] { store.WriteToFile(name, 0); }, kErrorFileExists,
                             "CRzXMLDataImpl::WriteToFile", "File already exists"))
        << "the wide store's error, narrow";
    CRzXMLData2 back;
    // Reading through the same UTF-8 name proves only that both directions agree on it; the name
    // holds a two-byte and a three-byte character.
    back.ReadFromFile(name);
    std::string text;
    back.GetData(text, "");
    EXPECT_EQ(text, kEmoji);
    CRzXMLDocument2 doc;
    doc.Load(name);
    EXPECT_EQ(doc.GetDocumentElement().GetValue(), kEmoji);
}

// ---- the message

TEST(NarrowMessage, GetBodyIntoAStoreRaisesWithoutABody) {
    rzi::CRzXMLMsg2 narrow;
    CRzXMLData2 store("<old/>");
    // A narrow caller has to expect this exception whenever a message may have no body.
    EXPECT_TRUE(RaisesNarrow([&] { narrow.GetBody(store); }, kErrorNotInitialized, "CRzXMLMsgImpl2::GetBody",
                             "The CRzXMLMsg does not have a Body."));
    // The wide message empties the store and raises nothing.
    rzi::CRzXMLMsg2w wide;
    rzi::CRzXMLData2w wideStore(W(u"<old/>"));
    EXPECT_NO_THROW(wide.GetBody(wideStore));
    EXPECT_EQ(wideStore.HasRoot(), 0);
}

TEST(NarrowMessage, BlocksFromAStoreWithoutRootNameTheStoreForm) {
    rzi::CRzXMLMsg2 msg;
    const CRzXMLData2 empty;
    // The context names the wide store type although a narrow one was passed. The two calls also
    // differ in code: a body without a root is kErrorNotInitialized, a custom header without one
    // is kErrorInvalidNode.
    EXPECT_TRUE(RaisesNarrow([&] { msg.SetBody(empty); }, kErrorNotInitialized,
                             "CRzXMLMsgImpl2::SetBody(CRzXMLData2w)", "No root node found."));
    EXPECT_TRUE(RaisesNarrow([&] { msg.SetCustomHeader(empty); }, kErrorInvalidNode,
                             "CRzXMLMsgImpl2::SetCustomHeader(CRzXMLData2w)",
                             "User specified msg header object has no root element."));
}

TEST(NarrowMessage, MissingHeaderLeavesTheTargetAsItWas) {
    rzi::CRzXMLMsg2 msg;
    CRzXMLData2 store("<keep/>");
    CRzXMLDocument2 doc;
    doc.LoadXML("<keep/>");
    EXPECT_TRUE(RaisesNarrow([&] { msg.GetCustomHeader("none", store); }, kErrorNotInitialized,
                             "CRzXMLMsgImpl2::GetCustomHeader(CRzXMLData2w)", "Header not found: none"));
    // The document form reports the context of the store form too, so the context does not tell
    // which of the two was called.
    EXPECT_TRUE(RaisesNarrow([&] { msg.GetCustomHeader("none", doc); }, kErrorNotInitialized,
                             "CRzXMLMsgImpl2::GetCustomHeader(CRzXMLData2w)", "Header not found: none"));
    // The store's cursor still stands on its old root, so the target was not emptied before the
    // header was looked up.
    EXPECT_EQ(store.GetNodeAtCursor(), "keep");
    EXPECT_EQ(doc.GetSubset(), "<keep/>");
}

TEST(NarrowMessage, FieldWritersKeepTheBasePartInStep) {
    rzi::CRzXMLMsg2 msg;
    msg.SetSourceAddress("s" + kE);
    msg.SetDestinationAddress("d" + kZhong);
    msg.SetReplyAddress("r" + kEmoji);
    msg.SetMessageType("t");
    msg.SetTransportType("tcp" + kE);
    msg.SetTransactionID("x");  // no base field: the base part stays as it was
    const rzi::CRzMessage& base = msg;
    // The qualified call reads the base part's own field even where the derived class has a member
    // of the same name. A plain call through the reference could be answered by the XML message
    // instead.
    EXPECT_EQ(base.CRzMessage::GetSourceAddress(), "s" + kE);
    EXPECT_EQ(base.CRzMessage::GetDestinationAddress(), "d" + kZhong);
    EXPECT_EQ(base.CRzMessage::GetReplyAddress(), "r" + kEmoji);
    EXPECT_EQ(base.CRzMessage::GetMessageType(), "t");
    // The transport type has no field of its own in the base part; it is kept there as an
    // attribute.
    EXPECT_EQ(base.GetMessageAttribute("TRANSPORT_TYPE"), "tcp" + kE);
    // The writers above fill single fields and leave the contents of the base part empty.
    EXPECT_EQ(base.CRzMessage::GetMessageContents(), "");
}

TEST(NarrowMessage, ConversionFromAGenericMessage) {
    rzi::CRzMessage generic("src" + kE, "dst", "rep" + kZhong, "type");
    generic.SetMessageContents("<p>" + kEmoji + "</p>");
    // The XML contents are parsed during construction and become the body, while the three
    // addresses are taken over as they are.
    rzi::CRzXMLMsg2 msg(generic);
    EXPECT_EQ(msg.GetSourceAddress(), "src" + kE);
    EXPECT_EQ(msg.GetDestinationAddress(), "dst");
    EXPECT_EQ(msg.GetReplyAddress(), "rep" + kZhong);
    EXPECT_EQ(msg.GetMessageType(), "") << "the message type stays behind";
    EXPECT_EQ(msg.GetBody().GetSubset(), "<p>" + kEmoji + "</p>");
    const rzi::CRzMessage& base = msg;
    EXPECT_EQ(base.CRzMessage::GetSourceAddress(), "") << "the base part is built empty";
    // A narrow XML message converts through its own contents text.
    rzi::CRzXMLMsg2 again(static_cast<const rzi::CRzMessage&>(msg));
    EXPECT_EQ(again.GetMessageContents(), msg.GetMessageContents());
    rzi::CRzMessage bad;
    bad.SetMessageContents("<unclosed");
    const Outcome o = Capture([&] {
        // The constructor itself raises, so the object is created inside Capture.
        rzi::CRzXMLMsg2 m(bad);
        return m.GetMessageContents();
    });
    EXPECT_TRUE(o.raised && !o.wideClass && o.code == kErrorParse) << o;
}

TEST(NarrowMessage, GetBodyHandleIsLive) {
    rzi::CRzXMLMsg2 msg("<p a=\"1\"/>");
    // The handle refers to the body inside the message. GetBody with a document, used below, fills
    // a separate copy, which shows the edit made here because it is taken afterwards.
    CRzXMLElement2 body = msg.GetBody();
    body.SetAttribute("a", kZhong);
    CRzXMLDocument2 copy;
    msg.GetBody(copy);
    EXPECT_EQ(copy.GetDocumentElement().GetAttribute("a"), kZhong);
}

// ---- the transformer

// Number of children of node.
int ChildCount(const CRzXMLNode2& node) {
    // Follows the sibling links until the handle compares equal to nullptr, so a node without
    // children gives 0. Adjacent text nodes count one each, which the next test relies on.
    int count = 0;
    for (CRzXMLNode2 child = node.GetFirstChild(); child != nullptr; child = child.GetNextSibling()) ++count;
    return count;
}

TEST(NarrowTransformer, NodeFormLeavesTheCallersStyleSheetAsItIs) {
    CRzXMLDocument2 sheet;
    sheet.LoadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:template match=\"/\"><o>x</o></xsl:template></xsl:stylesheet>");
    CRzXMLNode2 o = sheet.SelectSingleNode("//o");
    // A shallow clone is enough, as a text node has no children.
    o.AppendChild(o.GetFirstChild().Clone(false));  // two adjacent text nodes, which normalising would merge
    ASSERT_EQ(ChildCount(o), 2);
    CRzXMLDocument2 source;
    source.LoadXML("<a/>");
    std::ostringstream out;
    rzi::CRzXSL2 xsl;
    xsl.Transform(source, sheet, out);
    // Both text nodes reach the output: x and x give xx.
    EXPECT_NE(out.str().find("<o>xx</o>"), std::string::npos) << out.str();
    // Had the transformation merged the text nodes in the caller's tree, the count would now be 1.
    EXPECT_EQ(ChildCount(o), 2);
}

TEST(NarrowTransformer, StoreResultsReachTheCallersStore) {
    CRzXMLData2 source("<r><v>" + kZhong + "</v></r>");
    CRzXMLData2 sheet("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                      "<xsl:template match=\"/\"><out><xsl:value-of select=\"/r/v\"/></out></xsl:template>"
                      "</xsl:stylesheet>");
    CRzXMLData2 result("<old/>");
    rzi::CRzXSL2 xsl;
    xsl.Transform(source, sheet, result);
    std::string value;
    result.GetData(value, "/out");
    EXPECT_EQ(value, kZhong);
    // The result replaces the store's old root instead of being added to it.
    EXPECT_EQ(result.PathExists("/old"), 0);
    // A copied transformer keeps the registered stylesheets of the other.
    unsigned long handle = 0;
    // The call fills handle, which later names the compiled stylesheet when transforming.
    xsl.RegisterCompiledStyleSheet(sheet, handle);
    rzi::CRzXSL2 copy;
    copy = xsl;
    CRzXMLData2 again;
    // In this form the second argument is the result, whereas the form above takes the stylesheet
    // there. The handle came from xsl and is valid in copy because the registration was assigned
    // along with it.
    copy.Transform(source, again, handle);
    std::string text;
    again.GetSubset(text, "");
    EXPECT_EQ(text, "<out>" + kZhong + "</out>");
}

}  // namespace
}  // namespace narrowtest
