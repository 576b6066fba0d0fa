// The expanded lengths of a document's internal general entities, measured
// from their replacement texts as they are declared, so that nested entities
// are refused where they are declared instead of where they are used. Pure
// arithmetic over texts: no parser is involved.
#ifndef RZXML2_FRAME_RZENTITYLENGTH_H
#define RZXML2_FRAME_RZENTITYLENGTH_H

#include <cstddef>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

namespace rzxml_private {

// Sizes that saturate at the largest value instead of wrapping around.
inline constexpr std::size_t kSaturated = std::numeric_limits<std::size_t>::max();

inline std::size_t SaturatedAdd(std::size_t a, std::size_t b) { return a > kSaturated - b ? kSaturated : a + b; }

inline std::size_t SaturatedMultiply(std::size_t a, std::size_t count) {
    return count != 0 && a > kSaturated / count ? kSaturated : a * count;
}

// The expanded lengths of the internal general entities of one parse.
// A reference to an entity that is not declared (yet) counts 0 until
// Resolve() measures again with every declaration known; a reference to an
// entity that is being expanded counts 0 (the engine refuses to expand it).
// Lengths saturate instead of overflowing.
class EntityLengths {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Records an internal entity and returns its expanded length.
    std::size_t Declare(const XMLCh* name, const XMLCh* value, std::size_t valueLength);
    // Measures every entity again if references were made before their
    // entity was declared; returns the index of the first entity (in
    // declaration order) longer than limit, or npos.
    std::size_t Resolve(std::size_t limit);
    const std::u16string& Name(std::size_t index) const { return entities_[index].name; }
    std::size_t Count() const { return entities_.size(); }
    void Clear();

private:
    void Measure();

    struct Entity {
        std::u16string name;
        std::size_t ownUnits = 0;                                        // text outside entity references
        std::vector<std::pair<std::u16string, std::size_t>> references;  // entity, number of references
        std::size_t expanded = 0;
    };
    std::vector<Entity> entities_;
    std::unordered_map<std::u16string, std::size_t> index_;
    bool unresolved_ = false;
};

}  // namespace rzxml_private

#endif
