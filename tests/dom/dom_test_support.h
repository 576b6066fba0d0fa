// Shared helpers of the DOM tests: wide literals, error checks, a fixture
// that loads a document, and a scratch folder for file tests.
#ifndef RZXML2_TESTS_DOM_DOM_TEST_SUPPORT_H
#define RZXML2_TESTS_DOM_DOM_TEST_SUPPORT_H

#include <xercesc/dom/DOMException.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dom/RzXMLDomImpl.h"
#include "dom/RzXPath.h"
#include "support/test_support.h"
#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLLeaf2.h"
#include "rzi/RzXMLNode2.h"

namespace domtest {

using rzi::CRzXMLDocument2w;
using rzi::CRzXMLElement2w;
using rzi::CRzXMLException2w;
using rzi::CRzXMLNode2w;
using rzi::wstring;

using rztest::Match;
using rztest::N;
using rztest::RaisesNotInitialized;
using rztest::RaisesXML;
using rztest::W;

// An empty node handle (navigation past the end gives one).
inline CRzXMLNode2w EmptyNode() { return rzxml_private::HandleAccess::MakeNode(nullptr); }

// The DOM nodes behind handles.
inline std::vector<xercesc::DOMNode*> DOMNodes(const std::vector<CRzXMLNode2w>& handles) {
    std::vector<xercesc::DOMNode*> out;
    for (const CRzXMLNode2w& h : handles) out.push_back(rzxml_private::HandleAccess::Node(h));
    return out;
}

// The selection over the processor's wrapper of the DOM, made afresh: it
// keeps nothing between calls, so it answers for the DOM as it is.
inline std::vector<xercesc::DOMNode*> SelectAfresh(const CRzXMLNode2w& context, const wstring& expression) {
    std::vector<xercesc::DOMNode*> out;
    rzxml_private::SelectWithXalanOverWrapper(rzxml_private::HandleAccess::Node(context), expression, out);
    return out;
}

// A fixture that holds one document, loaded from text.
class DomTest : public ::testing::Test {
protected:
    void Load(const char16_t* xml) { doc.LoadXML(W(xml)); }
    CRzXMLElement2w Root() { return doc.GetDocumentElement(); }
    std::string Text() const { return N(doc.GetSubset()); }
    // The first node that expression selects from the document.
    CRzXMLNode2w Select(const char16_t* expression) const { return doc.SelectSingleNode(W(expression)); }

    CRzXMLDocument2w doc;
};

using rztest::ReadBytes;
using rztest::ScratchDir;
using rztest::WriteBytes;

}  // namespace domtest

#endif
