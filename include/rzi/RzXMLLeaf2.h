// Typed handles of the leaf markup nodes: processing instructions, CDATA
// sections and comments. Converting a node handle of another kind gives a
// handle bound to no node.
#ifndef RZI_RZXMLLEAF2_H
#define RZI_RZXMLLEAF2_H

#include "rzi/RzXMLNode2.h"

namespace rzi {

class CRzXMLPIImpl2w;
class CRzXMLCDATAImpl2w;
class CRzXMLCommentImpl2w;

// A processing instruction `<?target data?>`: GetName is the target,
// GetValue and SetValue the data. Made by CRzXMLDocument2w::CreatePI.
class RZXML2_API CRzXMLPI2w : public CRzXMLNode2w {
public:
    // Another handle to other's node.
    CRzXMLPI2w(const CRzXMLPI2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLPI2w(CRzXMLPI2w&& other) noexcept;
    CRzXMLPI2w& operator=(CRzXMLPI2w&& other) noexcept;
    // Over node's DOM node when it is a processing instruction, else bound to no node (no
    // error). An empty node raises 8 with context
    // "CRzXMLNodeImpl2w::GetNodeType()".
    CRzXMLPI2w(const CRzXMLNode2w& node);
    // Points this handle at other's node.
    CRzXMLPI2w& operator=(const CRzXMLPI2w& other);
    ~CRzXMLPI2w() override;

protected:
    CRzXMLPI2w();
    explicit CRzXMLPI2w(const CRzXMLPIImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

// A CDATA section: GetName is "#cdata-section", GetValue and SetValue its
// text. Made by CRzXMLDocument2w::CreateCDATA. An element's GetValue passes
// CDATA sections over.
class RZXML2_API CRzXMLCDATA2w : public CRzXMLNode2w {
public:
    // An empty handle (operations raise 8 until one is assigned).
    CRzXMLCDATA2w();
    // Another handle to other's node.
    CRzXMLCDATA2w(const CRzXMLCDATA2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLCDATA2w(CRzXMLCDATA2w&& other) noexcept;
    CRzXMLCDATA2w& operator=(CRzXMLCDATA2w&& other) noexcept;
    // Over node's DOM node when it is a CDATA section, else bound to no node (no
    // error). An empty node raises 8 with context
    // "CRzXMLNodeImpl2w::GetNodeType()".
    CRzXMLCDATA2w(const CRzXMLNode2w& node);
    // Points this handle at other's node.
    CRzXMLCDATA2w& operator=(const CRzXMLCDATA2w& other);
    ~CRzXMLCDATA2w() override;

protected:
    explicit CRzXMLCDATA2w(const CRzXMLCDATAImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

// A comment: GetName is "#comment", GetValue and SetValue its text. Made by
// CRzXMLDocument2w::CreateComment.
class RZXML2_API CRzXMLComment2w : public CRzXMLNode2w {
public:
    // Another handle to other's node.
    CRzXMLComment2w(const CRzXMLComment2w& other);
    // Moves hand over the node (or tree) without copying it; the other object
    // is left as a default-constructed one.
    CRzXMLComment2w(CRzXMLComment2w&& other) noexcept;
    CRzXMLComment2w& operator=(CRzXMLComment2w&& other) noexcept;
    // Over node's DOM node when it is a comment, else bound to no node (no
    // error). An empty node raises 8 with context
    // "CRzXMLNodeImpl2w::GetNodeType()".
    CRzXMLComment2w(const CRzXMLNode2w& node);
    // Points this handle at other's node.
    CRzXMLComment2w& operator=(const CRzXMLComment2w& other);
    ~CRzXMLComment2w() override;

protected:
    CRzXMLComment2w();
    explicit CRzXMLComment2w(const CRzXMLCommentImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

}  // namespace rzi

namespace rzi {

// The narrow (UTF-8) twins of the leaf handles; each holds a wide handle of
// its own wide class and forwards to it with UTF-8 text.
class RZXML2_API CRzXMLPI2 : public CRzXMLNode2 {
public:
    CRzXMLPI2(const CRzXMLPI2& other);
    CRzXMLPI2(const CRzXMLNode2& node);
    explicit CRzXMLPI2(const CRzXMLPI2w& wide);
    CRzXMLPI2& operator=(const CRzXMLPI2& other);
    ~CRzXMLPI2() override;

protected:
    CRzXMLPI2();

private:
    CRzXMLPI2(CRzXMLNode2w* ownedWide, AdoptWide);

    friend struct rzxml_private::NarrowAccess;
};

class RZXML2_API CRzXMLCDATA2 : public CRzXMLNode2 {
public:
    CRzXMLCDATA2();
    CRzXMLCDATA2(const CRzXMLCDATA2& other);
    CRzXMLCDATA2(const CRzXMLNode2& node);
    explicit CRzXMLCDATA2(const CRzXMLCDATA2w& wide);
    CRzXMLCDATA2& operator=(const CRzXMLCDATA2& other);
    ~CRzXMLCDATA2() override;

private:
    CRzXMLCDATA2(CRzXMLNode2w* ownedWide, AdoptWide);

    friend struct rzxml_private::NarrowAccess;
};

class RZXML2_API CRzXMLComment2 : public CRzXMLNode2 {
public:
    CRzXMLComment2(const CRzXMLComment2& other);
    CRzXMLComment2(const CRzXMLNode2& node);
    explicit CRzXMLComment2(const CRzXMLComment2w& wide);
    CRzXMLComment2& operator=(const CRzXMLComment2& other);
    ~CRzXMLComment2() override;

protected:
    CRzXMLComment2();

private:
    CRzXMLComment2(CRzXMLNode2w* ownedWide, AdoptWide);

    friend struct rzxml_private::NarrowAccess;
};

}  // namespace rzi

#endif
