// The parser error handler: what it records, what it ignores, how it cuts.
#include <xercesc/sax/SAXParseException.hpp>

#include "frame/RzXMLCh.h"
#include "frame/RzXMLErrHandlerw.h"
#include "frame_test_support.h"

namespace {

using namespace frame_test;
using rzi::CRzXMLErrHandlerw;
using rzi::wstring;

// The public and system ids are null, since the tests look only at the message and the position.
xercesc::SAXParseException Diagnostic(const wstring& message, int line, int column) {
    return xercesc::SAXParseException(rzxml_private::ToXMLCh(message), nullptr, nullptr, line, column);
}

TEST(ErrHandlerTest, StartsClean) {
    const CRzXMLErrHandlerw handler;
    EXPECT_EQ(handler.SawErrors(), 0);
    EXPECT_EQ(handler.GetLineNumber(), 0);
    EXPECT_EQ(handler.GetColumnNumber(), 0);
    EXPECT_TRUE(handler.GetMessage().empty());
}

TEST(ErrHandlerTest, WarningsAreIgnored) {
    CRzXMLErrHandlerw handler;
    handler.warning(Diagnostic(W(u"careful"), 3, 4));
    EXPECT_EQ(handler.SawErrors(), 0);
    EXPECT_TRUE(handler.GetMessage().empty());
}

// The later diagnostic replaces the earlier one whole, and SawErrors stays 1 after two of them: it
// is a flag, not a count.
TEST(ErrHandlerTest, ErrorsAndFatalErrorsRecordTheLastOne) {
    CRzXMLErrHandlerw handler;
    handler.error(Diagnostic(W(u"first"), 1, 2));
    handler.fatalError(Diagnostic(W(u"second"), 5, 6));
    EXPECT_EQ(handler.SawErrors(), 1);
    EXPECT_EQ(handler.GetLineNumber(), 5);
    EXPECT_EQ(handler.GetColumnNumber(), 6);
    EXPECT_EQ(Show(handler.FormatParseError()), "Parse error: [second] at line: 5, Column: 6");
    // Resetting clears the flag and the position but leaves the last message readable.
    handler.resetErrors();
    EXPECT_EQ(handler.SawErrors(), 0);
    EXPECT_EQ(handler.GetLineNumber(), 0);
    EXPECT_EQ(handler.GetColumnNumber(), 0);
    EXPECT_EQ(Show(handler.GetMessage()), "second");
}

TEST(ErrHandlerTest, LongMessagesAreCutCleanly) {
    CRzXMLErrHandlerw handler;
    const wstring longMessage(5000, 'm');
    handler.fatalError(Diagnostic(longMessage, 1, 1));
    // The stored message is checked against the constant and the report against the literal 2048,
    // so a changed limit shows up here.
    EXPECT_EQ(handler.GetMessage(), longMessage.substr(0, CRzXMLErrHandlerw::kMaxMessageUnits));
    EXPECT_EQ(handler.FormatParseError(),
              W(u"Parse error: [") + longMessage.substr(0, 2048) + W(u"] at line: 1, Column: 1"));
    // A surrogate pair across the cut is not split.
    wstring paired(2047, 'p');
    // The high surrogate is unit 2048 and its low half would fall behind the cut. Keeping 2048
    // units would leave half a character, so the message ends at 2047.
    paired += wstring{0xD83D, 0xDE00, 'z'};
    handler.error(Diagnostic(paired, 1, 1));
    EXPECT_EQ(handler.GetMessage(), wstring(2047, 'p'));
    // A message of exactly the limit is kept whole, which guards against cutting one unit too
    // early.
    const wstring exact(2048, 'e');
    handler.error(Diagnostic(exact, 1, 1));
    EXPECT_EQ(handler.GetMessage(), exact);
}

}  // namespace
