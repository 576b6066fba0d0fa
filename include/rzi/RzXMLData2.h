// CRzXMLData2w: a path-addressed data store. It owns a document and a cursor
// and reads and writes element text, typed numbers, attributes, binary data,
// subtrees and markup items by slash paths relative to the cursor.
#ifndef RZI_RZXMLDATA2_H
#define RZI_RZXMLDATA2_H

#include <memory>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLExport.h"
#include "rzi/RzXMLNode2.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace rzi {

// One attribute predicate of a creation path component: [name='value'].
struct RzXMLData2_Attribute {
    wstring name;
    wstring value;
};

// One component of a creation path: an element name and its predicates.
struct RzXMLData2_Node {
    wstring name;
    std::vector<RzXMLData2_Attribute> attributes;
};

// A parsed creation path.
struct RzXMLData2_NodePosList {
    long isAbsolute = 0;
    std::vector<RzXMLData2_Node> nodes;
};

// The store's implementation, shared by CRzXMLData2w and CRzXMLData2 and
// reached through their GetCRzXMLData2wImpl / GetCRzXMLData2Impl. Its
// operations behave as the same-named ones of CRzXMLData2w; the comments
// below say where they differ.
class RZXML2_API CRzXMLDataImpl2w {
public:
    // An empty store: no root element, no cursor.
    CRzXMLDataImpl2w();
    // The document parsed from text, cursor on its root; empty text gives an
    // empty store; malformed text raises 1009.
    explicit CRzXMLDataImpl2w(const wstring& text);
    // A deep copy of other's document, cursor on the root.
    CRzXMLDataImpl2w(const CRzXMLDataImpl2w& other);

    virtual ~CRzXMLDataImpl2w();
    // Loads text as the whole document, cursor on its root. Unlike the facade's,
    // empty text is parsed too and raises 1009; the store is unchanged on error.
    virtual CRzXMLDataImpl2w& operator=(const wstring& text);
    // A deep copy of other, cursor on the root. Unlike the facade's, a source
    // without root raises 1006 "Error getting RHS Root Element" (context
    // "CRzXMLDataImpl::operator= ()") and changes nothing.
    virtual CRzXMLDataImpl2w& operator=(const CRzXMLDataImpl2w& other);
    virtual void RemoveData(const wstring& path);
    virtual void RemoveAttr(const wstring& name, const wstring& path);
    virtual void AddRootNode(const wstring& name);
    virtual void AddData(double value, const wstring& path);
    virtual void AddData(float value, const wstring& path);
    virtual void AddData(unsigned long value, const wstring& path);
    virtual void AddData(long value, const wstring& path);
    virtual void AddData(const wstring& value, const wstring& path);
    virtual void AddBinaryData(const wstring& data, const wstring& path);
    virtual void AddBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    virtual void AddChildNode(const wstring& name, const wstring& path);
    virtual void AddSiblingNode(const wstring& name, const wstring& path);
    virtual void SetData(double value, const wstring& path);
    virtual void SetData(float value, const wstring& path);
    virtual void SetData(unsigned long value, const wstring& path);
    virtual void SetData(long value, const wstring& path);
    virtual void SetData(const wstring& value, const wstring& path);
    virtual void SetBinaryData(const wstring& data, const wstring& path);
    virtual void SetBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    virtual void SetAttr(const wstring& name, double value, const wstring& path);
    virtual void SetAttr(const wstring& name, float value, const wstring& path);
    virtual void SetAttr(const wstring& name, unsigned long value, const wstring& path);
    virtual void SetAttr(const wstring& name, long value, const wstring& path);
    virtual void SetAttr(const wstring& name, const wstring& value, const wstring& path);
    virtual void AppendSubset(const wstring& text, const wstring& path);
    virtual void AppendSubset(const CRzXMLDataImpl2w& source, const wstring& path);
    virtual void GetSubset(CRzXMLDataImpl2w& target, const wstring& path) const;
    virtual void GetSubset(wstring& text, const wstring& path) const;
    virtual void GetFormattedSubset(wstring& text, const wstring& path) const;
    virtual void GetData(double& value, const wstring& path) const;
    virtual void GetData(float& value, const wstring& path) const;
    virtual void GetData(unsigned long& value, const wstring& path) const;
    virtual void GetData(long& value, const wstring& path) const;
    virtual void GetData(wstring& value, const wstring& path) const;
    virtual void GetBinaryData(wstring& data, const wstring& path) const;
    virtual void GetBinaryData(unsigned char* buffer, unsigned long& count, const wstring& path) const;
    virtual void GetAttr(const wstring& name, double& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, float& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, unsigned long& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, long& value, const wstring& path) const;
    virtual void GetAttr(const wstring& name, wstring& value, const wstring& path) const;
    virtual long CursorTo(const wstring& path);
    virtual long CursorToRoot();
    virtual long CursorToFirstChild();
    virtual long CursorToLastChild();
    virtual long CursorToNextSibling();
    virtual long CursorToPreviousSibling();
    virtual long CursorToParent();
    virtual wstring GetNodeAtCursor() const;
    virtual long HasRoot() const;
    virtual long HasAttr(const wstring& name, const wstring& path);
    virtual long PathExists(const wstring& path) const;
    virtual void ReadFromFile(const wstring& fileName);
    // As the facade's, with a UTF-8 file name.
    virtual void WriteToFile(const std::string& fileName, long overwrite);
    virtual void GetNumChildren(unsigned long& count, const wstring& path);
    virtual void AddProcessingInstruction(const wstring& target, const wstring& data, const wstring& path);
    virtual void RemoveProcessingInstruction(const wstring& target, const wstring& path);
    virtual void GetProcessingInstruction(wstring& target, wstring& data, const wstring& path) const;
    virtual void AddComment(const wstring& comment, const wstring& path);
    virtual void RemoveComment(const wstring& path);
    virtual void GetComment(wstring& comment, const wstring& path);
    virtual void AddCDATA(const wstring& data, const wstring& path);
    virtual void GetCDATA(wstring& data, const wstring& path);
    virtual void RemoveCDATA(const wstring& path);
    // As the facade's; returns this implementation.
    virtual CRzXMLDataImpl2w& CreateNodes(wstring path);
    virtual long SetDocument(const CRzXMLDocument2w& doc);
    // The store's own document, not a copy: changes through it change the store
    // (a new tree loaded through it leaves the cursor on the old one: call
    // CursorToRoot).
    virtual CRzXMLDocument2w& GetDocument();
    virtual void AddChildNodeNS(const wstring& qualifiedName, const wstring& namespaceURI, const wstring& path);
    virtual long HasChildren(const wstring& path) const;
    virtual long HasChildElement(const wstring& path) const;
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key, const wstring& path);
    virtual void GetEncryptedSubset(std::string& cipherText, const wstring& key, const wstring& path);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    virtual void ReadFromEncryptedFile(const wstring& fileName, const wstring& key);
    virtual void GetUTF8Subset(std::string& utf8) const;
    virtual void AppendUTF8Subset(const std::string& utf8);
    virtual CRzXMLNode2w GetCursor();
    virtual void SetCursor(const CRzXMLNode2w& node);
    virtual wstring GetPath() const;
    // As the facade's, with a UTF-8 file name.
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

