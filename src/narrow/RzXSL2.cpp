// CRzXSL2: the narrow transformer. It owns a CRzXSLImpl2w and calls it
// directly: documents pass the wide document they hold (normalisation and
// results act on the caller's documents), nodes their wide handle, texts
// are converted, streams and handles pass unchanged. The implementation
// takes wide store facades, so stores go over as copies and results come
// back into the caller's store.
#include "rzi/RzXSL2.h"

#include "narrow/RzNarrowForward.h"
#include "xsl/RzXSLImpl2w.h"

namespace rzi {

using rzxml_private::NarrowAccess;
using namespace rzxml_private::narrow;

CRzXSL2::CRzXSL2() : impl_(Guarded([] { return std::make_unique<CRzXSLImpl2w>(); })) {}
CRzXSL2::CRzXSL2(const CRzXSL2& other) : impl_(Guarded([&] { return std::make_unique<CRzXSLImpl2w>(*other.impl_); })) {}

// The copy is made before anything is released, so self-assignment and a
// failed copy leave this transformer as it was.
CRzXSL2& CRzXSL2::operator=(const CRzXSL2& other) {
    auto copy = Guarded([&] { return std::make_unique<CRzXSLImpl2w>(*other.impl_); });
    impl_ = std::move(copy);
    return *this;
}

CRzXSL2::~CRzXSL2() {
    try {
        impl_.reset();
    } catch (...) {
        // A destructor raises nothing.
    }
}

void CRzXSL2::Transform(CRzXMLData2& source, CRzXMLData2& styleSheet, CRzXMLData2& result) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, AsWideStore(source), AsWideStore(styleSheet),
            AsWideStore(result));
}
void CRzXSL2::Transform(CRzXMLDocument2& source, CRzXMLDocument2& styleSheet, CRzXMLDocument2& result) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, styleSheet, result);
}
void CRzXSL2::Transform(std::istream& source, std::istream& styleSheet, std::ostream& result) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, styleSheet, result);
}
void CRzXSL2::Transform(std::istream& source, std::ostream& result) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, result);
}
void CRzXSL2::Transform(const std::string& sourceId, const std::string& styleSheetId, const std::string& resultFile) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, sourceId, styleSheetId, resultFile);
}
void CRzXSL2::Transform(const std::string& sourceId, const std::string& resultFile) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, sourceId, resultFile);
}
void CRzXSL2::Transform(const CRzXMLNode2& source, const CRzXMLDocument2& styleSheet, std::ostream& result) {
    Guarded([&] {
        const CRzXMLDocument2w copy(NarrowAccess::Wide(styleSheet));  // deep: the caller's sheet stays as it is
        impl_->Transform(*source.GetImpl(), copy, result);
    });
}
void CRzXSL2::Transform(const CRzXMLNode2& source, std::ostream& result) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, result);
}

void CRzXSL2::RegisterCompiledStyleSheet(const CRzXMLData2& styleSheet, unsigned long& handle) {
    Forward([&](auto&... a) { impl_->RegisterCompiledStyleSheet(a...); }, AsWideStore(styleSheet), handle);
}
void CRzXSL2::RegisterCompiledStyleSheet(const CRzXMLDocument2& styleSheet, unsigned long& handle) {
    Forward([&](auto&... a) { impl_->RegisterCompiledStyleSheet(a...); }, styleSheet, handle);
}
void CRzXSL2::RegisterCompiledStyleSheet(const std::istream& styleSheet, unsigned long& handle) {
    Forward([&](auto&... a) { impl_->RegisterCompiledStyleSheet(a...); }, styleSheet, handle);
}
void CRzXSL2::RegisterCompiledStyleSheet(const std::string& styleSheetId, unsigned long& handle) {
    Forward([&](auto&... a) { impl_->RegisterCompiledStyleSheet(a...); }, styleSheetId, handle);
}
void CRzXSL2::UnregisterCompiledStyleSheet(unsigned long handle) {
    Forward([&](auto&... a) { impl_->UnregisterCompiledStyleSheet(a...); }, handle);
}
void CRzXSL2::Transform(const std::string& sourceId, const std::string& resultFile, unsigned long handle) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, sourceId, resultFile, handle);
}
void CRzXSL2::Transform(const CRzXMLData2& source, CRzXMLData2& result, unsigned long handle) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, AsWideStore(source), AsWideStore(result), handle);
}
void CRzXSL2::Transform(CRzXMLDocument2& source, CRzXMLDocument2& result, unsigned long handle) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, result, handle);
}
void CRzXSL2::Transform(const std::istream& source, std::ostream& result, unsigned long handle) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, result, handle);
}
void CRzXSL2::Transform(const CRzXMLNode2& source, std::ostream& result, unsigned long handle) {
    Forward([&](auto&... a) { impl_->Transform(a...); }, source, result, handle);
}

void CRzXSL2::SetStyleSheetParam(const std::string& name, const std::string& value) {
    Forward([&](auto&... a) { impl_->SetStyleSheetParam(a...); }, name, value);
}

// The settings take no text and raise nothing: straight through.
void CRzXSL2::SetAllowNetwork(long on) { impl_->SetAllowNetwork(on); }
long CRzXSL2::GetAllowNetwork() const { return impl_->GetAllowNetwork(); }
void CRzXSL2::SetUntrustedStyleSheet(long on) { impl_->SetUntrustedStyleSheet(on); }
long CRzXSL2::GetUntrustedStyleSheet() const { return impl_->GetUntrustedStyleSheet(); }
void CRzXSL2::SetTimeLimit(unsigned long milliseconds) { impl_->SetTimeLimit(milliseconds); }
unsigned long CRzXSL2::GetTimeLimit() const { return impl_->GetTimeLimit(); }

}  // namespace rzi
