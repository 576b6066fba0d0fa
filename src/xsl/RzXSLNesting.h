// Expressions of stylesheets nested too deeply for the processor's parser
// (dom/RzXPathNesting.h), found before the processor compiles them.
//
// The processor compiles the expressions of a stylesheet (select, match,
// test, use, count, from, value, attribute value templates of literal
// result elements and of xsl:element and xsl:attribute...) as it reads the
// stylesheet. Rather than knowing which attribute of which element is an
// expression, a pattern or a template, the scan measures every attribute
// value of every element both as an expression and as an attribute value
// template: conservative (a literal result attribute whose plain text holds
// 257 nested brackets is refused too) but simple.
//
// The scans return the message of the first attribute nested too deeply
// ("The XPath expression is nested deeper than 256 levels (attribute select
// of element xsl:value-of)"), or the empty text when there is none; the
// caller raises it with its route's error.
#ifndef RZXML2_XSL_RZXSLNESTING_H
#define RZXML2_XSL_RZXSLNESTING_H

#include <xalanc/XalanDOM/XalanDocument.hpp>
#include <xalanc/XalanDOM/XalanNode.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "rzi/RzXMLExport.h"

namespace rzxml_private {

// The stylesheet tree under root (root included): a parser DOM, or the
// processor's own tree (a source whose stylesheet processing instruction
// names an element of its own).
rzi::wstring DeepExpressionInStyleSheet(const xercesc::DOMNode* root);
rzi::wstring DeepExpressionInStyleSheet(const xalanc::XalanNode& root);

// The stylesheet a source names by a reference to one of its own elements
// ("#..." in its stylesheet processing instruction): the processor looks
// the element up by expressions made from the reference (id(...), an id or
// name attribute, the reference itself as an expression) and compiles what
// it finds, so the reference and every element of the source are scanned.
// Empty for any other reference.
rzi::wstring DeepExpressionInFragmentStyleSheet(const xalanc::XalanDocument& source, const rzi::wstring& reference);

// The processor's extension functions that compile a text at run time
// (xalan:evaluate and EXSLT's dyn:evaluate, which it installs for every
// expression of the process, selections included) are replaced by ones that
// refuse a text nested too deeply with the processor's XPath error. Called
// once, after the processor's start-up has installed them.
void BoundEvaluatedExpressions();

}  // namespace rzxml_private

#endif
