// A host that uses Xalan itself and then opens a module built against the
// library with dlopen(RTLD_LOCAL): the library comes after Xalan in every
// lookup. After the module is closed, the host's own Xalan calls still work.
#include <dlfcn.h>

#include <iostream>

#include <xercesc/util/PlatformUtils.hpp>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/DOMStringHelper.hpp>
#include <xalanc/XalanDOM/XalanDOMString.hpp>

static bool HostFormats(double value) {
    xalanc::XalanDOMString text(xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
    xalanc::NumberToDOMString(value, text);
    return text.length() != 0;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    xercesc::XMLPlatformUtils::Initialize();
    if (!HostFormats(1.5)) return 1;
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::cerr << dlerror() << std::endl;
        return 1;
    }
    auto run = reinterpret_cast<int (*)()>(dlsym(module, "rzxml2_consumer_run"));
    const int status = run ? run() : 1;
    dlclose(module);
    if (!HostFormats(2.5)) return 1;
    return status;
}
