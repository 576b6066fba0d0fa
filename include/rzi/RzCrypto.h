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

class RZXML2_API CRzCryptoExceptionw : public std::exception {
public:
    CRzCryptoExceptionw(const unsigned short* context = nullptr, unsigned long code = 0,
                        const unsigned short* message = nullptr);
    CRzCryptoExceptionw(const CRzCryptoExceptionw& other);
    CRzCryptoExceptionw& operator=(const CRzCryptoExceptionw& other);
    ~CRzCryptoExceptionw() override;

    const char* what() const noexcept override;
    virtual unsigned long GetErrorCode() const;
    virtual wstring GetErrorContext() const;
    virtual wstring GetErrorMessage() const;
    virtual void SetErrorCode(unsigned long code);
    virtual void SetErrorContext(const wstring& context);
    virtual void SetErrorMessage(const wstring& message);
    virtual wstring ReportErrorMessage() const;
    virtual void SetError(const wstring& context, unsigned long code, const wstring& message);

private:
    wstring context_;
    unsigned long code_;
    wstring message_;
    std::string whatText_;  // what() text: the construction message in UTF-8 (empty if it cannot be made)
};

class RZXML2_API CRzAESW {
public:
    CRzAESW();
    CRzAESW(const CRzAESW&) = delete;
    CRzAESW& operator=(const CRzAESW&) = delete;
    virtual ~CRzAESW();

    virtual void SetKey(const wstring& key);
    virtual std::string EncryptString(const wstring& text);
    virtual wstring DecryptString(const std::string& cipherText);
    virtual void EncryptBufferToFile(const wstring& text, const wstring& fileName, bool overwrite);
    virtual wstring DecryptFileToBuffer(const wstring& fileName);

private:
    struct Key;
    std::unique_ptr<Key> key_;
};

}  // namespace rzi

#endif
