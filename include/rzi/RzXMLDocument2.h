// CRzXMLDocument2w: an XML document that owns its DOM tree. Copies are deep.
#ifndef RZI_RZXMLDOCUMENT2_H
#define RZI_RZXMLDOCUMENT2_H

#include <string>

#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLDocumentImpl2w;
class CRzXMLElement2w;
class CRzXMLComment2w;
class CRzXMLCDATA2w;
class CRzXMLPI2w;

// An XML document that owns its DOM tree: unlike the other handles, a
// document object always holds a tree of its own (never empty), and copying
// it copies the tree. It creates nodes for that tree, loads it from a file,
// URL, text or encrypted data, validates it and writes it out. Handles taken
// from it are valid until the tree is replaced (a successful load) or the
// document is destroyed. One thread at a time.
class RZXML2_API CRzXMLDocument2w : public CRzXMLNode2w {
public:
    // A document with no children, namespaces on parse (1), validation on
    // parse off (0), no schema locations, network access off.
    CRzXMLDocument2w();                                // a new empty document
    CRzXMLDocument2w(const CRzXMLDocument2w& other);   // deep copy, with the settings
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLDocument2w(CRzXMLDocument2w&& other) noexcept;
    CRzXMLDocument2w& operator=(CRzXMLDocument2w&& other) noexcept;
    // A deep copy of node when it is a document; otherwise a new document
    // whose document element is a deep copy of node.
    CRzXMLDocument2w(const CRzXMLNode2w& node);
    // Replaces this document's tree and settings by copies of other's; the
    // handles taken from the old tree must no longer be used.
    CRzXMLDocument2w& operator=(const CRzXMLDocument2w& other);
    // Releases the tree; handles into it must no longer be used.
    ~CRzXMLDocument2w() override;