protected:
    // Splits a creation path at its slashes into list (path is not changed);
    // a leading `/` makes it absolute. Never fails: returns 1.
    virtual long ParsePath(wstring& path, RzXMLData2_NodePosList& list);
    // Follows or creates the components from index on below *current (moved to
    // the last existing match). 1 when done, 0 for an index outside the list.
    virtual long RecursePath(CRzXMLElement2w* current, const RzXMLData2_NodePosList& list, long index);
    // Fills node from one component: the name before the first `[` and one
    // predicate per bracket holding `=`; the character after `=` and the last
    // one are taken as quotes. Brackets without `=` (positions) are dropped.
    virtual void HandleAttributes(RzXMLData2_Node* node, wstring component);
    // The `_rzxmlidx` attribute of an element, as GetPath reports it; empty text
    // when it is absent or node is no element.
    virtual const wstring GetIndexValue(const xercesc::DOMNode* node) const;

    // The element that path selects; raises 1013 when there is none.
    CRzXMLNode2w GetElementFromXPath(const wstring& path) const;

private:
    struct Internals;  // the shared resolution and editing steps of the operations

    CRzXMLDocument2w document_;
    std::unique_ptr<CRzXMLNode2w> cursor_;
    long rootFlag_;
};

// A data store: an XML document read and written by paths instead of DOM
// calls. Paths are XPath 1.0 expressions evaluated from the cursor (from the
// document when they start with `/`); the first selected node in document
// order is taken, and the empty path means the cursor's node. Operations
// that need an element ("element lookup") raise 1013 "Path not found" or
// "Path does not resolve to an Element Node" with context
// "CRzXMLDataImpl2w::GetElementFromXPath"; the others say what they do when
// nothing is selected. Values are element text and attribute values; numbers
// are stored as text: long and unsigned long as whole numbers (`42`), float
// and double in fixed point with 50 decimals, and read back from the text's
// leading number rounded to the type. A new store has no root element
// (HasRoot() 0) and no cursor; loading, AddRootNode or an append with the
// empty path gives it both. Errors are CRzXMLException2w; yes-or-no queries
// (long results) report failure as 0 instead. One thread at a time.
class RZXML2_API CRzXMLData2w {
public:
    // An empty store: no root element, no cursor (HasRoot() is 0).
    CRzXMLData2w();
    // A store holding the document parsed from text, cursor on its root; empty text
    // gives an empty store. Malformed text raises 1009 (context
    // "CRzXMLDocumentImpl2w::LoadXML()").
    explicit CRzXMLData2w(const wstring& text);
    // A deep copy of other's document; the cursor starts on the root, wherever
    // other's was.
    CRzXMLData2w(const CRzXMLData2w& other);
    // Moves hand over the store without copying it; the other store is left
    // as a default-constructed one.
    CRzXMLData2w(CRzXMLData2w&& other) noexcept;
    CRzXMLData2w& operator=(CRzXMLData2w&& other) noexcept;

