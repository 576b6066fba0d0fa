// Replacements of processor functions that would reach outside the
// transformation.
#ifndef RZXML2_XSL_RZXSLFUNCTIONS_H
#define RZXML2_XSL_RZXSLFUNCTIONS_H

namespace rzxml_private {

// system-property() answers the properties XSLT defines (xsl:version,
// xsl:vendor, xsl:vendor-url) and the empty string for every other name:
// the processor's own returns the process's environment variable of a name
// without prefix. Called once, after the processor's start-up has installed
// its functions.
void InstallXSLTPropertiesOnly();

}  // namespace rzxml_private

#endif
