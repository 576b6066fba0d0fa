// Message operations: routing and identity fields with their base-part
// updates, presence tests, contents as text, document and store, UTF-8,
// copies, bad input and encrypted contents.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "frame/RzErrorCodes.h"
#include "msg_test_support.h"
#include "rzi/RzCrypto.h"

namespace {

using namespace msgtest;
using rzi::CRzMessagew;
using rzi::wstring;
using rztest::RaisesCode;
using rztest::RaisesXML;

// One routing or identity field: its reader, its writer and what the base
// part's reader gives after the write (null: the base part is not updated).
struct FieldCase {
    // Also the element name in the written text: the first test searches for it as a start tag, so
    // it must match the tag exactly.
    const char* name;
    void (CRzXMLMsg2w::*write)(const wstring&);
    wstring (CRzXMLMsg2w::*read)() const;
    // A plain function and not a member pointer: a call through a pointer to a virtual member
    // would reach the override, whereas the functions below name the base version explicitly.
    wstring (*baseRead)(const CRzXMLMsg2w&);
};

wstring BaseSource(const CRzXMLMsg2w& m) { return m.CRzMessagew::GetSourceAddress(); }
wstring BaseDestination(const CRzXMLMsg2w& m) { return m.CRzMessagew::GetDestinationAddress(); }
wstring BaseReply(const CRzXMLMsg2w& m) { return m.CRzMessagew::GetReplyAddress(); }
wstring BaseType(const CRzXMLMsg2w& m) { return m.CRzMessagew::GetMessageType(); }
// The transport type is read from the base part as the attribute TRANSPORT_TYPE, while the other
// four base values have a reader of their own.
wstring BaseTransport(const CRzXMLMsg2w& m) { return m.GetMessageAttribute(W(u"TRANSPORT_TYPE")); }

// Shared by the field tests below, so a new row is checked for reading, writing, base updates and
// refused text at once. A null last entry skips the base checks.
const FieldCase kFields[] = {
    {"Src", &CRzXMLMsg2w::SetSourceAddress, &CRzXMLMsg2w::GetSourceAddress, BaseSource},
    {"Dest", &CRzXMLMsg2w::SetDestinationAddress, &CRzXMLMsg2w::GetDestinationAddress, BaseDestination},
    {"Reply", &CRzXMLMsg2w::SetReplyAddress, &CRzXMLMsg2w::GetReplyAddress, BaseReply},
    {"MessageType", &CRzXMLMsg2w::SetMessageType, &CRzXMLMsg2w::GetMessageType, BaseType},
    {"TransportType", &CRzXMLMsg2w::SetTransportType, &CRzXMLMsg2w::GetTransportType, BaseTransport},
    {"TransactionID", &CRzXMLMsg2w::SetTransactionID, &CRzXMLMsg2w::GetTransactionID, nullptr},
    {"MessageID", &CRzXMLMsg2w::SetMessageId, &CRzXMLMsg2w::GetMessageId, nullptr},
};

TEST(MessageFields, EachFieldReadsBackAndUpdatesTheBasePartAsDocumented) {
    for (const FieldCase& f : kFields) {
        SCOPED_TRACE(f.name);
        CRzXMLMsg2w m;
        // A field that was not written reads as empty text and raises no error.
        EXPECT_EQ((m.*f.read)(), W(u""));
        (m.*f.write)(W(u"v\u00e9"));
        EXPECT_EQ((m.*f.read)(), W(u"v\u00e9"));
        // The search ends after the v, as in <Src>v, so it proves the element's name and the start
        // of its value without depending on how the accented letter is written.
        EXPECT_NE(Text(m).find(std::string("<") + f.name + ">v"), std::string::npos) << Text(m);
        (m.*f.write)(W(u"w"));
        // The second write has to replace the first value; a second element of the same name would
        // leave the first one, v and the accented letter, as the answer.
        EXPECT_EQ((m.*f.read)(), W(u"w"));
        if (f.baseRead) {
            EXPECT_EQ(f.baseRead(m), W(u"w"));
        }
        // The base part never answers a read: a parsed copy knows the field,
        // its base part does not.
        const CRzXMLMsg2w parsed(m.GetMessageContentsw());
        EXPECT_EQ((parsed.*f.read)(), W(u"w"));
        if (f.baseRead) {
            EXPECT_EQ(f.baseRead(parsed), W(u""));
        }
    }
    // The loop skips the base checks for the two null rows, so they are covered here: with only
    // these fields written, the message must still equal a new generic message.
    CRzXMLMsg2w m;
    m.SetTransactionID(W(u"T"));
    m.SetMessageId(W(u"I"));
    EXPECT_TRUE(CRzMessagew() == m)
        << "SetTransactionID and SetMessageId reach no base operation";
}

// A text the writer cannot write is refused by the field's writer, with the
// error of the element value it would become, and the message stays as it
// was (no block or field is made for it) and can still be written.
TEST(MessageFields, TextTheWriterRefusesIsRefusedAndChangesNothing) {
    // A control character, a zero inside the text and a high surrogate without its partner. The
    // zero is added as wstring(1, 0) because code that looks for a literal's terminator would end
    // the text there.
    const struct {
        wstring text;
        const char* message;
    } texts[] = {
        {W(u"\u0001"), "Character U+0001 cannot be written in XML 1.0"},
        {W(u"a") + wstring(1, 0) + W(u"b"), "Character U+0000 cannot be written in XML 1.0"},
        {W(u"x") + wstring(1, 0xD800), "Character U+D800 cannot be written in XML 1.0"},
    };
    // The new message shows whether a refused write leaves an empty block or field behind; the
    // worked example shows whether it destroys a value that was already there.
    for (bool filled : {false, true}) {
        for (const FieldCase& f : kFields) {
            for (const auto& t : texts) {
                SCOPED_TRACE(std::string(f.name) + (filled ? ", worked example: " : ", new message: ") + t.message);
                CRzXMLMsg2w m;
                if (filled) FillWorkedExample(m);
                const std::string before = Text(m);
                const wstring value = (m.*f.read)();
                // Without a base reader this stays empty and is not compared below.
                const wstring baseValue = f.baseRead ? f.baseRead(m) : wstring();
                EXPECT_TRUE(RaisesXML([&] { (m.*f.write)(t.text); }, rzxml_private::kErrorUnwritableText,
                                      "CRzXMLElementImpl2w::SetValue()", t.message));
                // Writing the message again is part of the check: a refused character that had got
                // into the document would make the writer fail here.
                EXPECT_EQ(rztest::TextOrError([&] { return Text(m); }), before);
                EXPECT_EQ((m.*f.read)(), value);
                if (f.baseRead) {
                    EXPECT_EQ(f.baseRead(m), baseValue);
                }
            }
        }
    }
}

// A fault is replaced only by a complete one: a part the writer cannot
// write leaves the present fault.
TEST(MessageFields, ErrorPartsTheWriterRefusesLeaveThePresentFault) {
    const wstring zero = W(u"a") + wstring(1, 0) + W(u"b");
    const struct {
        // A std::function is needed because some of these lambdas capture zero, and a lambda with
        // a capture does not convert to a plain function pointer.
        std::function<void(CRzXMLMsg2w&)> set;
        const char* message;
    } cases[] = {
        {[&](CRzXMLMsg2w& m) { m.SetError(zero, 1, W(u"m"), W(u"d")); }, "Character U+0000 cannot be written in XML 1.0"},
        {[&](CRzXMLMsg2w& m) { m.SetError(W(u"c"), 1, zero, W(u"d")); }, "Character U+0000 cannot be written in XML 1.0"},
        {[&](CRzXMLMsg2w& m) { m.SetError(W(u"c"), 1, W(u"m"), W(u"\ufffe")); },
         "Character U+FFFE cannot be written in XML 1.0"},
        {[&](CRzXMLMsg2w& m) { m.SetError(rzi::CRzXMLException2w(W(u"\u0001").c_str(), 1, W(u"m").c_str())); },
         "Character U+0001 cannot be written in XML 1.0"},
    };
    // The refused character stands in turn in the context, the message and the detail, so parts
    // accepted before it must not have touched the old fault. The last case passes C strings,
    // where a zero would end the text, so it uses U+0001.
    for (const auto& c : cases) {
        CRzXMLMsg2w m;
        FillWorkedExample(m);
        SetWorkedExampleError(m);
        const std::string before = Text(m);
        EXPECT_TRUE(RaisesXML([&] { c.set(m); }, rzxml_private::kErrorUnwritableText, "CRzXMLElementImpl2w::SetValue()",
                              c.message));
        EXPECT_EQ(rztest::TextOrError([&] { return Text(m); }), before);
        wstring context, text, detail;
        // Starts at 0, so that 1016 can only have come from GetError.
        unsigned long code = 0;
        m.GetError(context, code, text, detail);
        EXPECT_EQ(N(context), "Unit7.Read");
        EXPECT_EQ(code, 1016u);
    }
}

TEST(MessageFields, HeaderOnlyFieldsAreReadFromParsedMessages) {
    // This envelope has no body, and its namespace is urn:e instead of the one in kEnvelopeStart;
    // the readers must find the fields all the same.
    const CRzXMLMsg2w m(W(u"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><UserName>ann</UserName>"
                          u"<HostName>h1</HostName><Delivery><Src>a</Src><Src>b</Src></Delivery></SOAP-ENV:Header>"
                          u"</SOAP-ENV:Envelope>"));
    EXPECT_EQ(N(m.GetUserNameA()), "ann");
    EXPECT_EQ(N(m.GetHostName()), "h1");
    EXPECT_EQ(N(m.GetSourceAddress()), "a");  // the first of that name
    EXPECT_EQ(N(CRzXMLMsg2w().GetUserNameA()), "");
}

TEST(MessageFields, TransactionIdOnAMessageWithoutHeaderCreatesTheHeaderFirst) {
    CRzXMLMsg2w m;
    // A new message holds an empty body but no header.
    EXPECT_FALSE(m.HasHeader());
    m.SetTransactionID(W(u"TX"));
    EXPECT_TRUE(m.HasHeader());
    // The header is made after the body already exists, yet it has to be written in front of it.
    EXPECT_EQ(Text(m),
              Envelope("<SOAP-ENV:Header><TransactionID>TX</TransactionID></SOAP-ENV:Header><SOAP-ENV:Body/>"));
    EXPECT_EQ(N(m.GetTransactionID()), "TX");
}

TEST(MessageCopies, CopiesAreDeepAndStartWithAnEmptyBasePart) {
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    // The copy takes over the document with all its fields, but not the base part: the base source
    // address is empty although m's was set.
    CRzXMLMsg2w copy(m);
    EXPECT_EQ(Text(copy), kWorkedExampleText);
    EXPECT_EQ(N(copy.CRzMessagew::GetSourceAddress()), "");
    EXPECT_TRUE(copy.HasBody());
    // A write to the copy must not show in m, which it would if both shared the same nodes.
    copy.SetSourceAddress(W(u"X"));
    EXPECT_EQ(N(m.GetSourceAddress()), "NODE-A");

    CRzXMLMsg2w assigned;
    // This writes KEEP to the document and to the base part. The assignment replaces only the
    // document, so afterwards the message's own reader follows m while the base reader still gives
    // KEEP.
    assigned.SetSourceAddress(W(u"KEEP"));
    assigned = m;
    EXPECT_EQ(Text(assigned), kWorkedExampleText);
    EXPECT_EQ(N(assigned.CRzMessagew::GetSourceAddress()), "KEEP") << "assignment leaves the base part";
    EXPECT_EQ(N(assigned.GetMessageName()), "GetStatus");
    // An assignment that cleared its own document before copying from the source would lose the
    // text here.
    const CRzXMLMsg2w& self = assigned;
    assigned = self;
    EXPECT_EQ(Text(assigned), kWorkedExampleText);
}

TEST(MessageContents, TextDocumentAndStoreFormsCarryTheWholeDocument) {
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    // The target already has a root, so the call must replace the old contents and not add to
    // them.
    CRzXMLDocument2w doc = Doc("<old/>");
    m.GetMessageContents(doc);
    EXPECT_EQ(N(doc.GetSubset()), kWorkedExampleText);
    // The change is made in the caller's document only. It also means that doc no longer equals
    // the worked example, which is why the message built from it below is checked by one field and
    // not by its whole text.
    doc.GetDocumentElement().SetAttribute(W(u"x"), W(u"1"));
    EXPECT_EQ(Text(m), kWorkedExampleText) << "the document is a copy";

    CRzXMLData2w store(W(u"<old><a/></old>"));
    // The store holds other contents and its cursor stands on a child, so the call must replace
    // the whole document instead of writing at the cursor.
    store.CursorTo(W(u"a"));
    m.GetMessageContents(store);
    wstring text;
    store.GetSubset(text, W(u"/"));
    EXPECT_EQ(N(text), kWorkedExampleText);

    CRzXMLMsg2w fromDoc;
    fromDoc.SetMessageContents(doc);
    EXPECT_EQ(N(fromDoc.GetSourceAddress()), "NODE-A");
    CRzXMLMsg2w fromStore;
    fromStore.SetMessageContents(store);
    EXPECT_EQ(Text(fromStore), kWorkedExampleText);

    const std::string formatted = m.GetFormattedMessageContents();
    EXPECT_EQ(formatted, N(m.GetFormattedMessageContentsw()));
    // The 20 characters are the leading newline, the 18 of <SOAP-ENV:Envelope and the space before
    // the first attribute.
    EXPECT_EQ(formatted.substr(0, 20), "\n<SOAP-ENV:Envelope ");
}

TEST(MessageContents, WrittenTextReadsBackToTheSameMessage) {
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    SetWorkedExampleError(m);
    // The formatted text contains line breaks that the compact one lacks, so both forms are
    // compared field by field here; only the compact one is compared as a whole after the loop.
    for (const wstring& text : {m.GetMessageContentsw(), m.GetFormattedMessageContentsw()}) {
        CRzXMLMsg2w back;
        back.SetMessageContentsw(text);
        EXPECT_EQ(N(back.GetSourceAddress()), "NODE-A");
        EXPECT_EQ(N(back.GetDestinationAddress()), "NODE-B");
        EXPECT_EQ(N(back.GetReplyAddress()), "NODE-A-REPLY");
        EXPECT_EQ(N(back.GetTransportType()), "TCP");
        EXPECT_EQ(N(back.GetMessageId()), "1001");
        EXPECT_EQ(back.GetXMLMessageType(), 1u);
        EXPECT_EQ(N(back.GetMessageType()), "GetStatus");
        EXPECT_EQ(N(back.GetTransactionID()), "TX-7");
        EXPECT_EQ(N(back.GetMessageName()), "GetStatus");
        wstring context, message, detail;
        unsigned long code = 0;
        back.GetError(context, code, message, detail);
        EXPECT_EQ(code, 1016u);
        // The detail comes back as markup, in the form in which it was given to SetError, and not
        // as escaped text.
        EXPECT_EQ(N(detail), "<Info>x</Info>");
    }
    CRzXMLMsg2w compact;
    compact.SetMessageContentsw(m.GetMessageContentsw());
    EXPECT_EQ(compact.GetMessageContentsw(), m.GetMessageContentsw());
}

TEST(MessageContents, UTF8ContentsKeepNonAsciiText) {
    CRzXMLMsg2w m;
    // The address mixes characters that take two, three and four bytes in UTF-8; the last one lies
    // outside the 16-bit range and needs a surrogate pair in UTF-16.
    m.SetSourceAddress(W(u"K\u00f6ln-\u6771\u4eac-\U0001F600"));
    m.SetBody(Doc(u"<Bestellung>Gr\u00fc\u00dfe</Bestellung>"));
    const std::string utf8 = m.GetMessageContents();
    EXPECT_NE(utf8.find("K\xc3\xb6ln-\xe6\x9d\xb1\xe4\xba\xac-\xf0\x9f\x98\x80"), std::string::npos);
    CRzXMLMsg2w back;
    back.SetMessageContents(utf8);
    EXPECT_EQ(back.GetSourceAddress(), W(u"K\u00f6ln-\u6771\u4eac-\U0001F600"));
    // Byte equality after reading back shows that neither direction changes or escapes a
    // character.
    EXPECT_EQ(back.GetMessageContents(), utf8);
    EXPECT_NE(m.GetFormattedMessageContents().find("Gr\xc3\xbc\xc3\x9f" "e"), std::string::npos);
}

TEST(MessageContents, NonEnvelopeTextBecomesThePayload) {
    CRzXMLMsg2w m;
    m.SetMessageContentsw(W(u"<Order><Id>4</Id></Order>"));
    // The root is Order and not an envelope, so the text is wrapped and the message takes its name
    // from that root.
    EXPECT_EQ(N(m.GetMessageName()), "Order");
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body><Order><Id>4</Id></Order></SOAP-ENV:Body>"));
}

// Text from other programs: what does not parse, or trips the parser's
// limits, raises the parse error and leaves the previous contents.
TEST(MessageContents, BadTextRaisesTheParseErrorAndKeepsTheMessage) {
    // Ten thousand and one start tags, one inside the other and none of them closed.
    std::string deep;
    for (int i = 0; i < 10001; ++i) deep += "<d>";
    std::string bomb = "<!DOCTYPE r [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>";
    const char* previous = "a";
    // Each entity holds ten references to the one before it: b ten times a, c ten times b, and so
    // on to h. After seven levels the single &h; in the root would stand for 10,000,000 copies of
    // a's text.
    for (const char* name : {"b", "c", "d", "e", "f", "g", "h"}) {
        bomb += std::string("<!ENTITY ") + name + " '";
        for (int i = 0; i < 10; ++i) bomb += std::string("&") + previous + ";";
        bomb += "'>";
        previous = name;
    }
    bomb += "]><r>&h;</r>";
    rztest::ScratchDir dir;
    // The file really exists, so the refusal of the two external references cannot be put down to
    // a missing file.
    rztest::WriteBytes(dir.Path("secret.txt"), "SECRET");
    const std::string external =
        "<!DOCTYPE r [<!ENTITY e SYSTEM 'file://" + dir.Path("secret.txt") + "'>]><r>&e;</r>";
    const std::string externalDtd = "<!DOCTYPE r SYSTEM 'file://" + dir.Path("secret.txt") + "'><r/>";
    const std::string cases[] = {"<a><b></a>", "", "Order data", deep, bomb, external, externalDtd};

    // One message serves all the cases, so whatever a refused text changed would show in the
    // checks after it.
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        // Code and context are fixed, while the empty prefix fits whichever message the parser
        // gives for the case.
        EXPECT_TRUE(RaisesXML([&] { m.SetMessageContentsw(W(text)); }, 1009, "CRzXMLDocumentImpl2w::LoadXML()", "",
                              rztest::Match::kPrefix));
        EXPECT_TRUE(RaisesCode([&] { m.SetMessageContents(text); }, 1009));
        EXPECT_TRUE(RaisesCode([&] { CRzXMLMsg2w fresh{W(text)}; }, 1009));
        EXPECT_EQ(Text(m), kWorkedExampleText);
        EXPECT_EQ(N(m.GetSourceAddress()), "NODE-A");
    }
}