    // A new element of this document, not yet attached (AppendChild or
    // SetDocumentElement attaches it). A name that is not an XML name raises
    // the DOM invalid-character error (code 5).
    virtual CRzXMLElement2w CreateElement(const wstring& name);
    // A new, unattached comment node holding text.
    virtual CRzXMLComment2w CreateComment(const wstring& text);
    // A new, unattached CDATA section holding text.
    virtual CRzXMLCDATA2w CreateCDATA(const wstring& text);
    // A new, unattached processing instruction `<?target data?>`; a target
    // that is not an XML name raises DOM code 5.
    virtual CRzXMLPI2w CreatePI(const wstring& target, const wstring& data);
    // Replaces the tree by the document read from location: a local file path
    // (relative to the working directory) or a URL. DTDs and entities the
    // document names resolve as local files only unless
    // SetAllowNetworkOnParse(1). Parse and validation errors raise 1009 with
    // context "CRzXMLDocumentImpl2w::Load(const STD(wstring) inLocation) "
    // and the text "Parse error: [...] at line: n, Column: m"; a missing file
    // raises 1009 "Parse Error: " and the parser's message. Also refused with
    // 1009: nesting deeper than 10,000 levels, entity expansion past its
    // bounds, the other parse limits. On any error the previous tree stays.
    virtual void Load(const wstring& location);
    // Replaces the tree by the document parsed from text. No external DTD,
    // schema hints ignored (SetExternalSchemaLocation loads yours); nesting
    // capped, expansion bounded. Malformed or empty text raises 1009 with
    // context "CRzXMLDocumentImpl2w::LoadXML()" and the formatted parse
    // error; the previous tree stays.
    virtual void LoadXML(const wstring& text);
    // Schemas for namespaces, as pairs "namespace location ..." separated by
    // blanks, used when validating (on parse or by Validate). Kept by copies.
    virtual void SetExternalSchemaLocation(const wstring& location);
    // The schema for elements in no namespace, used when validating.
    virtual void SetExternalNoNamespaceSchemaLocation(const wstring& location);
    // Checks the current tree, unchanged, against the schemas set above.
    // Schema hints ignored (SetExternalSchemaLocation loads yours), no
    // external DTD; nesting capped, expansion bounded. The first
    // violation raises 1009 with context "CRzXMLDocumentImpl2w::Validate() "
    // and the formatted parse error; a document with a document type node
    // raises the writer's 1010 "Invalid DOM Node Type".
    virtual void Validate() const;
    // Writes "<?xml version='1.0' encoding='utf-8'?>" and the compact text in
    // UTF-8 (no line end added) to fileName, a UTF-8 path, replacing the file
    // in one step. overwrite 0 and an existing file: 1015 "File already
    // exists", file untouched; cannot write: 1016 "Failed to open file";
    // context "CRzXMLDataImpl::WriteToFile".
    virtual void WriteToFile(const std::string& fileName, long overwrite) const;
    // Merges adjacent text nodes, then removes every text node made only of
    // white space below the document element (`<a> <b>x</b> </a>` becomes
    // `<a><b>x</b></a>`). White space inside mixed text stays.
    virtual void Normalize();
    // Non-zero: Load and LoadXML validate against the document's DTD or
    // schemas and fail with 1009 on the first violation. Default 0.
    virtual void SetDoValidationOnParse(long on);
    // The value last given to SetDoValidationOnParse (0 for a new document).
    virtual long GetDoValidationOnParse() const;
    // Non-zero: loading processes namespaces (prefixes, namespace URIs).
    // Default 1.
    virtual void SetDoNamespaceOnParse(long on);
    // The value last given to SetDoNamespaceOnParse (1 for a new document).
    virtual long GetDoNamespaceOnParse() const;
    // The root element; an empty handle when the document has none.
    virtual CRzXMLElement2w GetDocumentElement();
    // Makes element the root, replacing the current one (a deep copy when it
    // belongs to another document). An empty handle removes the root.
    virtual void SetDocumentElement(const CRzXMLElement2w& element);
    // A new, unattached element with a namespace. Note the argument order:
    // qualified name (`p:local`) first, namespace URI second. A prefix
    // without a URI, or the `xml` prefix with another URI, raises DOM code 14.
    virtual CRzXMLElement2w CreateElementNS(const wstring& qualifiedName, const wstring& namespaceURI);
    // Writes the declaration and the compact text, encrypted with key (see
    // CRzAESW), to fileName (UTF-8 path). Cipher failures and an existing file
    // with overwrite 0 raise with context
    // "CRzXMLDocument2w::WriteToEncryptedFile()" and the cipher's code and
    // message.
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key);
    // Decrypts cipherText (as GetEncryptedSubset or the cipher make it) with
    // key and loads the result as LoadXML does. Empty cipherText loads empty
    // text and so raises the 1009 parse error; a wrong key or damaged text
    // raises the cipher's "Decryption failed: wrong key or damaged cipher
    // text" (context "CRzAESW::DecryptString()"). The previous tree stays.
    virtual void LoadXMLEncrypted(const std::string& cipherText, const wstring& key);
    // Decrypts the file (as WriteToEncryptedFile writes it) with key and loads
    // the text as LoadXML does; the cipher's error when the file cannot be
    // read or decrypted.
    virtual void LoadEncrypted(const wstring& fileName, const wstring& key);
    // The compact text encrypted with key; the empty string, without calling
    // the cipher, for a document with no children.
    virtual std::string GetEncryptedSubset(const wstring& key);
    // Decrypts cipherText with key and appends the parsed text's document
    // element as AppendSubset does. Empty cipherText appends nothing but
    // raises the 1009 parse error of empty text; a document that already has
    // a root raises DOM code 3.
    virtual void AppendEncryptedSubset(const std::string& cipherText, const wstring& key);
    // The compact text (GetSubset) in UTF-8.
    virtual std::string GetUTF8Subset();
    // AppendSubset of UTF-8 text: a document that already has a root raises
    // the DOM hierarchy error (code 3).
    virtual void AppendUTF8Subset(const std::string& utf8Text);
    // WriteToFile in binary mode; on this platform both write the same bytes.
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

    // Off by default: DTDs and external entities that a loaded document names
    // are read only from local files, and a network location (http, ftp ...)
    // named inside the document fails the load with a parse error. On lets
    // Load fetch them. Copies of the document keep the setting.
    void SetAllowNetworkOnParse(long on);
    // The value last given to SetAllowNetworkOnParse (0 for a new document).
    long GetAllowNetworkOnParse() const;

