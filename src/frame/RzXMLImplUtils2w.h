// The process-wide frame object: engine start-up, the UTF-8 transcoder and
// the library's shared static services.
#ifndef RZXML2_FRAME_RZXMLIMPLUTILS2W_H
#define RZXML2_FRAME_RZXMLIMPLUTILS2W_H

#include <mutex>
#include <ostream>
#include <string>

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/TransService.hpp>

#include "rzi/RzXMLException2.h"

namespace rzi {

class CRzXMLImplUtils2w {
public:
    // Starts the parser engine (once per process, under the start-up lock)
    // and makes the UTF-8 transcoder.
    CRzXMLImplUtils2w();
    virtual ~CRzXMLImplUtils2w();
    CRzXMLImplUtils2w(const CRzXMLImplUtils2w&) = delete;
    CRzXMLImplUtils2w& operator=(const CRzXMLImplUtils2w&) = delete;

    // Text up to the first zero unit, as UTF-8.
    std::string TransCodeToUTF8(const wstring& text) const;
    // UTF-8 bytes as UTF-16; the result ends at the first zero unit. Any
    // malformed sequence in bytes (also behind a zero byte) raises
    // kErrorMalformedUTF8, context "CRzXMLImplUtils2w::TranscodeFromUTF8()",
    // "Malformed UTF-8 at byte N" (N the offset of its first byte).
    wstring TranscodeFromUTF8(const std::string& bytes) const;
    // As TranscodeFromUTF8, but a zero byte becomes a zero unit and the text
    // goes on behind it: every byte of bytes is text.
    wstring TranscodeFromUTF8KeepingZeros(const std::string& bytes) const;
    // As TransCodeToUTF8, but the empty text where that raises: never raises
    // the library's exceptions, so the exceptions' constructors can use it.
    std::string TransCodeToUTF8OrEmpty(const wstring& text) const noexcept;

    // Writes node and its subtree as XML text (compact, or formatted with
    // two blanks per level). level is back at its start value on return.
    static void BuildXMLString(std::basic_ostream<unsigned short>& out, const xercesc::DOMNode* node,
                               unsigned int& level, bool formatted);

    // Parses text; when result is not null it receives the document node of
    // a new document that the caller owns and releases.
    static void BuildDOMNodeFromXMLString(const wstring& text, xercesc::DOMNode** result);

    [[noreturn]] static void ThrowXMLException(const wstring& context, unsigned long code, const wstring& message);
    [[noreturn]] static void ThrowXMLException(const std::string& context, unsigned long code,
                                               const std::string& message);
    [[noreturn]] static void RethrowAsNarrow(const CRzXMLException2w& e);

    // The element children and siblings of node (null for a null node),
    // inline for the cursor steps of the data store.
    static xercesc::DOMNode* GetFirstChildElement(const xercesc::DOMNode* node) {
        return node ? FirstElementFrom(node->getFirstChild(), Forward) : nullptr;
    }
    static xercesc::DOMNode* GetLastChildElement(const xercesc::DOMNode* node) {
        return node ? FirstElementFrom(node->getLastChild(), Backward) : nullptr;
    }
    static xercesc::DOMNode* GetNextElementSibling(const xercesc::DOMNode* node) {
        return node ? FirstElementFrom(node->getNextSibling(), Forward) : nullptr;
    }
    static xercesc::DOMNode* GetPreviousElementSibling(const xercesc::DOMNode* node) {
        return node ? FirstElementFrom(node->getPreviousSibling(), Backward) : nullptr;
    }

    // "%*.*lf" with leading blanks removed.
    static void FormatDouble(unsigned long width, unsigned long precision, const double& value, wstring& text);
    // 1 when text starts with a number whose formatted form fits width (value
    // then holds it rounded to precision), else 0 and value is untouched.
    static long ParseDouble(unsigned long width, unsigned long precision, const wstring& text, double& value);

private:
    xercesc::XMLTranscoder* transcoder_;

private:
    // The first node from start on, stepping with next, that is an element.
    template <class Step>
    static xercesc::DOMNode* FirstElementFrom(xercesc::DOMNode* start, Step next) {
        for (xercesc::DOMNode* n = start; n; n = next(n)) {
            if (n->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) return n;
        }
        return nullptr;
    }
    static xercesc::DOMNode* Forward(const xercesc::DOMNode* n) { return n->getNextSibling(); }
    static xercesc::DOMNode* Backward(const xercesc::DOMNode* n) { return n->getPreviousSibling(); }
};

// The one instance; built while the library loads, before the library's
// other global objects.
extern CRzXMLImplUtils2w gXMLImplUtils;

}  // namespace rzi

namespace rzxml_private {

// The start-up lock: every call of XMLPlatformUtils::Initialize in the
// library runs while holding it (the engine's own initialisation count is
// not thread-safe). Usable at any time, also during static initialisation.
std::mutex& EngineStartupLock();

}  // namespace rzxml_private

#endif
