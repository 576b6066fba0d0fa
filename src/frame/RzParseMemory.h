// The memory manager of the library's parsers and the per-parse memory
// budget it enforces.
//
// Some expansions inside a DTD (entity references in attribute default
// values, default values copied into every element that omits them) run
// inside the engine without any callback that could count them. What they
// cannot avoid is allocating memory, and every allocation of a parser made
// with ParseMemoryManager goes through it. While a ParseMemoryBudget is
// active on the calling thread, the manager counts the bytes it hands out
// and that are not given back yet, and refuses an allocation beyond the
// budget with the engine's OutOfMemoryException, which the engine passes up
// through every scanning level unchanged.
#ifndef RZXML2_FRAME_RZPARSEMEMORY_H
#define RZXML2_FRAME_RZPARSEMEMORY_H

#include <cstddef>
#include <cstdint>

#include <xercesc/framework/MemoryManager.hpp>

namespace rzxml_private {

// Forwards to the engine's default memory manager, with a small header in
// front of every block that records its size and the budget it was counted
// against. The one instance is never destroyed: documents made by a parser
// keep using their parser's manager until they are released, which may be
// after static destruction has begun.
class ParseMemoryManager final : public xercesc::MemoryManager {
public:
    static ParseMemoryManager& Instance();

    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;
    // Exceptions carry their texts in the default manager, so that raising
    // one never depends on the budget.
    xercesc::MemoryManager* getExceptionMemoryManager() override;

private:
    ParseMemoryManager() = default;
};

// A memory budget for the parse running on this thread, active from its
// construction to its destruction (budgets nest; the innermost one counts).
// Only blocks allocated while it is active count, and they stop counting
// when they are given back. An allocation beyond the limit is refused.
//
// A growth cap narrows the budget for a stretch of the parse. The engine
// does not unwind cleanly from every refused allocation (it loses the input
// stream of an entity reader whose allocation fails, for one), so a cap
// refuses only where it can: allocations of at least `refusableBytes` (the
// engine's growing buffers) that would exceed `bytes` of growth, and, once
// more than `maxWatchedReleases` blocks of `watchedBlockBytes` have been
// given back under caps (finished entity readers; counted over all caps of
// the budget), every allocation, the first of which comes right after such
// a release.
class ParseMemoryBudget {
public:
    enum class Refusal { kNone, kLimit, kCapBytes, kCapReleases };

    struct Cap {
        std::size_t bytes;
        std::size_t refusableBytes;
        std::size_t watchedBlockBytes;
        std::size_t maxWatchedReleases;
    };

    explicit ParseMemoryBudget(std::size_t limit);
    ~ParseMemoryBudget();
    ParseMemoryBudget(const ParseMemoryBudget&) = delete;
    ParseMemoryBudget& operator=(const ParseMemoryBudget&) = delete;

    // Bytes counted and not given back yet.
    std::size_t Live() const { return live_; }
    // Applies cap from now on, until Uncap() or the next CapGrowth().
    void CapGrowth(const Cap& cap);
    void Uncap() { capped_ = false; }

    // Counts bytes held outside the manager's blocks (a result built in
    // memory of its own) against the budget until it ends; false, with the
    // refusal recorded, when they do not fit.
    bool Charge(std::size_t bytes) { return Admit(bytes); }

    // Why the first allocation that was refused was refused.
    Refusal Refused() const { return refusal_; }

private:
    friend class ParseMemoryManager;

    bool Admit(std::size_t size);
    void Withdraw(std::size_t size) { live_ -= size; }  // an admitted allocation that failed
    void Release(std::size_t size);

    std::uint64_t id_;
    std::size_t limit_;
    std::size_t live_ = 0;
    bool capped_ = false;
    Cap cap_{};
    std::size_t capEnd_ = 0;  // live bytes the cap allows
    std::size_t watchedReleases_ = 0;  // under caps, over the whole budget
    Refusal refusal_ = Refusal::kNone;
    ParseMemoryBudget* outer_;
};

}  // namespace rzxml_private

#endif