// Text with a document type: the entities' text stays when the document
// element is wrapped or the envelope adopted, and the document type is not
// carried, so that the message can be written, copied and read back.
TEST(MessageContents, DocumentTypesAreResolvedAndNotCarried) {
    // The entity twice refers to who two times, and who contains markup. So a&twice;z becomes
    // awo<b>rl</b>dwo<b>rl</b>dz, with real b elements, once the references are resolved.
    const CRzXMLMsg2w wrapped(W(u"<!DOCTYPE Order [<!ELEMENT Order ANY><!ELEMENT b ANY><!ENTITY who 'wo<b>rl</b>d'>"
                                u"<!ENTITY twice '&who;&who;'>]><Order>a&twice;z</Order>"));
    const std::string expected = Envelope("<SOAP-ENV:Body><Order>awo<b>rl</b>dwo<b>rl</b>dz</Order></SOAP-ENV:Body>");
    EXPECT_EQ(Text(wrapped), expected);
    // The copy must give the same text, which it could not if it still held references to entities
    // declared in the dropped document type.
    EXPECT_EQ(Text(CRzXMLMsg2w(wrapped)), expected);

    // The root is the envelope itself, so this text is adopted and not wrapped, and its source
    // address exists only as the entity src.
    const wstring typedEnvelope =
        W(u"<!DOCTYPE SOAP-ENV:Envelope [<!ELEMENT SOAP-ENV:Envelope ANY><!ATTLIST SOAP-ENV:Envelope "
          u"xmlns:SOAP-ENV CDATA #IMPLIED><!ELEMENT SOAP-ENV:Header ANY><!ELEMENT Delivery ANY>"
          u"<!ELEMENT Src ANY><!ENTITY src 'NODE-A'>]><SOAP-ENV:Envelope "
          u"xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><Delivery><Src>&src;</Src></Delivery>"
          u"</SOAP-ENV:Header></SOAP-ENV:Envelope>");
    CRzXMLMsg2w adopted;
    adopted.SetMessageContentsw(typedEnvelope);
    const std::string adoptedText = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header><Delivery><Src>"
                                    "NODE-A</Src></Delivery></SOAP-ENV:Header></SOAP-ENV:Envelope>";
    EXPECT_EQ(N(adopted.GetSourceAddress()), "NODE-A");
    EXPECT_EQ(Text(adopted), adoptedText);

    // The same envelope as a parsed document: the message has to drop the document type from its
    // own copy only, so the first child of typed is still the type node.
    CRzXMLDocument2w typed;
    typed.LoadXML(typedEnvelope);
    CRzXMLMsg2w fromDocument;
    fromDocument.SetMessageContents(typed);
    EXPECT_EQ(Text(fromDocument), adoptedText);
    EXPECT_TRUE(typed.GetFirstChild().GetNodeType() == rzi::CRzXMLNode2w::DOCUMENT_TYPE_NODE)
        << "the caller's document keeps its type";
}

