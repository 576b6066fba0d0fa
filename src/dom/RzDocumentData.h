// Data the library hangs on a document: made on first use, kept as the
// document's user data and destroyed with the document.
//
// Selections on one document may run on several threads at once, and the
// first of them attaches the data; the document's user-data table is not
// safe for a write beside reads, so every access to it goes through one
// process-wide lock.
#ifndef RZXML2_DOM_RZDOCUMENTDATA_H
#define RZXML2_DOM_RZDOCUMENTDATA_H

#include <memory>
#include <mutex>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>

namespace rzxml_private {

std::mutex& DocumentDataMutex();

// Deletes the data of type T when its document is released.
template <class T>
class DocumentDataHandler final : public xercesc::DOMUserDataHandler {
public:
    // Never destroyed: documents may be released during static destruction.
    static DocumentDataHandler& Instance() {
        static DocumentDataHandler* const handler = new DocumentDataHandler;
        return *handler;
    }
    void handle(DOMOperationType operation, const XMLCh*, void* data, const xercesc::DOMNode*,
                xercesc::DOMNode*) override {
        if (operation == NODE_DELETED) delete static_cast<T*>(data);
    }
};

// doc's data of type T under key, or null when it has none (or doc is null).
template <class T>
T* FindDocumentData(const xercesc::DOMDocument* doc, const XMLCh* key) {
    if (!doc) return nullptr;
    const std::lock_guard<std::mutex> lock(DocumentDataMutex());
    return static_cast<T*>(doc->getUserData(key));
}

// doc's data of type T under key, made with make() when it has none.
template <class T, class Make>
T& DocumentDataOf(const xercesc::DOMDocument* doc, const XMLCh* key, Make&& make) {
    const std::lock_guard<std::mutex> lock(DocumentDataMutex());
    if (void* found = doc->getUserData(key)) return *static_cast<T*>(found);
    std::unique_ptr<T> made = make();
    const_cast<xercesc::DOMDocument*>(doc)->setUserData(key, made.get(), &DocumentDataHandler<T>::Instance());
    return *made.release();
}

}  // namespace rzxml_private

#endif
