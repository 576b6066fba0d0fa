/*
 * Computes how long each internal entity becomes once its nested references are expanded, without
 * building the expanded text. Declaring an entity splits its replacement text into plain units and
 * counted references, then adds the lengths of the entities already indexed. A reference to a name
 * not indexed yet sets a flag, and the next Resolve then recomputes the lengths depth-first over
 * the reference graph. Entities stay in declaration order in one vector, and the name index holds
 * positions in it, so both must be filled and cleared together.
 */
#include "frame/RzEntityLength.h"

#include <map>

namespace rzxml_private {

namespace {

// Ends an entity reference name inside a replacement text; anything else
// before the ';' makes the '&' plain text (the engine rejects it where the
// entity is used).
bool EndsReferenceName(XMLCh c) {
    // The '#' must end a name, so that "&#65;" falls through to the character reference branch of
    // Declare instead of counting as an entity called "#65".
    switch (c) {
        case u' ': case u'\t': case u'\r': case u'\n': case u'&': case u'<': case u'>': case u'%':
        case u'"': case u'\'': case u'#':
            return true;
        default:
            return false;
    }
}

bool IsPredefinedEntity(const std::u16string& name) {
    return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

std::u16string Copy(const XMLCh* s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

std::size_t EntityLengths::Declare(const XMLCh* name, const XMLCh* value, std::size_t valueLength) {
    Entity entity;
    entity.name = Copy(name);
    std::map<std::u16string, std::size_t> counts;
    for (std::size_t i = 0; i < valueLength;) {
        if (value[i] != u'&') {
            ++entity.ownUnits;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < valueLength && value[end] != u';' && !EndsReferenceName(value[end])) ++end;
        if (end < valueLength && value[end] == u';' && end > i + 1) {
            std::u16string referenced(value + i + 1, end - i - 1);
            if (IsPredefinedEntity(referenced)) {
                ++entity.ownUnits;
            } else {
                // Repeated references share one entry with a count, so a text naming the same
                // entity thousands of times costs one multiplication later.
                ++counts[std::move(referenced)];
            }
            i = end + 1;
        } else if (i + 1 < valueLength && value[i + 1] == u'#') {
            // A character reference gives at most a surrogate pair.
            std::size_t close = i + 2;
            while (close < valueLength && value[close] != u';') ++close;
            entity.ownUnits += 2;
            i = close + 1;
        } else {
            // A '&' that starts no complete reference counts as one unit, and scanning resumes
            // right behind it, so the characters after it are still examined.
            ++entity.ownUnits;
            ++i;
        }
    }
    // For the text "x&a;&a;" with a known length of 10 for a, ownUnits is 1 and the count is 2,
    // giving 1 + 10 * 2 = 21.
    entity.expanded = entity.ownUnits;
    for (auto& [referenced, count] : counts) {
        const auto known = index_.find(referenced);
        if (known == index_.end()) {
            // An entity that names itself also lands here, because its own name is indexed only
            // after this loop.
            unresolved_ = true;
        } else {
            entity.expanded =
                SaturatedAdd(entity.expanded, SaturatedMultiply(entities_[known->second].expanded, count));
        }
        entity.references.emplace_back(referenced, count);
    }
    const std::size_t expanded = entity.expanded;
    // emplace keeps an existing entry, so when a name is declared twice references go on using the
    // first declaration; the second is still stored and measured.
    index_.emplace(entity.name, entities_.size());
    entities_.push_back(std::move(entity));
    return expanded;
}

std::size_t EntityLengths::Resolve(std::size_t limit) {
    if (unresolved_) Measure();
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        // A length equal to the limit passes.
        if (entities_[i].expanded > limit) return i;
    }
    return npos;
}

void EntityLengths::Measure() {
    unresolved_ = false;
    const std::size_t count = entities_.size();
    // References by index; references to undeclared entities are dropped.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> edges(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& [referenced, times] : entities_[i].references) {
            const auto known = index_.find(referenced);
            if (known != index_.end()) edges[i].emplace_back(known->second, times);
        }
    }
    // Depth-first, without recursion: an entity's length is complete when
    // all entities it references are.
    enum class Mark : unsigned char { kNew, kOpen, kDone };
    std::vector<Mark> marks(count, Mark::kNew);
    std::vector<std::pair<std::size_t, std::size_t>> stack;  // entity, next reference
    const auto open = [&](std::size_t i) {
        // The length restarts from the entity's own text, since adding to the value left by
        // Declare would count its references twice.
        marks[i] = Mark::kOpen;
        entities_[i].expanded = entities_[i].ownUnits;
        stack.emplace_back(i, 0);
    };
    for (std::size_t root = 0; root < count; ++root) {
        if (marks[root] != Mark::kNew) continue;
        open(root);
        while (!stack.empty()) {
            // These are references into the stack, and open() may reallocate it, so neither name
            // may be used after that call.
            auto& [current, next] = stack.back();
            if (next < edges[current].size()) {
                const auto [referenced, times] = edges[current][next++];
                if (marks[referenced] == Mark::kNew) {
                    open(referenced);
                } else if (marks[referenced] == Mark::kDone) {
                    entities_[current].expanded = SaturatedAdd(
                        entities_[current].expanded, SaturatedMultiply(entities_[referenced].expanded, times));
                }
                // An open entity is being expanded: the engine refuses the
                // recursive reference, so it adds nothing.
                continue;
            }
            // Copied because pop_back ends the life of the pair that current refers to.
            const std::size_t done = current;
            marks[done] = Mark::kDone;
            stack.pop_back();
            if (!stack.empty()) {
                const auto& [parent, parentNext] = stack.back();
                // The parent's position was advanced before this child was opened, so the
                // reference just finished is the one before it.
                const std::size_t times = edges[parent][parentNext - 1].second;
                entities_[parent].expanded =
                    SaturatedAdd(entities_[parent].expanded, SaturatedMultiply(entities_[done].expanded, times));
            }
        }
    }
}

void EntityLengths::Clear() {
    entities_.clear();
    index_.clear();
    unresolved_ = false;
}

}  // namespace rzxml_private