TEST(MessageContents, SourceWithoutRootIsRefusedBeforeAnythingChanges) {
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    // A document without a root fails as soon as its root's name is asked for, hence the node
    // error 8; the empty store below gives 1009, the code of the parse errors.
    const CRzXMLDocument2w empty;
    EXPECT_TRUE(RaisesXML([&] { m.SetMessageContents(empty); }, 8, "CRzXMLNodeImpl2w::GetName()",
                          "Node was not initialized"));
    EXPECT_EQ(Text(m), kWorkedExampleText);
    EXPECT_TRUE(m.HasBody());

    const CRzXMLData2w store;
    EXPECT_TRUE(RaisesCode([&] { m.SetMessageContents(store); }, 1009));
    EXPECT_EQ(Text(m), kWorkedExampleText);
}

// ---- one header and one body ----

// Every way in which a message takes over a whole envelope: the text
// constructor and the conversion from a generic message (assigned, so that
// a refused one leaves m as it was), the text, document and store setters
// and the encrypted setter.
struct AdoptionForm {
    const char* name;
    // Takes UTF-8 text and either replaces the whole contents of m or throws. A plain function
    // pointer is enough because the lambdas below capture nothing.
    void (*adopt)(CRzXMLMsg2w& m, const std::string& text);
};

const AdoptionForm kAdoptionForms[] = {
    {"text constructor", [](CRzXMLMsg2w& m, const std::string& text) { m = CRzXMLMsg2w(W(text)); }},
    {"SetMessageContentsw", [](CRzXMLMsg2w& m, const std::string& text) { m.SetMessageContentsw(W(text)); }},
    {"SetMessageContents(UTF-8)", [](CRzXMLMsg2w& m, const std::string& text) { m.SetMessageContents(text); }},
    {"SetMessageContents(document)",
     [](CRzXMLMsg2w& m, const std::string& text) { m.SetMessageContents(Doc(text)); }},
    {"SetMessageContents(store)",
     [](CRzXMLMsg2w& m, const std::string& text) { m.SetMessageContents(CRzXMLData2w(W(text))); }},
    {"SetEncryptedMessageContents",
     [](CRzXMLMsg2w& m, const std::string& text) {
         // The text is encrypted here with the same key that the setter gets, so decryption
         // succeeds and the envelope check is what decides.
         rzi::CRzAESW cipher;
         cipher.SetKey(W(u"k"));
         m.SetEncryptedMessageContents(cipher.EncryptString(W(text)), W(u"k"));
     }},
    {"conversion from a generic message",
     [](CRzXMLMsg2w& m, const std::string& text) {
         // The generic message only carries the text; the refusal comes from the conversion,
         // before the assignment to m starts.
         CRzMessagew generic;
         generic.SetMessageContents(text);
         m = CRzXMLMsg2w(generic);
     }},
};

