// Writing the library's replacements into the linkage tables of the loaded
// modules (see RzEngineOverride.h).
#include "dom/RzEngineOverride.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/XPath/XNumber.hpp>

#include "dom/RzNodeSetGrowth.h"
#include "dom/RzXPathNumber.h"
#include "frame/RzErrorGuard.h"

#if !defined(__x86_64__) && !defined(__aarch64__)
#error "the linkage-table relocation types are written for x86-64 and AArch64"
#endif

namespace rzxml_private {

namespace {

#if defined(__x86_64__)
// Of the relocation kinds, only these two are handled: the slot a call through the procedure
// linkage table jumps by, and the global offset table entry that holds a symbol's address.
// ScanRelocations passes over every other kind.
constexpr std::uint32_t kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_X86_64_GLOB_DAT;
#else
constexpr std::uint32_t kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr std::uint32_t kGlobalData = R_AARCH64_GLOB_DAT;
#endif

// A linkage-table entry to write, and whether the loader made its page read
// only after relocation (RELRO).
struct Entry {
    void** slot;
    void* replacement;
    bool readOnly;
};

// State shared by the ScanModule calls of one walk over the loaded modules. Entries are collected
// first and written later, because a module that only calls a function may be visited before the
// one that defines it.
struct Scan {
    const EngineReplacement* table;
    std::size_t count;
    std::vector<void*> engines;  // by table index; null until found
    std::vector<Entry> entries;
};

// The loader relocates most address entries of a module's dynamic section in
// place; those it leaves (the main program's on some systems) are offsets.
template <class T>
T DynamicAddress(ElfW(Addr) base, ElfW(Addr) value) {
    // With base 0x7f0000000000, the value 0x3d8 lies below the base and is added to it, while
    // 0x7f00000003d8 is already an address and stays. With base 0 no value is below it, so values
    // pass unchanged.
    return reinterpret_cast<T>(value < base ? base + value : value);
}

// A module without one of the relocation lists keeps its null pointer here, and ScanRelocations
// then returns at once.
struct Dynamic {
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* pltRelocations = nullptr;
    std::size_t pltBytes = 0;
    const ElfW(Rela)* relocations = nullptr;
    std::size_t relocationBytes = 0;
};

// Relies on the DT_NULL entry that ends a dynamic section. False means the module cannot be
// scanned: it lacks symbols or names, or its linkage relocations have no addend and so a different
// entry size than ElfW(Rela).
bool ReadDynamic(ElfW(Addr) base, const ElfW(Dyn)* dyn, Dynamic& out) {
    bool pltIsRela = true;
    for (; dyn->d_tag != DT_NULL; ++dyn) {
        switch (dyn->d_tag) {
            case DT_SYMTAB: out.symbols = DynamicAddress<const ElfW(Sym)*>(base, dyn->d_un.d_ptr); break;
            case DT_STRTAB: out.names = DynamicAddress<const char*>(base, dyn->d_un.d_ptr); break;
            case DT_JMPREL: out.pltRelocations = DynamicAddress<const ElfW(Rela)*>(base, dyn->d_un.d_ptr); break;
            case DT_PLTRELSZ: out.pltBytes = dyn->d_un.d_val; break;
            case DT_PLTREL: pltIsRela = dyn->d_un.d_val == DT_RELA; break;
            case DT_RELA: out.relocations = DynamicAddress<const ElfW(Rela)*>(base, dyn->d_un.d_ptr); break;
            case DT_RELASZ: out.relocationBytes = dyn->d_un.d_val; break;
            default: break;
        }
    }
    return out.symbols && out.names && pltIsRela;
}

// The page range the loader makes read only after relocation: the RELRO
// segment with its start and end rounded down to pages, as the loader does.
struct ReadOnlyRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool Holds(const void* p) const {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        // The end is exclusive. A module without a RELRO segment keeps 0 and 0, which hold no
        // address, so its slots are written directly.
        return a >= begin && a < end;
    }
};

void ScanRelocations(Scan& scan, ElfW(Addr) base, const Dynamic& dyn, const ElfW(Rela)* relocations,
                     std::size_t bytes, const ReadOnlyRange& readOnly) {
    if (!relocations) return;
    const std::size_t n = bytes / sizeof(ElfW(Rela));
    for (std::size_t i = 0; i < n; ++i) {
        const ElfW(Rela)& r = relocations[i];
        const auto type = static_cast<std::uint32_t>(ELF64_R_TYPE(r.r_info));
        if (type != kJumpSlot && type != kGlobalData) continue;
        const ElfW(Sym)& symbol = dyn.symbols[ELF64_R_SYM(r.r_info)];
        const char* name = dyn.names + symbol.st_name;
        for (std::size_t k = 0; k < scan.count; ++k) {
            if (std::strcmp(name, scan.table[k].mangledName) != 0) continue;
            // The module that defines the function is Xalan.
            if (symbol.st_shndx != SHN_UNDEF && symbol.st_value != 0 && !scan.engines[k]) {
                // The address is taken from the symbol and not from the slot, which under lazy
                // binding may still lead to the resolver. The first definition met is kept.
                scan.engines[k] = reinterpret_cast<void*>(base + symbol.st_value);
            }
            void** slot = reinterpret_cast<void**>(base + r.r_offset);
            scan.entries.push_back(Entry{slot, scan.table[k].replacement, readOnly.Holds(slot)});
            break;
        }
    }
}

// Returns 0 on every path, since any other value would end dl_iterate_phdr before the remaining
// modules are seen.
int ScanModule(dl_phdr_info* info, std::size_t, void* data) {
    Scan& scan = *static_cast<Scan*>(data);
    const ElfW(Dyn)* dynamic = nullptr;
    ReadOnlyRange readOnly;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr);
        if (ph.p_type == PT_GNU_RELRO) {
            const std::uintptr_t start = info->dlpi_addr + ph.p_vaddr;
            // The mask needs a page size that is a power of two. With 4096-byte pages, a segment
            // from 0x3d90 of 0x270 bytes gives 0x3000 to 0x4000.
            readOnly.begin = start & ~(page - 1);
            readOnly.end = (start + ph.p_memsz) & ~(page - 1);
        }
    }
    Dynamic dyn;
    if (!dynamic || !ReadDynamic(info->dlpi_addr, dynamic, dyn)) return 0;
    ScanRelocations(scan, info->dlpi_addr, dyn, dyn.pltRelocations, dyn.pltBytes, readOnly);
    ScanRelocations(scan, info->dlpi_addr, dyn, dyn.relocations, dyn.relocationBytes, readOnly);
    return 0;
}

