// The cipher component: CRzAESW and its exception class CRzCryptoExceptionw.
//
// CRzAESW encrypts with AES-256-GCM. The key is derived from the caller's key
// text with PBKDF2-HMAC-SHA256 and a random salt; every encryption uses a
// fresh random IV. Cipher text is a versioned container (magic, version,
// iteration count, salt, IV, cipher text, tag); EncryptString returns it as
// base64 text, files hold it as bytes. A wrong key or damaged data fails
// authentication and raises CRzCryptoExceptionw.
//
// Error codes of CRzCryptoExceptionw (the context names the CRzAESW
// operation, e.g. "CRzAESW::DecryptString()"):
//   1015 "File already exists"          EncryptBufferToFile without overwrite
//   1016 "Failed to open file"          file cannot be created or opened
//   2001 "The key must not be empty"    SetKey with an empty key
//   2002 "No key has been set"          encryption or decryption before SetKey
//   2003 "Decryption failed: wrong key or damaged cipher text"
//   2004 "Cipher text is not valid base64"
//   2005 "Cipher text is truncated"
//   2006 "Cipher text is not in a known format"
//   2007 "Unsupported cipher text version"
//   2008 "Key derivation iteration count out of range"
//   2009 "Failed to read file"
//   2010 "Failed to write file"
//   2011 "Crypto library failure"
//   2012 "Text cannot be converted between UTF-16 and UTF-8"
// Messages never contain keys or plain text.
#ifndef RZI_RZCRYPTO_H
#define RZI_RZCRYPTO_H

#include <memory>
#include <string>

#include "rzi/RzXMLExport.h"

namespace rzi {

// The cipher's error: code, context and message (never a key or plain text).
// Library operations that use the cipher raise these as CRzXMLException2w
// with the same code, context and message.
class RZXML2_API CRzCryptoExceptionw : public std::exception {
public:
    // Each text is copied up to its terminating zero; null counts as empty.
    CRzCryptoExceptionw(const unsigned short* context = nullptr, unsigned long code = 0,
                        const unsigned short* message = nullptr);
    // Copies code, context, message and the what() text.
    CRzCryptoExceptionw(const CRzCryptoExceptionw& other);
    // Copies code, context, message and the what() text.
    CRzCryptoExceptionw& operator=(const CRzCryptoExceptionw& other);
    ~CRzCryptoExceptionw() override;

    // The message given at construction, in UTF-8.
    const char* what() const noexcept override;
    // One of the codes listed at the top of this file.
    virtual unsigned long GetErrorCode() const;
    // The CRzAESW operation that failed, e.g. "CRzAESW::SetKey()".
    virtual wstring GetErrorContext() const;
    // The text listed with the code at the top of this file.
    virtual wstring GetErrorMessage() const;
    // Replaces the code.
    virtual void SetErrorCode(unsigned long code);
    // Replaces the context.
    virtual void SetErrorContext(const wstring& context);
    // Replaces the message (what() keeps the construction message).
    virtual void SetErrorMessage(const wstring& message);
    // Readable report, as CRzExceptionw::ReportErrorMessage.
    virtual wstring ReportErrorMessage() const;
    // Replaces context, code and message.
    virtual void SetError(const wstring& context, unsigned long code, const wstring& message);

private:
    wstring context_;
    unsigned long code_;
    wstring message_;
    std::string whatText_;  // what() text: the construction message in UTF-8 (empty if it cannot be made)
};

// AES-256-GCM encryption of texts and files under a caller's key text (see
// the top of this file). Not copyable; one thread at a time.
class RZXML2_API CRzAESW {
public:
    // A cipher without key: every operation but SetKey raises 2002 until one is
    // set.
    CRzAESW();
    CRzAESW(const CRzAESW&) = delete;
    CRzAESW& operator=(const CRzAESW&) = delete;
    // Forgets the key.
    virtual ~CRzAESW();

    // Sets the key text for the following operations. An empty key raises 2001
    // and a text that is not valid UTF-16 raises 2012; either way the cipher then
    // has no key.
    virtual void SetKey(const wstring& key);
    // text encrypted under the key, as base64 text (a fresh salt and IV each
    // call, so equal texts give different cipher texts).
    virtual std::string EncryptString(const wstring& text);
    // The text EncryptString encrypted. Not base64: 2004; a wrong key or damaged
    // text: 2003; truncated or unknown containers: 2005 to 2008.
    virtual wstring DecryptString(const std::string& cipherText);
    // Writes text, encrypted, to fileName in one step (a new file readable by its
    // owner only). overwrite false and an existing file: 1015; cannot create:
    // 1016; write failure: 2010.
    virtual void EncryptBufferToFile(const wstring& text, const wstring& fileName, bool overwrite);
    // The text EncryptBufferToFile wrote. Missing or not a regular file: 1016;
    // read failure: 2009; a wrong key or damaged file: 2003.
    virtual wstring DecryptFileToBuffer(const wstring& fileName);

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

}  // namespace rzi

#endif
