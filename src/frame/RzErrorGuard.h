// The error conversion rules shared by every implementation operation.
//
// RunGuarded(context, policy, f) runs f; what leaves it is converted:
//   CRzXMLException2w     -> passes unchanged
//   DOMException          -> (context, DOM code, "DOM Error: " + message, or
//                             + policy.domUndefinedText when there is none)
//   XMLException          -> when policy.convertXMLException: (context,
//                             policy.xmlCode or the engine's code when it is
//                             kEngineCode, policy.xmlMessagePrefix + message);
//                             otherwise like any other exception; with
//                             policy.transcodingErrorsOnly only a
//                             TranscodingException is converted, other
//                             engine errors count as any other exception
//   CRzCryptoExceptionw   -> (its own context, its code, its message)
//   anything else         -> (policy.otherContext or context,
//                             policy.otherCode, policy.otherMessage)
#ifndef RZXML2_FRAME_RZERRORGUARD_H
#define RZXML2_FRAME_RZERRORGUARD_H

#include <utility>

#include "frame/RzErrorCodes.h"
#include "rzi/RzXMLException2.h"

namespace rzi {
class CRzCryptoExceptionw;
}

namespace rzxml_private {

// How one operation converts what leaves its guarded region. Built from a
// named start and chained settings, for example
//   ErrorPolicy::OtherAs(kErrorParse, "Unknown Error").ConvertingXMLExceptions(kErrorParse)
struct ErrorPolicy {
    static constexpr unsigned long kEngineCode = ~0ul;

    // Any exception the other rules do not take becomes (context, code, message).
    static constexpr ErrorPolicy OtherAs(unsigned long code, const char* message) {
        ErrorPolicy policy;
        policy.otherCode = code;
        policy.otherMessage = message;
        return policy;
    }
    // The text after "DOM Error: " for a DOM exception without a message.
    constexpr ErrorPolicy WithDomUndefinedText(const char* text) const {
        ErrorPolicy policy = *this;
        policy.domUndefinedText = text;
        return policy;
    }
    // Engine XMLExceptions become (context, code or the engine's own code
    // for kEngineCode, prefix + engine message).
    constexpr ErrorPolicy ConvertingXMLExceptions(unsigned long code, const char* prefix = "") const {
        ErrorPolicy policy = *this;
        policy.convertXMLException = true;
        policy.xmlCode = code;
        policy.xmlMessagePrefix = prefix;
        return policy;
    }
    // Of the engine's XMLExceptions only TranscodingException is converted.
    constexpr ErrorPolicy OnlyTranscodingErrors() const {
        ErrorPolicy policy = *this;
        policy.transcodingErrorsOnly = true;
        return policy;
    }
    // Other exceptions name this context instead of the operation's.
    constexpr ErrorPolicy WithOtherContext(const char* context) const {
        ErrorPolicy policy = *this;
        policy.otherContext = context;
        return policy;
    }

    unsigned long otherCode = kErrorUnknownException;
    const char* otherMessage = "Unknown Exception";
    const char* domUndefinedText = "Undefined error";
    bool convertXMLException = false;
    unsigned long xmlCode = kEngineCode;
    const char* xmlMessagePrefix = "";
    const char* otherContext = nullptr;  // null: the operation's context
    bool transcodingErrorsOnly = false;
};

// Node, element, iterator and data-store operations.
inline constexpr ErrorPolicy kNodePolicy = ErrorPolicy::OtherAs(kErrorUnknownException, "Unknown Exception");
// Reader, document creation, load, validation and transformer operations.
inline constexpr ErrorPolicy kParsePolicy =
    ErrorPolicy::OtherAs(kErrorParse, "Unknown Error").ConvertingXMLExceptions(kErrorParse);

// Converts the exception being handled by the rules above and throws the
// result. Call only inside a catch block.
[[noreturn]] void ConvertCurrentException(const char* context, const ErrorPolicy& policy);

template <class F>
decltype(auto) RunGuarded(const char* context, const ErrorPolicy& policy, F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (...) {
        ConvertCurrentException(context, policy);
    }
}

// Raises CRzXMLException2w(context, code, message) with ASCII texts.
[[noreturn]] void Raise(const char* context, unsigned long code, const char* message);

// The one rule for a cipher failure: CRzXMLException2w with the cipher
// exception's context (or contextOverride), code and message.
[[noreturn]] void RaiseCipherFailure(const rzi::CRzCryptoExceptionw& e, const char* contextOverride = nullptr);

// Raises (context, kErrorNotInitialized, "Node was not initialized"): the
// error of every operation on a handle that holds no node.
[[noreturn]] void RaiseNotInitialized(const char* context);

}  // namespace rzxml_private

#endif