    // Releases the document; handles taken from it must no longer be used.
    virtual ~CRzXMLData2w();
    // Replaces the store by one made from text, as the text constructor does
    // (empty text empties it). On a parse error (1009) the store is unchanged.
    virtual CRzXMLData2w& operator=(const wstring& text);
    // Replaces the store by a deep copy of other, cursor on the root; a store
    // without root makes this one empty, without error.
    virtual CRzXMLData2w& operator=(const CRzXMLData2w& other);
    // Removes the node path selects, of any kind, with its subtree; the cursor
    // stays (even inside the removed part). The empty path removes the cursor's
    // node and moves the cursor to its parent. Removing the root element leaves
    // the store without root. Nothing happens without root; nothing selected:
    // 1013 "Path not found" (context "CRzXMLDataImpl2w::RemoveData"); an
    // attribute (`@a`) has no parent and raises 8.
    virtual void RemoveData(const wstring& path);
    // Removes attribute name from the element path names (element lookup) or
    // from the cursor's element; an absent attribute is no error. The empty path
    // without cursor raises 1013 "Cursor not Initialized".
    virtual void RemoveAttr(const wstring& name, const wstring& path);
    // Creates the root element name and puts the cursor on it. A store with a
    // root raises 1014 "Root node already exists" and stays unchanged; an invalid
    // name raises DOM code 5.
    virtual void AddRootNode(const wstring& name);
    // AddData of the number as text (50 decimals).
    virtual void AddData(double value, const wstring& path);
    // AddData of the number as text (50 decimals of its double value).
    virtual void AddData(float value, const wstring& path);
    // AddData of the number as text (whole digits).
    virtual void AddData(unsigned long value, const wstring& path);
    // AddData of the number as text (whole digits, `-` for negatives).
    virtual void AddData(long value, const wstring& path);
    // Adds a new element holding value: `a/b/x` appends an x under the element
    // `a/b` selects, `x` appends one under the cursor's element, and `/r` (only a
    // leading slash) writes value into the element r itself. Every call adds an
    // element, even when one of that name exists. A parent path that selects no
    // element adds nothing and raises nothing. Empty path: 1013 "Empty Path not
    // allowed in AddData()"; no cursor: 1013 "Cursor not Initialized" (context
    // "CRzXMLDataImpl2::AddData").
    virtual void AddData(const wstring& value, const wstring& path);
    // AddData of the UTF-8 bytes of data as hex text (`AB` is stored as
    // `0x4142`).
    virtual void AddBinaryData(const wstring& data, const wstring& path);
    // AddData of count bytes as hex text `0x...`; reads exactly count bytes (none
    // when bytes is null).
    virtual void AddBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    // Appends a new, empty element name as the last child of the element path
    // selects (the cursor's element for the empty path); the cursor stays. No
    // cursor: 3 "Position does not exist"; nothing selected: 1013 "Path not found"
    // (context "CRzXMLDataImpl2w::AddChildNode"); invalid name: DOM code 5.
    // Nothing is left behind on failure.
    virtual void AddChildNode(const wstring& name, const wstring& path);
    // Appends a new element as the last child of the parent of the element path
    // selects (the end of the siblings, not right after it). Beside the root it
    // raises DOM code 3 (a document has one root). Errors as AddChildNode, context
    // "CRzXMLDataImpl2w::AddSiblingNode".
    virtual void AddSiblingNode(const wstring& name, const wstring& path);
    // SetData of the number as text (50 decimals).
    virtual void SetData(double value, const wstring& path);
    // SetData of the number as text (50 decimals of its double value).
    virtual void SetData(float value, const wstring& path);
    // SetData of the number as text (whole digits).
    virtual void SetData(unsigned long value, const wstring& path);
    // SetData of the number as text (whole digits, `-` for negatives).
    virtual void SetData(long value, const wstring& path);
    // Replaces the text of the element path names (element lookup), or of the
    // cursor's element for the empty path: its first text child changes, or one
    // is appended; child elements, CDATA and comments stay. Empty path without
    // cursor: 1013 "Cursor not Initialized"; a cursor not on an element raises 8.
    virtual void SetData(const wstring& value, const wstring& path);
    // SetData of the UTF-8 bytes of data as hex text (`AB` becomes `0x4142`).
    virtual void SetBinaryData(const wstring& data, const wstring& path);
    // SetData of count bytes as hex text `0x...` (none when bytes is null).
    virtual void SetBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path);
    // SetAttr of the number as text (50 decimals).
    virtual void SetAttr(const wstring& name, double value, const wstring& path);
    // SetAttr of the number as text (50 decimals of its double value).
    virtual void SetAttr(const wstring& name, float value, const wstring& path);
    // SetAttr of the number as text (whole digits).
    virtual void SetAttr(const wstring& name, unsigned long value, const wstring& path);
    // SetAttr of the number as text (whole digits).
    virtual void SetAttr(const wstring& name, long value, const wstring& path);
    // Creates or replaces attribute name on the element path names (element
    // lookup) or on the cursor's element; the empty path without cursor does
    // nothing. An invalid attribute name raises DOM code 5.
    virtual void SetAttr(const wstring& name, const wstring& value, const wstring& path);
    // Parses text (safe parse) and appends its root element as the last child of
    // the element path names (element lookup) or of the cursor's node. With the
    // empty path on a store without root, text becomes the whole document and the
    // cursor goes to its root. Malformed or empty text: 1009, store unchanged.
    virtual void AppendSubset(const wstring& text, const wstring& path);
    // Appends a deep copy of source's root element (later changes to source do
    // not show); with the empty path on a store without root, this store becomes
    // a copy of source's document. Nothing when source has no root.
    virtual void AppendSubset(const CRzXMLData2w& source, const wstring& path);
    // Copies the subtree path selects (the cursor's node for the empty path, `/`
    // for the whole document) into target as target.AppendSubset(text, "") does:
    // it becomes target's document when target has no root, else it is appended
    // under target's cursor. Nothing selected: 1013 "Path not found". An empty
    // store gives empty text, which target refuses with 1009.
    virtual void GetSubset(CRzXMLData2w& target, const wstring& path) const;
    // text becomes the compact XML of the node path selects (any kind; `/` gives
    // the whole document) or of the cursor's node. A store without root leaves
    // text unchanged; nothing selected: 1013 "Path not found" (context
    // "CRzXMLDataImpl2w::GetSubset").
    virtual void GetSubset(wstring& text, const wstring& path) const;
    // As GetSubset, indented for reading (context
    // "CRzXMLDataImpl2w::GetFormattedSubset").
    virtual void GetFormattedSubset(wstring& text, const wstring& path) const;
    // Reads the text as GetData does and parses its leading number. No number:
    // 1011 "Data conversion error" (context "CRzXMLDataImpl::GetData()"); outside
    // the double range: value unchanged, no error.
    virtual void GetData(double& value, const wstring& path) const;
    // As the double form, rounded to float; outside the float range value stays
    // unchanged, without error.
    virtual void GetData(float& value, const wstring& path) const;
    // As the double form, rounded to a whole number; a negative or too large
    // number leaves value unchanged, without error.
    virtual void GetData(unsigned long& value, const wstring& path) const;
    // As the double form, rounded to a whole number (` 3.7xyz` reads as 4); a
    // number outside the long range leaves value unchanged, without error; more
    // than 20 digits raise 1011.
    virtual void GetData(long& value, const wstring& path) const;
    // value becomes the text of the element path selects: its first text child,
    // empty without one (CDATA is passed over). The empty path reads the cursor's
    // node (unchanged without cursor). Nothing selected, no element, or no cursor
    // with a path: 1013 "Path not found" (context "CRzXMLDataImpl2w::GetData").
    virtual void GetData(wstring& value, const wstring& path) const;
    // Decodes the hex value read as GetData does; data is its bytes read as UTF-8.
    // A value not starting with `0x` (case matters, blanks count) or with a digit
    // that is not hex raises 1002 "Invalid Binary Data" (context
    // "CRzXMLDataImpl::GetBinaryData()"); a last lone digit is ignored.
    virtual void GetBinaryData(wstring& data, const wstring& path) const;
    // Decodes into buffer, count holding its capacity on entry: when the value
    // fits, count becomes its length; otherwise the first count bytes are copied
    // and count stays (compare it to the capacity to tell). A null buffer sets
    // count to 0. Never writes past count bytes. Errors as the string form.
    virtual void GetBinaryData(unsigned char* buffer, unsigned long& count, const wstring& path) const;
    // Parses the attribute's leading number. Unlike GetData, no number (or one
    // out of range) leaves value unchanged without error.
    virtual void GetAttr(const wstring& name, double& value, const wstring& path) const;
    // As the double form, rounded to float.
    virtual void GetAttr(const wstring& name, float& value, const wstring& path) const;
    // As the double form, rounded to a whole number.
    virtual void GetAttr(const wstring& name, unsigned long& value, const wstring& path) const;
    // As the double form, rounded to a whole number.
    virtual void GetAttr(const wstring& name, long& value, const wstring& path) const;
    // value becomes attribute name of the element path selects (or of the cursor's
    // element), empty text when it is absent. Nothing selected, or no cursor with
    // a path: 1013 "Path not found" (context "CRzXMLDataImpl2w::GetAttr"); the
    // empty path without cursor leaves value unchanged.
    virtual void GetAttr(const wstring& name, wstring& value, const wstring& path) const;
    // Moves the cursor to the element path selects and returns 1; returns 0 and
    // leaves the cursor for the empty path, no match, a node that is not an
    // element, or an invalid expression (nothing raised).
    virtual long CursorTo(const wstring& path);
    // Moves the cursor to the root element (1); 0 on a store without root.
    virtual long CursorToRoot();
    // Moves to the first child element, passing over text and other nodes (1);
    // 0, cursor unchanged, when there is none or no root.
    virtual long CursorToFirstChild();
    // Moves to the last child element (1); 0 when there is none.
    virtual long CursorToLastChild();
    // Moves to the next sibling element, passing over other nodes (1); 0 at the
    // last one.
    virtual long CursorToNextSibling();
    // Moves to the previous sibling element (1); 0 at the first one.
    virtual long CursorToPreviousSibling();
    // Moves to the parent node and returns 1: from the root element that is the
    // document node (GetPath then gives empty text), from the document node the
    // cursor becomes empty. CursorToRoot brings it back. 0 without root.
    virtual long CursorToParent();
    // Always 0; path is not read.
    virtual long IsCursorInPath(const wstring& path) const;
    // The cursor's element as an absolute path `/a/b/c`, with a step written
    // `b[n]` when the element has an `_rzxmlidx="n"` attribute; read back with
    // CursorTo it selects the first same-named sibling unless that index says
    // otherwise. Empty text when the cursor is not on an element or is missing.
    virtual wstring GetPath() const;
    // The qualified name of the cursor's element; empty text without cursor. A
    // cursor on a node that is not an element raises 8.
    virtual wstring GetNodeAtCursor() const;
    // With a path: count becomes the number of child nodes of every kind of the
    // element (element lookup errors). With the empty path: the number of child
    // elements only of the cursor's element (0 without cursor).
    virtual void GetNumChildren(unsigned long& count, const wstring& path);
    // 1 when the element path selects (or the cursor's node) has a child of any
    // kind; 0 without root or when no element is selected. Invalid XPath raises
    // 1010.
    virtual long HasChildren(const wstring& path) const;
    // As HasChildren, counting child elements only.
    virtual long HasChildElement(const wstring& path) const;
    // 1 once the store has a root element (added, loaded, appended or set); 0 for
    // an empty store and after RemoveData took the root away.
    virtual long HasRoot() const;
    // 1 when the element path names (or the cursor's element) has attribute name;
    // 0 otherwise, including for every error.
    virtual long HasAttr(const wstring& name, const wstring& path);
    // 1 when path selects an element; 0 for the empty path, a store without root,
    // an attribute or text node, and every error.
    virtual long PathExists(const wstring& path) const;
    // Replaces the document by the file's, read as CRzXMLDocument2w::Load does
    // (external resources local only, parse limits), and puts the cursor on its
    // root. On a parse error (1009) the store is unchanged.
    virtual void ReadFromFile(const wstring& fileName);
    // Writes "<?xml version='1.0' encoding='utf-8'?>" and the compact document in
    // UTF-8, replacing the file in one step. overwrite 0 and an existing file:
    // 1015 "File already exists"; cannot write: 1016 "Failed to open file".
    virtual void WriteToFile(const wstring& fileName, long overwrite);
    // Makes every element of a creation path exist and returns the store for
    // chaining; the cursor does not move. The path is the store's own grammar,
    // not XPath: steps `name` or `name[attr="value"]`, several predicates
    // allowed (no `@`; positions such as `[2]` are ignored; apostrophes may
    // replace the quotes). Each step reuses the first child with that name and
    // those attribute values, else appends one that carries them. An absolute
    // path creates a missing root, and otherwise must start with the root's name;
    // that mismatch or an unclosed `[` raises 1013 "Invalid Path:  Node not
    // found" (context "CRzXMLDataImpl2w::CreateNodes()"). A relative path starts
    // at the cursor (none: 1013 "Cursor not Initialized"). Empty path: nothing.
    virtual CRzXMLData2w& CreateNodes(wstring path);
    // Appends `<?target data?>` as the last child of the element path selects or
    // of the cursor's node; the empty path without cursor puts it at the top level
    // of the document. Nothing selected, or no cursor with a path: 1013 "Path not
    // found" (context "CRzXMLDataImpl2w::AddProcessingInstruction").
    virtual void AddProcessingInstruction(const wstring& target, const wstring& data, const wstring& path);
    // Removes the first processing instruction child of the element (element
    // lookup) or of the cursor's node, whatever its target: target is not
    // compared. Nothing when there is none.
    virtual void RemoveProcessingInstruction(const wstring& target, const wstring& path);
    // target and data of the first processing instruction child of the element
    // path selects (or of the cursor's element); both unchanged when there is
    // none. Nothing selected: 1013 "Path not found".
    virtual void GetProcessingInstruction(wstring& target, wstring& data, const wstring& path) const;
    // As AddProcessingInstruction, with a comment (context
    // "CRzXMLDataImpl2w::AddComment").
    virtual void AddComment(const wstring& comment, const wstring& path);
    // Removes the first comment child of the element (element lookup) or of the
    // cursor's node; nothing when there is none.
    virtual void RemoveComment(const wstring& path);
    // comment becomes the text of the first comment child of the element (element
    // lookup) or of the cursor's node; unchanged when there is none.
    virtual void GetComment(wstring& comment, const wstring& path);
    // As AddComment, with a CDATA section, except that the empty path without
    // cursor adds nothing (context "CRzXMLDataImpl2w::AddCDATA").
    virtual void AddCDATA(const wstring& data, const wstring& path);
    // data becomes the text of the first CDATA child of the element (element
    // lookup) or of the cursor's node; unchanged when there is none.
    virtual void GetCDATA(wstring& data, const wstring& path);
    // Removes the first CDATA child of the element (element lookup) or of the
    // cursor's node; nothing when there is none.
    virtual void RemoveCDATA(const wstring& path);
    // As AddChildNode, with an element in namespace namespaceURI (qualified name
    // `p:local` first); context "CRzXMLDataImpl2w::AddChildNodeNS".
    virtual void AddChildNodeNS(const wstring& qualifiedName, const wstring& namespaceURI, const wstring& path);
    // The implementation object, owned by the store; never null.
    virtual CRzXMLDataImpl2w* GetCRzXMLData2wImpl() const;
    // Replaces the document by a deep copy of doc (later changes to doc do not
    // show) and puts the cursor on its root. Returns 1, also for a document
    // without root element, which leaves the cursor empty.
    virtual long SetDocument(const CRzXMLDocument2w& doc);
    // An independent copy of the document, made from its compact text (changes to
    // it do not reach the store). A store without root raises the 1009 parse
    // error of empty text; a document type node raises 1010.
    virtual CRzXMLDocument2w GetDocument();
    // Decrypts cipherText with key and appends the text as AppendSubset(text,
    // path) does. Empty cipherText appends empty text, which fails with 1009; a
    // wrong key raises the cipher's error (context "CRzAESW::DecryptString()").
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key, const wstring& path);
    // cipherText becomes the compact text GetSubset gives, encrypted with key;
    // empty, without calling the cipher, when there is no text (no root).
    virtual void GetEncryptedSubset(std::string& cipherText, const wstring& key, const wstring& path);
    // The document written as CRzXMLDocument2w::WriteToEncryptedFile does.
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    // Decrypts the file with key and loads the text as the document, cursor on
    // its root. Cipher errors keep the cipher's context, code and message; text
    // that is not XML raises 1009. The store is unchanged on error.
    virtual void ReadFromEncryptedFile(const wstring& fileName, const wstring& key);
    // AppendSubset of UTF-8 text with the empty path.
    virtual void AppendUTF8Subset(const std::string& utf8);
    // The whole document's compact text in UTF-8, wherever the cursor is.
    virtual void GetUTF8Subset(std::string& utf8) const;
    // A handle to the cursor's node; later cursor moves do not move it, and
    // changes through it change the store. No cursor yet: 1007 "cursor is NULL"
    // (context "CRzXMLDataImpl2w::GetCursor").
    virtual CRzXMLNode2w GetCursor();
    // Puts the cursor on node, of any kind, which must be a node of this store's
    // document. Empty handle: 1007 "input node is NULL"; another document's node:
    // 4 "input node must be from the same DOM document"; context
    // "CRzXMLDataImpl2w::SetCursor".
    virtual void SetCursor(const CRzXMLNode2w& node);
    // WriteToFile in binary mode; on this platform both write the same bytes.
    virtual void WriteToFileBinary(const wstring& fileName, long overwrite) const;

    // Plain int and unsigned int values go to the long and unsigned long
    // forms (without these, SetData(9090, path) would be ambiguous).
    void AddData(int value, const wstring& path) { AddData(static_cast<long>(value), path); }
    void AddData(unsigned int value, const wstring& path) { AddData(static_cast<unsigned long>(value), path); }
    void SetData(int value, const wstring& path) { SetData(static_cast<long>(value), path); }
    void SetData(unsigned int value, const wstring& path) { SetData(static_cast<unsigned long>(value), path); }
    void SetAttr(const wstring& name, int value, const wstring& path) {
        SetAttr(name, static_cast<long>(value), path);
    }
    void SetAttr(const wstring& name, unsigned int value, const wstring& path) {
        SetAttr(name, static_cast<unsigned long>(value), path);
    }

