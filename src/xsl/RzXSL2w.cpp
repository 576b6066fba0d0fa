/*
 * Forwards each public call to the one CRzXSLImpl2w that a transformer owns, so the work and the
 * settings live there and callers see none of its types. Transformations come in three kinds: with
 * a stylesheet argument, without one, and with the handle of a stylesheet registered before. A
 * handle comes from RegisterCompiledStyleSheet on the same transformer and is given up with
 * UnregisterCompiledStyleSheet. Copying a transformer copies its implementation object.
 */
#include "rzi/RzXSL2.h"

#include "xsl/RzXSLImpl2w.h"

namespace rzi {

CRzXSL2w::CRzXSL2w() : impl_(std::make_unique<CRzXSLImpl2w>()) {}
// The copy gets its own implementation object; what it takes over from the other is settled by the
// copy constructor of CRzXSLImpl2w.
CRzXSL2w::CRzXSL2w(const CRzXSL2w& other) : impl_(std::make_unique<CRzXSLImpl2w>(*other.impl_)) {}

CRzXSL2w& CRzXSL2w::operator=(const CRzXSL2w& other) {
    // The copy is made before anything is released, so self-assignment and
    // a failed copy leave this transformer as it was.
    auto copy = std::make_unique<CRzXSLImpl2w>(*other.impl_);
    // The previous implementation is destroyed here, once its replacement exists.
    impl_ = std::move(copy);
    return *this;
}

// Defined where CRzXSLImpl2w is complete, which unique_ptr needs to delete it.
CRzXSL2w::~CRzXSL2w() = default;

void CRzXSL2w::Transform(CRzXMLData2w& source, CRzXMLData2w& styleSheet, CRzXMLData2w& result) {
    impl_->Transform(source, styleSheet, result);
}
void CRzXSL2w::Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& styleSheet, CRzXMLDocument2w& result) {
    impl_->Transform(source, styleSheet, result);
}
void CRzXSL2w::Transform(std::istream& source, std::istream& styleSheet, std::ostream& result) {
    impl_->Transform(source, styleSheet, result);
}
void CRzXSL2w::Transform(std::istream& source, std::ostream& result) { impl_->Transform(source, result); }
void CRzXSL2w::Transform(const wstring& sourceId, const wstring& styleSheetId, const wstring& resultFile) {
    impl_->Transform(sourceId, styleSheetId, resultFile);
}
// With two names the second one is the result file, not a stylesheet; the stylesheet's name goes
// in the middle of the three-name overload.
void CRzXSL2w::Transform(const wstring& sourceId, const wstring& resultFile) { impl_->Transform(sourceId, resultFile); }
void CRzXSL2w::Transform(const CRzXMLNode2w& source, const CRzXMLDocument2w& styleSheet, std::ostream& result) {
    impl_->Transform(source, styleSheet, result);
}
void CRzXSL2w::Transform(const CRzXMLNode2w& source, std::ostream& result) { impl_->Transform(source, result); }

// The handle is an output: the caller's variable is passed by reference for the implementation to
// fill, and its value is what the Transform overloads with a trailing handle take.
void CRzXSL2w::RegisterCompiledStyleSheet(const CRzXMLData2w& styleSheet, unsigned long& handle) {
    impl_->RegisterCompiledStyleSheet(styleSheet, handle);
}
void CRzXSL2w::RegisterCompiledStyleSheet(const CRzXMLDocument2w& styleSheet, unsigned long& handle) {
    impl_->RegisterCompiledStyleSheet(styleSheet, handle);
}
void CRzXSL2w::RegisterCompiledStyleSheet(const std::istream& styleSheet, unsigned long& handle) {
    impl_->RegisterCompiledStyleSheet(styleSheet, handle);
}
void CRzXSL2w::RegisterCompiledStyleSheet(const wstring& styleSheetId, unsigned long& handle) {
    impl_->RegisterCompiledStyleSheet(styleSheetId, handle);
}
void CRzXSL2w::UnregisterCompiledStyleSheet(unsigned long handle) { impl_->UnregisterCompiledStyleSheet(handle); }
// The type of the third argument separates this from the three-name overload: a number selects a
// registered stylesheet, a text names the result file.
void CRzXSL2w::Transform(const wstring& sourceId, const wstring& resultFile, unsigned long handle) {
    impl_->Transform(sourceId, resultFile, handle);
}
void CRzXSL2w::Transform(const CRzXMLData2w& source, CRzXMLData2w& result, unsigned long handle) {
    impl_->Transform(source, result, handle);
}
void CRzXSL2w::Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& result, unsigned long handle) {
    impl_->Transform(source, result, handle);
}
void CRzXSL2w::Transform(const std::istream& source, std::ostream& result, unsigned long handle) {
    impl_->Transform(source, result, handle);
}
void CRzXSL2w::Transform(const CRzXMLNode2w& source, std::ostream& result, unsigned long handle) {
    impl_->Transform(source, result, handle);
}

void CRzXSL2w::SetStyleSheetParam(const wstring& name, const wstring& value) { impl_->SetStyleSheetParam(name, value); }

// The switches are long values rather than bool; 1 turns them on, as the texts of the resource
// gate's refusals spell out.
void CRzXSL2w::SetAllowNetwork(long on) { impl_->SetAllowNetwork(on); }
long CRzXSL2w::GetAllowNetwork() const { return impl_->GetAllowNetwork(); }
void CRzXSL2w::SetUntrustedStyleSheet(long on) { impl_->SetUntrustedStyleSheet(on); }
long CRzXSL2w::GetUntrustedStyleSheet() const { return impl_->GetUntrustedStyleSheet(); }
void CRzXSL2w::SetTimeLimit(unsigned long milliseconds) { impl_->SetTimeLimit(milliseconds); }
unsigned long CRzXSL2w::GetTimeLimit() const { return impl_->GetTimeLimit(); }

}  // namespace rzi
