/*
 * Turns whatever exception is in flight into CRzXMLException2w, so that callers meet one exception
 * type. RunGuarded calls the converter from its catch-all, and the policy passed along decides the
 * code and texts. The Raise functions build the same exception directly for failures the library
 * detects itself, and each path that creates a new one ends in Throw.
 */
#include "frame/RzErrorGuard.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/TranscodingException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "frame/RzXMLCh.h"
#include "rzi/RzCrypto.h"

namespace rzxml_private {

namespace {

using rzi::CRzXMLException2w;
using rzi::wstring;

[[noreturn]] void Throw(const wstring& context, unsigned long code, const wstring& message) {
    throw CRzXMLException2w(context.c_str(), code, message.c_str());
}

[[noreturn]] void ThrowOther(const char* context, const ErrorPolicy& policy) {
    Throw(Ascii(policy.otherContext ? policy.otherContext : context), policy.otherCode, Ascii(policy.otherMessage));
}

// Under kNodePolicy this is false for every engine error, which therefore ends as code 1000,
// "Unknown Exception".
bool Converts(const xercesc::XMLException& e, const ErrorPolicy& policy) {
    if (!policy.convertXMLException) return false;
    return !policy.transcodingErrorsOnly || dynamic_cast<const xercesc::TranscodingException*>(&e) != nullptr;
}

}  // namespace

// Rethrowing lets the handlers below sort the exception by type; with no exception being handled,
// the bare throw would end the process through std::terminate.
void ConvertCurrentException(const char* context, const ErrorPolicy& policy) {
    try {
        throw;
    } catch (const CRzXMLException2w&) {
        throw;
    } catch (const xercesc::DOMException& e) {
        const XMLCh* text = e.getMessage();
        const wstring detail = (text && *text) ? FromXMLCh(text) : Ascii(policy.domUndefinedText);
        Throw(Ascii(context), static_cast<unsigned long>(e.code), Ascii("DOM Error: ") + detail);
    } catch (const xercesc::XMLException& e) {
        if (!Converts(e, policy)) ThrowOther(context, policy);
        // kEngineCode is a marker, not a code to report: it selects the exception's own code,
        // while kParsePolicy gives 1009 throughout.
        const unsigned long code =
            policy.xmlCode == ErrorPolicy::kEngineCode ? static_cast<unsigned long>(e.getCode()) : policy.xmlCode;
        Throw(Ascii(context), code, Ascii(policy.xmlMessagePrefix) + FromXMLCh(e.getMessage()));
    } catch (const rzi::CRzCryptoExceptionw& e) {
        RaiseCipherFailure(e);
    } catch (...) {
        ThrowOther(context, policy);
    }
}

void Raise(const char* context, unsigned long code, const char* message) {
    Throw(Ascii(context), code, Ascii(message));
}

void RaiseCipherFailure(const rzi::CRzCryptoExceptionw& e, const char* contextOverride) {
    Throw(contextOverride ? Ascii(contextOverride) : e.GetErrorContext(), e.GetErrorCode(), e.GetErrorMessage());
}

void RaiseNotInitialized(const char* context) { Raise(context, kErrorNotInitialized, "Node was not initialized"); }

}  // namespace rzxml_private
