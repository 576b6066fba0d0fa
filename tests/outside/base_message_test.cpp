// The generic message classes CRzMessagew and CRzMessage: both editions run
// the same cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outside_test_support.h"
#include "rzi/RzMessage.h"

namespace {

using outside_test::NarrowText;
using outside_test::W;
using outside_test::WideText;

// Joins a message class with the traits of its text type in one type, because a GoogleTest type
// list passes a single type to each run of the suite.
template <class M, class Traits>
struct MessageCase {
    using Message = M;
    using Text = typename Traits::Text;
    // Turns an ASCII literal into the text type of the edition under test, so that the cases can
    // be written once.
    static Text T(const char* ascii) { return Traits::T(ascii); }
};

// The members are reached as TestFixture::T and so on in the tests, since names from a dependent
// base class are not found unqualified.
template <class Case>
class MessageTest : public ::testing::Test {
protected:
    using Message = typename Case::Message;
    using Text = typename Case::Text;
    static Text T(const char* ascii) { return Case::T(ascii); }

    // Builds a message with a value in each field that the equality test changes. Each call
    // returns a new, equal message, so tests can compare against it after editing another one. A
    // new message field needs a value here and an entry in the list of changes.
    static Message Full() {
        Message m(T("src"), T("dest"), T("reply"), T("ORDER"));
        m.SetMessageAttribute(T("TRANSPORT_TYPE"), T("TCP"));
        m.SetMessagePriority(7);
        m.SetMessageContents("<order/>");
        return m;
    }
};

using MessageCases = ::testing::Types<MessageCase<rzi::CRzMessagew, WideText>, MessageCase<rzi::CRzMessage, NarrowText>>;
// Runs each TYPED_TEST below once per listed type, first wide and then narrow.
TYPED_TEST_SUITE(MessageTest, MessageCases);

TYPED_TEST(MessageTest, DefaultMessageIsEmpty) {
    const typename TestFixture::Message m;
    EXPECT_TRUE(m.GetSourceAddress().empty());
    EXPECT_TRUE(m.GetDestinationAddress().empty());
    EXPECT_TRUE(m.GetReplyAddress().empty());
    EXPECT_TRUE(m.GetMessageType().empty());
    EXPECT_TRUE(m.GetMessageContents().empty());
    EXPECT_EQ(0ul, m.GetMessagePriority());
    EXPECT_FALSE(m.HasMessageAttribute(TestFixture::T("TRANSPORT_TYPE")));
}

TYPED_TEST(MessageTest, ConstructorTextsAreSourceDestinationReplyAndType) {
    // Four different letters make swapped constructor arguments visible.
    const typename TestFixture::Message m(TestFixture::T("A"), TestFixture::T("B"), TestFixture::T("C"),
                                          TestFixture::T("T"));
    EXPECT_EQ(TestFixture::T("A"), m.GetSourceAddress());
    EXPECT_EQ(TestFixture::T("B"), m.GetDestinationAddress());
    EXPECT_EQ(TestFixture::T("C"), m.GetReplyAddress());
    EXPECT_EQ(TestFixture::T("T"), m.GetMessageType());
}

TYPED_TEST(MessageTest, SettersStoreTheirValues) {
    typename TestFixture::Message m;
    m.SetSourceAddress(TestFixture::T("s"));
    m.SetDestinationAddress(TestFixture::T("d"));
    m.SetReplyAddress(TestFixture::T("r"));
    m.SetMessageType(TestFixture::T("EVENT"));
    // The length 10 counts five letters, the zero byte and four more letters. Contents are plain
    // bytes in both editions, so nothing ends at the zero.
    m.SetMessageContents(std::string("bytes\0kept", 10));
    // This is 2^32 - 1, the largest value of an unsigned long on platforms where it has 32 bits.
    m.SetMessagePriority(4294967295ul);
    EXPECT_EQ(TestFixture::T("s"), m.GetSourceAddress());
    EXPECT_EQ(TestFixture::T("d"), m.GetDestinationAddress());
    EXPECT_EQ(TestFixture::T("r"), m.GetReplyAddress());
    EXPECT_EQ(TestFixture::T("EVENT"), m.GetMessageType());
    EXPECT_EQ(std::string("bytes\0kept", 10), m.GetMessageContents());
    EXPECT_EQ(4294967295ul, m.GetMessagePriority());
    m.SetSourceAddress(TestFixture::T(""));
    EXPECT_TRUE(m.GetSourceAddress().empty());
}

TYPED_TEST(MessageTest, AttributesAreStoredByName) {
    using T = TestFixture;
    typename TestFixture::Message m;
    EXPECT_TRUE(m.GetMessageAttribute(T::T("missing")).empty());
    // Asked after the read above, so it also shows that reading a missing attribute does not
    // create it.
    EXPECT_FALSE(m.HasMessageAttribute(T::T("missing")));

    m.SetMessageAttribute(T::T("TRANSPORT_TYPE"), T::T("TCP"));
    m.SetMessageAttribute(T::T("empty"), T::T(""));
    EXPECT_EQ(T::T("TCP"), m.GetMessageAttribute(T::T("TRANSPORT_TYPE")));
    EXPECT_TRUE(m.HasMessageAttribute(T::T("empty")));
    // A missing attribute and one stored as empty read the same; HasMessageAttribute tells them
    // apart.
    EXPECT_TRUE(m.GetMessageAttribute(T::T("empty")).empty());
    EXPECT_FALSE(m.HasMessageAttribute(T::T("transport_type")));  // names are case-sensitive

    m.SetMessageAttribute(T::T("TRANSPORT_TYPE"), T::T("UDP"));
    EXPECT_EQ(T::T("UDP"), m.GetMessageAttribute(T::T("TRANSPORT_TYPE")));
}

TYPED_TEST(MessageTest, ThreeTextAttributeFallsBackToTheDefaultForAnEmptyValue) {
    using T = TestFixture;
    typename TestFixture::Message m;
    m.SetMessageAttribute(T::T("a"), T::T("given"), T::T("fallback"));
    m.SetMessageAttribute(T::T("b"), T::T(""), T::T("fallback"));
    // With value and default both empty, the attribute is still stored, as an empty text.
    m.SetMessageAttribute(T::T("c"), T::T(""), T::T(""));
    EXPECT_EQ(T::T("given"), m.GetMessageAttribute(T::T("a")));
    EXPECT_EQ(T::T("fallback"), m.GetMessageAttribute(T::T("b")));
    EXPECT_TRUE(m.HasMessageAttribute(T::T("c")));
    EXPECT_TRUE(m.GetMessageAttribute(T::T("c")).empty());
}

TYPED_TEST(MessageTest, EqualityComparesEveryField) {
    using T = TestFixture;
    using Message = typename TestFixture::Message;
    const Message base = T::Full();
    EXPECT_TRUE(base == T::Full());
    // Each entry alters one thing in a full message. The last adds an attribute with an empty
    // value, which a comparison through GetMessageAttribute would overlook, since a missing
    // attribute reads as empty too.
    const std::vector<std::function<void(Message&)>> changes = {
        [](Message& m) { m.SetSourceAddress(T::T("other")); },
        [](Message& m) { m.SetDestinationAddress(T::T("other")); },
        [](Message& m) { m.SetReplyAddress(T::T("other")); },
        [](Message& m) { m.SetMessageType(T::T("other")); },
        [](Message& m) { m.SetMessageContents("<other/>"); },
        [](Message& m) { m.SetMessagePriority(8); },
        [](Message& m) { m.SetMessageAttribute(T::T("TRANSPORT_TYPE"), T::T("UDP")); },
        [](Message& m) { m.SetMessageAttribute(T::T("extra"), T::T("")); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Message changed = T::Full();
        changes[i](changed);
        EXPECT_FALSE(base == changed) << "change " << i;
        // Comparing in both directions matters for that extra attribute: a check that walked only
        // the attributes of base would find no difference.
        EXPECT_FALSE(changed == base) << "change " << i;
    }
}

TYPED_TEST(MessageTest, CopiesAreDeepAndIndependent) {
    using T = TestFixture;
    using Message = typename TestFixture::Message;
    Message original = T::Full();
    Message copy(original);
    Message assigned;
    assigned = original;
    // The original is edited after both copies were made, so a shared field or attribute map would
    // show in the loop below.
    original.SetSourceAddress(T::T("changed"));
    original.SetMessageAttribute(T::T("TRANSPORT_TYPE"), T::T("UDP"));
    for (const Message* m : {&copy, &assigned}) {
        EXPECT_TRUE(*m == T::Full());
        EXPECT_EQ(T::T("TCP"), m->GetMessageAttribute(T::T("TRANSPORT_TYPE")));
    }
    // The reference names assigned itself, so the next line is a self-assignment, which must leave
    // the message intact.
    const Message& self = assigned;
    assigned = self;
    EXPECT_TRUE(assigned == T::Full());
}

TYPED_TEST(MessageTest, ReplyGoesBackToTheReplyAddress) {
    using T = TestFixture;
    // The old destination, dest, becomes both source and reply address of the answer, and the old
    // reply address becomes its destination. Type and priority are carried over; contents and
    // attributes are not.
    const auto reply = T::Full().ConstructReplyMessage();
    EXPECT_EQ(T::T("dest"), reply.GetSourceAddress());
    EXPECT_EQ(T::T("reply"), reply.GetDestinationAddress());
    EXPECT_EQ(T::T("dest"), reply.GetReplyAddress());
    EXPECT_EQ(T::T("ORDER"), reply.GetMessageType());
    EXPECT_EQ(7ul, reply.GetMessagePriority());
    EXPECT_TRUE(reply.GetMessageContents().empty());
    EXPECT_FALSE(reply.HasMessageAttribute(T::T("TRANSPORT_TYPE")));
}

TYPED_TEST(MessageTest, ReplyGoesToTheSourceWithoutAReplyAddress) {
    using T = TestFixture;
    // With two arguments the reply address stays empty, so the answer goes to the source A
    // instead.
    const typename TestFixture::Message m(T::T("A"), T::T("B"));
    const auto reply = m.ConstructReplyMessage();
    EXPECT_EQ(T::T("B"), reply.GetSourceAddress());
    EXPECT_EQ(T::T("A"), reply.GetDestinationAddress());
    EXPECT_EQ(T::T("B"), reply.GetReplyAddress());
}

TEST(WideMessageTest, ContentsAreHandedOutAsUtf16) {
    rzi::CRzMessagew m;
    // The bytes are read as UTF-8: the two bytes of é become one UTF-16 unit and the four of the
    // emoji become a surrogate pair.
    m.SetMessageContents("<a>caf\xC3\xA9 \xF0\x9F\x98\x80</a>");
    EXPECT_EQ(W(u"<a>caf\u00e9 \U0001F600</a>"), m.GetMessageContentsw());
    m.SetMessageContents(std::string());
    EXPECT_TRUE(m.GetMessageContentsw().empty());
}

}  // namespace
