// The library's error codes, as callers see them in CRzXMLException2w and
// CRzXMLException2. The values are part of the interface and never change;
// codes passed through from the engines (DOM codes 1-17, parser codes) and
// the cipher component's codes (rzxml_private::cipher::ErrorCode) are not
// listed here, except the one the library raises itself with an engine
// code (kErrorMalformedUTF8).
#ifndef RZXML2_FRAME_RZERRORCODES_H
#define RZXML2_FRAME_RZERRORCODES_H

namespace rzxml_private {
// Inline, so that code outside rzxml_private can bring the names in with
// `using namespace rzxml_private::error_codes;`.
inline namespace error_codes {

enum ErrorCode : unsigned long {
    kErrorUnknownFailure = 0,        // transcoding or start-up failure that is no engine error
    kErrorIndexOutOfRange = 1,       // iterator positions and lookups
    kErrorPositionMissing = 3,       // a data-store child position does not exist
    kErrorForeignNode = 4,           // a cursor node from another document
    kErrorStyleSheet = 4,            // the stylesheet registry
    kErrorNotInitialized = 8,        // a handle holds no node; a message lacks a needed block
    kErrorUnknownException = 1000,   // catch-all of node and store operations; no node returned
    kErrorInvalidBinaryData = 1002,  // malformed hex text of a binary value
    kErrorNoRhsRoot = 1006,          // store assigned from one without a root element
    kErrorCursorNull = 1007,         // a data-store cursor is missing
    kErrorParse = 1009,              // parse and validation errors; reader and transformer catch-alls
    kErrorInvalidNode = 1010,        // writer node types, XPath, transformation, message headers
    kErrorUnwritableText = 1010,     // text the writer cannot put into XML 1.0 that reads back
    kErrorDataConversion = 1011,     // a value cannot be converted to the requested type
    kErrorPath = 1013,               // path errors of the data store
    kErrorRootExists = 1014,         // a root element is added to a store that has one
    kErrorFileExists = 1015,         // write target exists and overwriting is not allowed
    kErrorFileOpen = 1016,           // write target cannot be opened
    // UTF-8 input holds a malformed sequence: the engine's own code for an
    // invalid multi-byte source sequence (XMLExcepts::Trans_BadSrcSeq), so
    // that every transcoding error carries an engine transcoding code.
    kErrorMalformedUTF8 = 78,
};

}  // namespace error_codes
}  // namespace rzxml_private

#endif
