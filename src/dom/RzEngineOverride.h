// Finding the processor's own definition of a function the library
// replaces.
//
// The processor (libxalan-c) calls some of its exported functions through
// its procedure linkage table, so a definition of the same function exported
// from this library (see cmake/rzxml2.map) takes its place for every call in
// the process, as long as this library comes before the processor in the
// program's link order. The replacement does its part and hands on to the
// processor's definition, found after this library in the lookup order.
#ifndef RZXML2_DOM_RZENGINEOVERRIDE_H
#define RZXML2_DOM_RZENGINEOVERRIDE_H

#include <dlfcn.h>

namespace rzxml_private {

// The processor's definition of a replaced function, by mangled name; null
// when it is not found.
template <class Function>
Function EngineFunction(const char* mangledName) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, mangledName));
}

}  // namespace rzxml_private

#endif
