// Replacements of Xalan functions, put into effect in the running process.
//
// Xalan calls its own exported functions through its linkage table (the
// global offset table entries behind its procedure linkage table), which the
// dynamic loader fills when Xalan is loaded. The library writes the address
// of each replacement into the entries for the replaced function of every
// module loaded in the process, Xalan's own among them. That holds however
// the program was linked or the library loaded: this library before or after
// Xalan on the link line, linked statically from librzxml2.a, or opened with
// dlopen(RTLD_LOCAL) by a host that already has Xalan. A replacement does its
// part and hands on to Xalan's own definition, found in Xalan's module.
//
// The library is linked with -z nodelete: once Xalan's table points into it,
// it must stay loaded.
#ifndef RZXML2_DOM_RZENGINEOVERRIDE_H
#define RZXML2_DOM_RZENGINEOVERRIDE_H

#include <cstddef>

namespace rzxml_private {

// One function of Xalan replaced by the library.
struct EngineReplacement {
    const char* mangledName;  // Xalan's symbol (Xalan-C 1.12 names)
    void* replacement;        // the library's function, same signature
    void** engine;            // receives Xalan's own definition
};

// What putting a table of replacements into effect found.
struct EngineReplacementResult {
    bool engineFound = false;  // every replaced function's definition was found
    bool inEffect = false;     // ... and every linkage-table entry naming one now holds the replacement
    std::size_t entries = 0;   // linkage-table entries written
};

// Sets each replacement's engine pointer and writes the replacement into
// every linkage-table entry of the process that names its function. Nothing
// is written unless every replaced function's definition is found.
EngineReplacementResult PutIntoEffect(const EngineReplacement* table, std::size_t count);

// The library's replacements (number-to-text conversion, node-set growth),
// put into effect once per process; later calls return the first answer.
// False when any of them is not in effect: Xalan then cannot be used safely
// for work that converts numbers to text, and the callers refuse it.
bool EngineReplacementsInEffect();

// Raises code with context and kEngineReplacementsMissingMessage unless
// EngineReplacementsInEffect(): for work that hands Xalan an expression or
// a stylesheet.
void RefuseWithoutEngineReplacements(const char* context, unsigned long code);

// The message of the error raised for work refused because the replacements
// are not in effect.
inline constexpr const char* kEngineReplacementsMissingMessage =
    "The XPath processor's number conversion could not be guarded in this process (its linkage table could "
    "not be written), so the expression is not evaluated.";

// Xalan's definition stored in an engine pointer, as the function type it has.
template <class Function>
Function EngineFunction(void* engine) {
    return reinterpret_cast<Function>(engine);
}

}  // namespace rzxml_private

#endif
