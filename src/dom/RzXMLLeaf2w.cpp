// The leaf handles: processing instructions, CDATA sections and comments.
// They differ only in their implementation class, which keeps a converted
// node only when it is of its kind.
#include "dom/RzXMLDomImpl.h"

namespace rzi {

// Converting a node handle asks the source for its type, which raises code 8
// for an unbound source; a node of another kind gives an unbound handle.
#define RZ_DEFINE_LEAF_HANDLE(Handle, Impl)                                                                   \
    Handle::Handle() : CRzXMLNode2w(new Impl(), AdoptImpl{}) {}                                               \
    Handle::Handle(const Handle& other) : CRzXMLNode2w(new Impl(other.GetImpl()->GetDOMNode()), AdoptImpl{}) {} \
    Handle::Handle(const CRzXMLNode2w& node) : CRzXMLNode2w(new Impl(*node.GetImpl()), AdoptImpl{}) {}       \
    Handle::Handle(const Impl& impl) : CRzXMLNode2w(new Impl(impl.GetDOMNode()), AdoptImpl{}) {}             \
    Handle& Handle::operator=(const Handle& other) {                                                          \
        if (this != &other) ReplaceImpl(new Impl(other.GetImpl()->GetDOMNode()));                             \
        return *this;                                                                                         \
    }                                                                                                         \
    Handle::Handle(Handle&& other) noexcept : Handle() { SwapImpl(other); }                                   \
    Handle& Handle::operator=(Handle&& other) noexcept { return MoveAssign(*this, other, Handle()); }         \
    Handle::~Handle() = default;

RZ_DEFINE_LEAF_HANDLE(CRzXMLPI2w, CRzXMLPIImpl2w)
RZ_DEFINE_LEAF_HANDLE(CRzXMLCDATA2w, CRzXMLCDATAImpl2w)
RZ_DEFINE_LEAF_HANDLE(CRzXMLComment2w, CRzXMLCommentImpl2w)

#undef RZ_DEFINE_LEAF_HANDLE

}  // namespace rzi