struct DuplicateCase {
    const char* name;
    std::string text;
    // Names the element that occurs twice, so a case also shows that the right one was counted.
    const char* message;
};

// The second body is filled, empty, or separated from the first by a header and a comment, so the
// count may depend neither on its content nor on the two being neighbours.
const DuplicateCase kDuplicates[] = {
    {"two bodies", Envelope("<SOAP-ENV:Body><a/></SOAP-ENV:Body><SOAP-ENV:Body><attacker/></SOAP-ENV:Body>"),
     "The envelope has more than one SOAP-ENV:Body"},
    {"an empty second body", Envelope("<SOAP-ENV:Body><a/></SOAP-ENV:Body><SOAP-ENV:Body/>"),
     "The envelope has more than one SOAP-ENV:Body"},
    {"bodies apart", Envelope("<SOAP-ENV:Body/><SOAP-ENV:Header/><!--x--><SOAP-ENV:Body><attacker/></SOAP-ENV:Body>"),
     "The envelope has more than one SOAP-ENV:Body"},
    {"two headers",
     Envelope("<SOAP-ENV:Header><Delivery><Src>a</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Header><Delivery>"
              "<Src>attacker</Src></Delivery></SOAP-ENV:Header><SOAP-ENV:Body><a/></SOAP-ENV:Body>"),
     "The envelope has more than one SOAP-ENV:Header"},
};

