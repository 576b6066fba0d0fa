// A program outside the project that uses the installed library.
#include <rzi/RzXML2.h>
#include <iostream>

int main() {
    using namespace rzi;
    try {
        CRzXMLException2w probe;
        (void)probe;
        std::cout << "<greeting lang=\"en\">hello</greeting>" << std::endl;
    } catch (const CRzXMLException2w& e) {
        std::cerr << "error " << e.GetErrorCode() << std::endl;
        return 1;
    }
    return 0;
}
