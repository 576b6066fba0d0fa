// What the writer cannot put into XML 1.0 text that reads back.
//
// The writer refuses such text while writing. Every operation that brings
// text or names into a tree refuses the same text at once, through the
// Require... checks below, so that whatever the library holds can always be
// written; both sides use the rules of this header, so that they never
// disagree. The rules:
// - characters: a C0 control other than tab, line feed and carriage return
//   (U+0000 included: a wide text holding it would otherwise be cut there),
//   an unpaired surrogate, U+FFFE and U+FFFF;
// - comments: "--", or a "-" at the end;
// - processing instruction data: "?>";
// - element and attribute names: a colon that does not part a prefix from
//   a local name (":e", "a:", "a:b:c");
// - a prefixed name made without a namespace: a declaration of its prefix
//   must be in scope where it stands (names with a namespace get their
//   declaration from the writer).
// CDATA text holding "]]>" is no problem: the writer splits the section.
#ifndef RZXML2_FRAME_RZXMLWRITERULES_H
#define RZXML2_FRAME_RZXMLWRITERULES_H

#include <cstddef>
#include <string>

#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// ---------------------------------------------------------------------------
// The rules, as the writer applies them

inline bool IsHighSurrogate(XMLCh c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(XMLCh c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The units of the character at p if XML 1.0 can carry it (1, or 2 for a
// surrogate pair); 0 for a character it cannot carry.
inline int CharacterUnits(const XMLCh* p, const XMLCh* end) {
    const XMLCh c = *p;
    if (c >= 0x20 && c < 0xD800) return 1;
    if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r' ? 1 : 0;
    if (IsHighSurrogate(c)) return p + 1 < end && IsLowSurrogate(p[1]) ? 2 : 0;
    return c >= 0xE000 && c < 0xFFFE ? 1 : 0;
}

// The first unit from p on that is no character XML 1.0 can carry, or end.
inline const XMLCh* FindUnwritable(const XMLCh* p, const XMLCh* end) {
    while (p < end) {
        const int units = CharacterUnits(p, end);
        if (units == 0) return p;
        p += units;
    }
    return end;
}

// "Character U+XXXX cannot be written in XML 1.0".
std::string UnwritableCharacterMessage(XMLCh c);

// The writer's message for comment text, processing instruction data or a
// name that breaks its markup rule above; null when the rule holds.
// Characters are not looked at.
const char* CommentProblem(const XMLCh* text, std::size_t length);
const char* ProcessingInstructionProblem(const XMLCh* data, std::size_t length);
const char* NameProblem(const XMLCh* name);

// The message for a prefixed name without a namespace whose prefix no
// declaration in scope binds.
extern const char* const kUnboundPrefixMessage;

// The prefix an attribute named name declares: "" for xmlns (the default
// namespace), p for xmlns:p; null for other attributes.
const XMLCh* DeclaredPrefix(const XMLCh* name);

// The length of the prefix of a name made without a namespace when only a
// declaration in scope can bind it; 0 for a name without prefix and for
// the prefixes xml and xmlns, which need none.
std::size_t PrefixToDeclare(const XMLCh* name);

// ---------------------------------------------------------------------------
// The checks of what comes in: each raises CRzXMLException2w (context,
// kErrorUnwritableText, the writer's message) for what the writer would
// refuse, and nothing else.

enum class TextKind { kCharacterData, kComment, kProcessingInstructionData };

// The whole text, every unit up to its size.
void RequireWritableText(const rzi::wstring& text, TextKind kind, const char* context);

// A value for node by its type: an element's or attribute's text, text and
// CDATA data, comment text, processing instruction data. Nothing is looked
// at for node types whose value the DOM does not store.
void RequireWritableValue(const xercesc::DOMNode* node, const rzi::wstring& value, const char* context);

// An element or attribute name as the DOM receives it. A name that is no
// XML name at all is left to the DOM, which refuses it with its own code.
void RequireWritableName(const rzi::wstring& name, const char* context);

// Prefixed names without a namespace are judged where they join a
// document's tree: an attribute name set on element, or every element and
// attribute name of subtree when it is placed below parent. As long as the
// place is not inside a document's tree (its topmost ancestor is no
// document node) nothing is judged: the declaration may come with the
// place the subtree goes to later, where the check runs again.
void RequireBoundPrefix(const xercesc::DOMNode* element, const rzi::wstring& attributeName, const char* context);
void RequireBoundPrefixes(const xercesc::DOMNode* parent, const xercesc::DOMNode* subtree, const char* context);

}  // namespace rzxml_private

#endif