protected:
    explicit CRzXMLDocument2w(const CRzXMLDocumentImpl2w& impl);  // deep copy of impl's tree

private:
    CRzXMLDocument2w(CRzXMLDocumentImpl2w* ownedImpl, AdoptImpl);  // takes ownership, no copy
    CRzXMLDocumentImpl2w& DocImpl() const;

    friend struct rzxml_private::HandleAccess;
};

}  // namespace rzi

namespace rzi {

class CRzXMLElement2;
class CRzXMLComment2;
class CRzXMLCDATA2;
class CRzXMLPI2;

// CRzXMLDocument2: the narrow (UTF-8) twin of CRzXMLDocument2w. It holds a
// wide document and forwards every operation to it with texts, keys and the
// file name of LoadEncrypted converted from UTF-8; copies are deep. It has
// no UTF-8 subset operations (GetSubset already returns UTF-8).
class RZXML2_API CRzXMLDocument2 : public CRzXMLNode2 {
public:
    CRzXMLDocument2();
    CRzXMLDocument2(const CRzXMLDocument2& other);
    // A deep copy of node when it is a document; otherwise a new document
    // whose document element is a deep copy of node.
    CRzXMLDocument2(const CRzXMLNode2& node);
    CRzXMLDocument2& operator=(const CRzXMLDocument2& other);
    ~CRzXMLDocument2() override;

    virtual CRzXMLElement2 CreateElement(const std::string& name);
    virtual CRzXMLComment2 CreateComment(const std::string& text);
    virtual CRzXMLCDATA2 CreateCDATA(const std::string& text);
    virtual CRzXMLPI2 CreatePI(const std::string& target, const std::string& data);
    virtual void Load(const std::string& location);
    virtual void LoadXML(const std::string& text);
    virtual void SetExternalSchemaLocation(const std::string& location);
    virtual void SetExternalNoNamespaceSchemaLocation(const std::string& location);
    virtual void Validate() const;
    virtual void WriteToFile(const std::string& fileName, long overwrite) const;
    virtual void Normalize();
    virtual void SetDoValidationOnParse(long on);
    virtual long GetDoValidationOnParse() const;
    virtual void SetDoNamespaceOnParse(long on);
    virtual long GetDoNamespaceOnParse() const;
    virtual CRzXMLElement2 GetDocumentElement();
    virtual void SetDocumentElement(const CRzXMLElement2& element);
    virtual CRzXMLElement2 CreateElementNS(const std::string& qualifiedName, const std::string& namespaceURI);
    virtual void WriteToEncryptedFile(const std::string& fileName, long overwrite, const std::string& key);
    virtual void LoadXMLEncrypted(const std::string& cipherText, const std::string& key);
    virtual void LoadEncrypted(const std::string& fileName, const std::string& key);
    virtual std::string GetEncryptedSubset(const std::string& key);
    virtual void AppendEncryptedSubset(const std::string& cipherText, const std::string& key);
    virtual void WriteToFileBinary(const std::string& fileName, long overwrite) const;

    // The wide document's network setting (off by default).
    void SetAllowNetworkOnParse(long on);
    long GetAllowNetworkOnParse() const;

protected:
    explicit CRzXMLDocument2(const CRzXMLDocument2w& wide);  // deep copy of wide

private:
    CRzXMLDocument2(CRzXMLNode2w* ownedWide, AdoptWide);
    CRzXMLDocument2w& Wide() const;

    friend struct rzxml_private::NarrowAccess;
};

}  // namespace rzi

#endif
