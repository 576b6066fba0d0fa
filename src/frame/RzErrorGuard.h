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

#include "rzi/RzXMLException2.h"

namespace rzxml_private {

struct ErrorPolicy {
    static constexpr unsigned long kEngineCode = ~0ul;

    unsigned long otherCode;
    const char* otherMessage;
    const char* domUndefinedText;
    bool convertXMLException = false;
    unsigned long xmlCode = kEngineCode;
    const char* xmlMessagePrefix = "";
    const char* otherContext = nullptr;  // null: the operation's context
    bool transcodingErrorsOnly = false;  // convert only TranscodingException
};

// Node, element, iterator and data-store operations.
inline constexpr ErrorPolicy kNodePolicy{1000, "Unknown Exception", "Undefined error"};
// Reader, document creation, load, validation and transformer operations.
inline constexpr ErrorPolicy kParsePolicy{1009, "Unknown Error", "Undefined error", true, 1009, ""};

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

}  // namespace rzxml_private

#endif