// A receiver and the sender must see the same payload and the same fields:
// an envelope with a second header or body is refused whole, and the
// message keeps what it held.
TEST(MessageContents, AnEnvelopeWithASecondHeaderOrBodyIsRefused) {
    // Seven forms with four cases each give 28 combinations, each on a freshly filled message.
    for (const AdoptionForm& form : kAdoptionForms) {
        for (const DuplicateCase& c : kDuplicates) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.name);
            CRzXMLMsg2w m;
            FillWorkedExample(m);
            // The error has the same code and context for all forms, including the constructor,
            // the encrypted setter and the generic conversion.
            EXPECT_TRUE(RaisesXML([&] { form.adopt(m, c.text); }, 1009, "CRzXMLMsgImpl2::SetMessageContents()",
                                  c.message));
            EXPECT_EQ(Text(m), kWorkedExampleText);
            EXPECT_EQ(N(m.GetSourceAddress()), "NODE-A");
            EXPECT_EQ(N(m.GetMessageName()), "GetStatus");
        }
    }
}

// Only the children of the message's own envelope count: bodies deeper in
// the payload, or in a document that is wrapped, are payload.
TEST(MessageContents, HeadersAndBodiesInThePayloadAreNotCounted) {
    // As a message of its own this text would be refused, like the case with an empty second body
    // above; here it occurs only inside a payload.
    const std::string twoBodies = Envelope("<SOAP-ENV:Body><a/></SOAP-ENV:Body><SOAP-ENV:Body/>");
    // Each pair holds the text to adopt and the payload expected from it. In the third the root is
    // Order, so the document is wrapped and comes back whole, repeated headers and bodies
    // included.
    const std::pair<std::string, std::string> cases[] = {
        {Envelope("<SOAP-ENV:Header/><SOAP-ENV:Body>" + twoBodies + "</SOAP-ENV:Body>"), twoBodies},
        {Envelope("<SOAP-ENV:Body><Forward>" + twoBodies + twoBodies + "</Forward></SOAP-ENV:Body>"),
         "<Forward>" + twoBodies + twoBodies + "</Forward>"},
        {"<Order xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header/><SOAP-ENV:Header/><SOAP-ENV:Body/><SOAP-ENV:Body/></Order>",
         "<Order xmlns:SOAP-ENV=\"urn:e\"><SOAP-ENV:Header/><SOAP-ENV:Header/><SOAP-ENV:Body/><SOAP-ENV:Body/></Order>"},
    };
    for (const AdoptionForm& form : kAdoptionForms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.name) + ": " + c.first);
            CRzXMLMsg2w m;
            EXPECT_NO_THROW(form.adopt(m, c.first));
            CRzXMLDocument2w payload;
            EXPECT_NO_THROW(m.GetBody(payload));
            // The inner envelopes carry their own namespace declaration, so the payload taken out
            // alone has the same text as the part that was put in.
            EXPECT_EQ(N(payload.GetSubset()), c.second);
        }
    }
}