private:
    std::unique_ptr<CRzXMLDataImpl2w> impl_;
};

}  // namespace rzi

namespace rzi {

class CRzXMLDocument2;
class CRzXMLNode2;

// CRzXMLData2: the narrow (UTF-8) data store. It owns a wide store
// implementation directly (a sibling of CRzXMLData2w, not a wrapper of it)
// and behaves as CRzXMLData2w with UTF-8 texts, paths, keys and file names,
// raising CRzXMLException2. It has no UTF-8 subset operations (its subsets
// are UTF-8 already).
class RZXML2_API CRzXMLData2 {
public:
    CRzXMLData2();
    explicit CRzXMLData2(const std::string& text);
    CRzXMLData2(const CRzXMLData2& other);
    // Moves hand over the store without copying it; the other store is left
    // as a default-constructed one.
    CRzXMLData2(CRzXMLData2&& other) noexcept;
    CRzXMLData2& operator=(CRzXMLData2&& other) noexcept;

    virtual ~CRzXMLData2();
    virtual CRzXMLData2& operator=(const std::string& text);
    virtual CRzXMLData2& operator=(const CRzXMLData2& other);
    virtual void RemoveData(const std::string& path);
    virtual void RemoveAttr(const std::string& name, const std::string& path);
    virtual void AddRootNode(const std::string& name);
    virtual void AddData(double value, const std::string& path);
    virtual void AddData(float value, const std::string& path);
    virtual void AddData(unsigned long value, const std::string& path);
    virtual void AddData(long value, const std::string& path);
    virtual void AddData(const std::string& value, const std::string& path);
    virtual void AddBinaryData(const std::string& data, const std::string& path);
    virtual void AddBinaryData(const unsigned char* bytes, unsigned long count, const std::string& path);
    virtual void AddChildNode(const std::string& name, const std::string& path);
    virtual void AddSiblingNode(const std::string& name, const std::string& path);
    virtual void SetData(double value, const std::string& path);
    virtual void SetData(float value, const std::string& path);
    virtual void SetData(unsigned long value, const std::string& path);
    virtual void SetData(long value, const std::string& path);
    virtual void SetData(const std::string& value, const std::string& path);
    virtual void SetBinaryData(const std::string& data, const std::string& path);
    virtual void SetBinaryData(const unsigned char* bytes, unsigned long count, const std::string& path);
    virtual void SetAttr(const std::string& name, double value, const std::string& path);
    virtual void SetAttr(const std::string& name, float value, const std::string& path);
    virtual void SetAttr(const std::string& name, unsigned long value, const std::string& path);
    virtual void SetAttr(const std::string& name, long value, const std::string& path);
    virtual void SetAttr(const std::string& name, const std::string& value, const std::string& path);
    virtual void AppendSubset(const std::string& text, const std::string& path);
    virtual void AppendSubset(const CRzXMLData2& source, const std::string& path);
    virtual void GetSubset(CRzXMLData2& target, const std::string& path) const;
    virtual void GetSubset(std::string& text, const std::string& path) const;
    virtual void GetFormattedSubset(std::string& text, const std::string& path) const;
    virtual void GetData(double& value, const std::string& path) const;
    virtual void GetData(float& value, const std::string& path) const;
    virtual void GetData(unsigned long& value, const std::string& path) const;
    virtual void GetData(long& value, const std::string& path) const;
    virtual void GetData(std::string& value, const std::string& path) const;
    virtual void GetBinaryData(std::string& data, const std::string& path) const;
    virtual void GetBinaryData(unsigned char* buffer, unsigned long& count, const std::string& path) const;
    virtual void GetAttr(const std::string& name, double& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, float& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, unsigned long& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, long& value, const std::string& path) const;
    virtual void GetAttr(const std::string& name, std::string& value, const std::string& path) const;
    virtual long CursorTo(const std::string& path);
    virtual long CursorToRoot();
    virtual long CursorToFirstChild();
    virtual long CursorToLastChild();
    virtual long CursorToNextSibling();
    virtual long CursorToPreviousSibling();
    virtual long CursorToParent();
    virtual long IsCursorInPath(const std::string& path) const;
    virtual std::string GetPath() const;
    virtual std::string GetNodeAtCursor() const;
    virtual long HasChildren(const std::string& path) const;
    virtual long HasChildElement(const std::string& path) const;
    virtual long HasRoot() const;
    virtual long HasAttr(const std::string& name, const std::string& path);
    virtual long PathExists(const std::string& path) const;
    virtual void ReadFromFile(const std::string& fileName);
    virtual void WriteToFile(const std::string& fileName, long overwrite);
    virtual void GetNumChildren(unsigned long& count, const std::string& path);
    virtual long SetDocument(const CRzXMLDocument2& doc);
    // A full copy of the store's tree, every node kept. Unlike the wide
    // store's, nothing is parsed again: an empty store gives an empty
    // document, and a document type node is copied instead of raising.
    virtual CRzXMLDocument2 GetDocument();
    virtual CRzXMLData2& CreateNodes(std::string path);
    virtual void AddProcessingInstruction(const std::string& target, const std::string& data, const std::string& path);
    virtual void RemoveProcessingInstruction(const std::string& target, const std::string& path);
    virtual void GetProcessingInstruction(std::string& target, std::string& data, const std::string& path) const;
    virtual void AddComment(const std::string& comment, const std::string& path);
    virtual void RemoveComment(const std::string& path);
    virtual void GetComment(std::string& comment, const std::string& path);
    virtual void AddCDATA(const std::string& data, const std::string& path);
    virtual void GetCDATA(std::string& data, const std::string& path);
    virtual void RemoveCDATA(const std::string& path);
    virtual void AddChildNodeNS(const std::string& qualifiedName, const std::string& namespaceURI,
                                const std::string& path);
    // The wide implementation this store owns; never null.
    virtual CRzXMLDataImpl2w* GetCRzXMLData2Impl() const;
    virtual void AppendEncryptedSubset(const std::string& cipherText, const std::string& key, const std::string& path);
    virtual void GetEncryptedSubset(std::string& cipherText, const std::string& key, const std::string& path);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const std::string& key);
    virtual void ReadFromEncryptedFile(const std::string& fileName, const std::string& key);
    virtual CRzXMLNode2 GetCursor();
    virtual void SetCursor(const CRzXMLNode2& node);
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

    // Plain int and unsigned int values go to the long and unsigned long
    // forms (without these, SetData(9090, path) would be ambiguous).
    void AddData(int value, const std::string& path) { AddData(static_cast<long>(value), path); }
    void AddData(unsigned int value, const std::string& path) { AddData(static_cast<unsigned long>(value), path); }
    void SetData(int value, const std::string& path) { SetData(static_cast<long>(value), path); }
    void SetData(unsigned int value, const std::string& path) { SetData(static_cast<unsigned long>(value), path); }
    void SetAttr(const std::string& name, int value, const std::string& path) {
        SetAttr(name, static_cast<long>(value), path);
    }
    void SetAttr(const std::string& name, unsigned int value, const std::string& path) {
        SetAttr(name, static_cast<unsigned long>(value), path);
    }

private:
    std::unique_ptr<CRzXMLDataImpl2w> impl_;

    friend struct rzxml_private::NarrowAccess;
};

}  // namespace rzi

#endif
