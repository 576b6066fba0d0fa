// Calls into the cipher component on behalf of the library's objects: a new
// cipher object keyed with the caller's key runs one operation, and a cipher
// failure arrives as the library's own exception (RaiseCipherFailure).
#ifndef RZXML2_FRAME_RZCIPHERCALL_H
#define RZXML2_FRAME_RZCIPHERCALL_H

#include <string>
#include <utility>

#include "frame/RzErrorGuard.h"
#include "rzi/RzCrypto.h"

namespace rzxml_private {

// Runs op(cipher) on a new cipher object keyed with key; what op or the key
// raises passes unchanged.
template <class F>
decltype(auto) CallCipher(const rzi::wstring& key, F&& op) {
    rzi::CRzAESW cipher;
    cipher.SetKey(key);
    return std::forward<F>(op)(cipher);
}

// CallCipher where a cipher failure becomes CRzXMLException2w with the
// cipher's context (or contextOverride); every other exception passes
// unchanged.
template <class F>
decltype(auto) WithCipher(const rzi::wstring& key, F&& op, const char* contextOverride = nullptr) {
    try {
        return CallCipher(key, std::forward<F>(op));
    } catch (const rzi::CRzCryptoExceptionw& e) {
        RaiseCipherFailure(e, contextOverride);
    }
}

// CallCipher under the node operations' error rules: a cipher failure keeps
// the cipher's context, anything else unexpected is named by context.
template <class F>
decltype(auto) GuardedCipherCall(const char* context, const rzi::wstring& key, F&& op) {
    return RunGuarded(context, kNodePolicy, [&]() -> decltype(auto) { return CallCipher(key, std::forward<F>(op)); });
}

// The text of cipherText under key; empty cipher text is the empty text and
// never reaches the cipher, so its key is not looked at either.
inline rzi::wstring DecryptTextOrEmpty(const std::string& cipherText, const rzi::wstring& key) {
    if (cipherText.empty()) return rzi::wstring();
    return WithCipher(key, [&](rzi::CRzAESW& cipher) { return cipher.DecryptString(cipherText); });
}

}  // namespace rzxml_private

#endif
