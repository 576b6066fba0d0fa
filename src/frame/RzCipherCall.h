// Calls into the cipher component on behalf of the library's objects: a new
// cipher object keyed with the caller's key runs one operation, and a cipher
// failure arrives as the library's own exception.
#ifndef RZXML2_OUTSIDE_RZCIPHERCALL_H
#define RZXML2_OUTSIDE_RZCIPHERCALL_H

#include <string>
#include <utility>

#include "frame/RzXMLCh.h"
#include "rzi/RzCrypto.h"
#include "rzi/RzXMLException2.h"

namespace rzxml_private {

// Raises CRzXMLException2w with the cipher exception's context (or
// contextOverride), code and message.
[[noreturn]] inline void RaiseCipherFailure(const rzi::CRzCryptoExceptionw& e, const char* contextOverride) {
    const rzi::wstring context = contextOverride ? Ascii(contextOverride) : e.GetErrorContext();
    throw rzi::CRzXMLException2w(context.c_str(), e.GetErrorCode(), e.GetErrorMessage().c_str());
}

// Runs op(cipher) on a new cipher object keyed with key. A
// CRzCryptoExceptionw becomes CRzXMLException2w (see RaiseCipherFailure);
// every other exception passes unchanged.
template <class F>
decltype(auto) WithCipher(const rzi::wstring& key, F&& op, const char* contextOverride = nullptr) {
    try {
        rzi::CRzAESW cipher;
        cipher.SetKey(key);
        return std::forward<F>(op)(cipher);
    } catch (const rzi::CRzCryptoExceptionw& e) {
        RaiseCipherFailure(e, contextOverride);
    }
}

// The text of cipherText under key; empty cipher text is the empty text and
// never reaches the cipher, so its key is not looked at either.
inline rzi::wstring DecryptTextOrEmpty(const std::string& cipherText, const rzi::wstring& key) {
    if (cipherText.empty()) return rzi::wstring();
    return WithCipher(key, [&](rzi::CRzAESW& cipher) { return cipher.DecryptString(cipherText); });
}

}  // namespace rzxml_private

#endif
