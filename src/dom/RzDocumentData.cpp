#include "dom/RzDocumentData.h"

namespace rzxml_private {

std::mutex& DocumentDataMutex() {
    // Never destroyed: documents may be released during static destruction.
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}

}  // namespace rzxml_private