TEST(EncryptedContents, RoundTripAndFailuresThatChangeNothing) {
    CRzXMLMsg2w m;
    FillWorkedExample(m);
    SetWorkedExampleError(m);
    // The key has a letter outside ASCII, so both directions must turn it into the same key bytes.
    const wstring key = W(u"k\u00e9y-1");
    const std::string cipher = m.GetEncryptedMessageContents(key);
    EXPECT_EQ(cipher.find("NODE-A"), std::string::npos);

    CRzXMLMsg2w back;
    back.SetEncryptedMessageContents(cipher, key);
    EXPECT_EQ(Text(back), Text(m));
    EXPECT_TRUE(back.HasError());

    CRzXMLMsg2w target;
    target.SetSourceAddress(W(u"KEPT"));
    const std::string before = Text(target);
    // Empty encrypted text is accepted without an error and leaves the message alone; it does not
    // clear it.
    target.SetEncryptedMessageContents("", key);
    EXPECT_EQ(Text(target), before);

    std::string tampered = cipher;
    // The middle character becomes A, or B if it was A already, so the text is certain to differ
    // from the original.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';
    const std::string bad[] = {tampered, cipher.substr(0, cipher.size() / 2), cipher.substr(0, 8)};
    for (const std::string& c : bad) {
        // Depending on where the damage lies, different steps may notice it, so the test asks for
        // some library error and for an unchanged message, not for one code.
        EXPECT_TRUE(rztest::RaisesLibraryError([&] { target.SetEncryptedMessageContents(c, key); }));
        EXPECT_EQ(Text(target), before);
    }
    // The text itself is intact and only the key differs, so here the exact code and the
    // decrypting function are checked.
    const rzi::CRzXMLException2w wrongKey =
        rztest::CaughtXMLError([&] { target.SetEncryptedMessageContents(cipher, W(u"other")); });
    EXPECT_EQ(wrongKey.GetErrorCode(), 2003u);
    EXPECT_EQ(N(wrongKey.GetErrorContext()), "CRzAESW::DecryptString()");
    EXPECT_EQ(Text(target), before);
    // An empty key is refused when encrypting too, with its own code 2001.
    EXPECT_TRUE(RaisesCode([&] { (void)m.GetEncryptedMessageContents(wstring()); }, 2001));
}

// Encrypted text that decrypts but is no XML gives the store's parse error.
TEST(EncryptedContents, DecryptedTextThatIsNoXMLRaisesTheParseError) {
    rzi::CRzAESW cipher;
    const wstring key = W(u"k");
    cipher.SetKey(key);
    // The start tag alone encrypts and decrypts without trouble under the same key, so the only
    // thing left to fail is the parse, which gives 1009.
    const std::string notXML = cipher.EncryptString(W(u"<a>"));
    CRzXMLMsg2w m;
    EXPECT_TRUE(RaisesCode([&] { m.SetEncryptedMessageContents(notXML, key); }, 1009));
    // The message was new, so unchanged means an envelope with an empty body and no header.
    EXPECT_EQ(Text(m), Envelope("<SOAP-ENV:Body/>"));
}

}  // namespace