// True when the slot holds the replacement, also when it did before; such a slot needs no change
// of page protection.
bool Write(const Entry& entry) {
    if (*entry.slot == entry.replacement) return true;
    if (!entry.readOnly) {
        // Other threads may be calling through this slot, so the pointer is stored in one piece:
        // they read the old or the new address, never a mix.
        __atomic_store_n(entry.slot, entry.replacement, __ATOMIC_RELEASE);
        return true;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(entry.slot) & ~(page - 1));
    // mprotect takes a page-aligned start. One page is enough, as an aligned pointer does not
    // cross a page boundary. On failure the slot is left as it was.
    if (mprotect(start, page, PROT_READ | PROT_WRITE) != 0) return false;
    __atomic_store_n(entry.slot, entry.replacement, __ATOMIC_RELEASE);
    mprotect(start, page, PROT_READ);
    return true;
}

// Whether Xalan's own number conversion now runs the library's guard: an
// XNumber formats its value through Xalan's linkage table.
bool NumberGuardAnswers() {
    const xalanc::XNumber probe(1.5, xalanc::XalanMemMgrs::getDefaultXercesMemMgr());
    // Calls may have been counted earlier, so only a change across the probe's formatting counts
    // as an answer.
    const unsigned long before = NumberGuardCalls();
    probe.str();
    return NumberGuardCalls() != before;
}

}  // namespace

EngineReplacementResult PutIntoEffect(const EngineReplacement* table, std::size_t count) {
    Scan scan{table, count, std::vector<void*>(count, nullptr), {}};
    dl_iterate_phdr(ScanModule, &scan);
    EngineReplacementResult result;
    for (void* engine : scan.engines) {
        // One missing definition ends the work here, before any engine pointer or slot is touched.
        if (!engine) return result;
    }
    result.engineFound = true;
    // Must come before the first write: from then on a call can reach a replacement, which needs
    // this pointer to hand on to Xalan.
    for (std::size_t k = 0; k < count; ++k) *table[k].engine = scan.engines[k];
    bool all = true;
    for (const Entry& entry : scan.entries) {
        if (Write(entry)) {
            ++result.entries;
        } else {
            // A failed write does not stop the loop or undo earlier ones, so entries can be above
            // zero while inEffect is false.
            all = false;
        }
    }
    result.inEffect = all;
    return result;
}

bool EngineReplacementsInEffect() {
    // Concurrent first callers wait here until the work is done. A failure is kept like a success
    // and not tried again, and modules loaded later are not scanned.
    static std::once_flag once;
    static bool inEffect = false;
    std::call_once(once, [] {
        std::vector<EngineReplacement> table;
        AddNumberReplacements(table);
        AddNodeSetGrowthReplacement(table);
        // The probe runs only after every entry was written; both must succeed.
        inEffect = PutIntoEffect(table.data(), table.size()).inEffect && NumberGuardAnswers();
    });
    return inEffect;
}

void RefuseWithoutEngineReplacements(const char* context, unsigned long code) {
    if (!EngineReplacementsInEffect()) Raise(context, code, kEngineReplacementsMissingMessage);
}

}  // namespace rzxml_private
