/*
 * Bounds the memory a parse holds by charging each request to the calling thread's innermost
 * budget before the default manager is asked. A header in front of the block carries the size and
 * budget id to deallocation, which credits that budget. Budgets link into a per-thread chain, so
 * they must end in reverse order of creation.
 */
#include "frame/RzParseMemory.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace rzxml_private {

namespace {

// Precedes every block; its size keeps the block as aligned as the default
// manager's blocks.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    std::size_t size;
    std::uint64_t budget;  // 0: allocated while no budget was active
};

constexpr std::size_t kHeaderSize = sizeof(BlockHeader);

thread_local ParseMemoryBudget* tCurrentBudget = nullptr;

// Budget ids are unique in the process, so a block counted by a budget that
// has ended never lowers the count of a later one.
std::atomic<std::uint64_t> gNextBudgetId{1};

// Read at each call, since XMLPlatformUtils::Initialize must have set the pointer first.
xercesc::MemoryManager& DefaultManager() { return *xercesc::XMLPlatformUtils::fgMemoryManager; }

}  // namespace

// ---- ParseMemoryManager ----------------------------------------------------------

ParseMemoryManager& ParseMemoryManager::Instance() {
    static ParseMemoryManager* const instance = new ParseMemoryManager;
    return *instance;
}

void* ParseMemoryManager::allocate(XMLSize_t size) {
    if (size > std::numeric_limits<std::size_t>::max() - kHeaderSize) throw xercesc::OutOfMemoryException();
    ParseMemoryBudget* const budget = tCurrentBudget;
    if (budget && !budget->Admit(size)) throw xercesc::OutOfMemoryException();
    void* block;
    try {
        block = DefaultManager().allocate(size + kHeaderSize);
    } catch (...) {
        // Not Release(), which could count this block, never handed out, as a watched release.
        if (budget) budget->Withdraw(size);
        throw;
    }
    BlockHeader* const header = static_cast<BlockHeader*>(block);
    header->size = size;
    header->budget = budget ? budget->id_ : 0;
    return header + 1;
}

void ParseMemoryManager::deallocate(void* p) {
    if (!p) return;
    BlockHeader* const header = static_cast<BlockHeader*>(p) - 1;
    ParseMemoryBudget* const budget = tCurrentBudget;
    // Ids start at 1, so a block marked 0 never matches; an outer budget's block freed under an
    // inner one changes neither count.
    if (budget && header->budget == budget->id_) budget->Release(header->size);
    DefaultManager().deallocate(header);
}

xercesc::MemoryManager* ParseMemoryManager::getExceptionMemoryManager() {
    return DefaultManager().getExceptionMemoryManager();
}

// ---- ParseMemoryBudget -----------------------------------------------------------

ParseMemoryBudget::ParseMemoryBudget(std::size_t limit)
    : id_(gNextBudgetId.fetch_add(1, std::memory_order_relaxed)), limit_(limit), outer_(tCurrentBudget) {
    tCurrentBudget = this;
}

ParseMemoryBudget::~ParseMemoryBudget() { tCurrentBudget = outer_; }

// With live_ 300, limit_ 1000 and cap.bytes 900, capEnd_ becomes 300 + min(900, 700) = 1000.
// watchedReleases_ carries over from earlier caps.
void ParseMemoryBudget::CapGrowth(const Cap& cap) {
    capped_ = true;
    cap_ = cap;
    // live_ never exceeds limit_: Admit() keeps it within.
    capEnd_ = live_ + std::min(cap.bytes, limit_ - live_);
}

bool ParseMemoryBudget::Admit(std::size_t size) {
    Refusal refusal = Refusal::kNone;
    // Subtracting avoids the overflow that live_ + size could have.
    if (size > limit_ - live_) {
        refusal = Refusal::kLimit;
    } else if (capped_ && watchedReleases_ > cap_.maxWatchedReleases) {
        refusal = Refusal::kCapReleases;
    } else if (capped_ && size >= cap_.refusableBytes && (live_ >= capEnd_ || size > capEnd_ - live_)) {
        // Blocks below refusableBytes may push live_ past capEnd_, so that is tested first;
        // otherwise capEnd_ - live_ would wrap to a huge allowance.
        refusal = Refusal::kCapBytes;
    }
    if (refusal != Refusal::kNone) {
        if (refusal_ == Refusal::kNone) refusal_ = refusal;
        return false;
    }
    live_ += size;
    return true;
}

void ParseMemoryBudget::Release(std::size_t size) {
    live_ -= size;
    // Matches by exact size alone, using the requested size without the header.
    if (capped_ && size == cap_.watchedBlockBytes) ++watchedReleases_;
}

}  // namespace rzxml_private
