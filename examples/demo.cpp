// RzXML2 demo.
#include <rzi/RzXML2.h>
#include <iostream>

int main() {
    std::cout << "RzXML2 demo" << std::endl;
    return 0;
}
