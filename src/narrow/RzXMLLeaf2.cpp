// The narrow leaf handles: processing instructions, CDATA sections, comments.
#include "narrow/RzNarrowForward.h"

namespace rzi {

RZXML2_NARROW_TYPED_HANDLE(CRzXMLPI2, CRzXMLPI2w, CRzXMLPIImpl2w)
RZXML2_NARROW_TYPED_HANDLE(CRzXMLCDATA2, CRzXMLCDATA2w, CRzXMLCDATAImpl2w)
RZXML2_NARROW_TYPED_HANDLE(CRzXMLComment2, CRzXMLComment2w, CRzXMLCommentImpl2w)

}  // namespace rzi
