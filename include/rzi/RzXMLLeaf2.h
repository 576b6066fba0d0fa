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

class RZXML2_API CRzXMLPI2w : public CRzXMLNode2w {
public:
    CRzXMLPI2w(const CRzXMLPI2w& other);
    CRzXMLPI2w(const CRzXMLNode2w& node);
    CRzXMLPI2w& operator=(const CRzXMLPI2w& other);
    ~CRzXMLPI2w() override;

protected:
    CRzXMLPI2w();
    explicit CRzXMLPI2w(const CRzXMLPIImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

class RZXML2_API CRzXMLCDATA2w : public CRzXMLNode2w {
public:
    CRzXMLCDATA2w();
    CRzXMLCDATA2w(const CRzXMLCDATA2w& other);
    CRzXMLCDATA2w(const CRzXMLNode2w& node);
    CRzXMLCDATA2w& operator=(const CRzXMLCDATA2w& other);
    ~CRzXMLCDATA2w() override;

protected:
    explicit CRzXMLCDATA2w(const CRzXMLCDATAImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

class RZXML2_API CRzXMLComment2w : public CRzXMLNode2w {
public:
    CRzXMLComment2w(const CRzXMLComment2w& other);
    CRzXMLComment2w(const CRzXMLNode2w& node);
    CRzXMLComment2w& operator=(const CRzXMLComment2w& other);
    ~CRzXMLComment2w() override;

protected:
    CRzXMLComment2w();
    explicit CRzXMLComment2w(const CRzXMLCommentImpl2w& impl);

    friend struct rzxml_private::HandleAccess;
};

}  // namespace rzi

#endif
