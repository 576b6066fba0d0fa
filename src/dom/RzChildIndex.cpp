/*
 * Answers which element children of a parent carry a given attribute value from per-document
 * tables, so that long child lists need not be scanned again. IndexedChildren looks a table up;
 * when it reports none, a long scan told to NoteChildrenScanned is counted, and the second one for
 * the same lookup builds the table. After that, IndexChildAppended and IndexNodeChanged keep the
 * tables in step with the tree, and IndexDropAll discards them. The tables hold plain node
 * pointers and sit behind one mutex per document, so a tree change that is not reported leaves
 * them stale.
 */
#include "dom/RzChildIndex.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "dom/RzAttributeValue.h"
#include "dom/RzDocumentData.h"
#include "dom/RzXMLDomImpl.h"

namespace rzxml_private {

namespace {

using xercesc::DOMNode;
using Name = std::u16string;

// A null name matches nothing, not even an empty wanted name.
bool NameIs(const XMLCh* name, std::u16string_view wanted) { return name && std::u16string_view(name) == wanted; }

// The parent is compared first, so all keys of one parent are neighbours in the map;
// ForEachIndexOf depends on that.
struct IndexKey {
    const DOMNode* parent;
    Name element;
    Name attribute;
    bool operator<(const IndexKey& other) const {
        return std::tie(parent, element, attribute) < std::tie(other.parent, other.element, other.attribute);
    }
};

// The element children of one parent with one element name, by the values
// of one attribute. Ordinals give the children's document order; a child
// appended at the end takes the next one.
struct ChildIndex {
    struct Entry {
        std::uint64_t ordinal;
        std::vector<Name> values;  // of every attribute with the name (usually one)
    };
    using Slot = std::pair<std::uint64_t, DOMNode*>;

    bool unsure = false;  // an entity reference among the children
    // Only grows. Gaps do no harm, since ordinals are compared but never used as positions.
    std::uint64_t nextOrdinal = 0;
    // Children without the attribute are here too, with no values, so that an attribute set later
    // finds their ordinal.
    std::unordered_map<const DOMNode*, Entry> entries;  // every child element with the element name
    std::unordered_map<Name, std::vector<Slot>> byValue;  // each in document order

    // The sorted insert matters when a value changes: a child with ordinal 2 joining a list that
    // holds 0 and 4 goes between them, not at the end.
    void Place(DOMNode* child, const Entry& entry) {
        for (const Name& value : entry.values) {
            std::vector<Slot>& slots = byValue[value];
            const Slot slot{entry.ordinal, child};
            slots.insert(std::lower_bound(slots.begin(), slots.end(), slot), slot);
        }
    }
    // Needs the values the child was placed under, so it must run before entry.values is replaced;
    // otherwise slots under the old values would remain.
    void Unplace(const DOMNode* child, const Entry& entry) {
        for (const Name& value : entry.values) {
            const auto found = byValue.find(value);
            if (found == byValue.end()) continue;
            std::vector<Slot>& slots = found->second;
            slots.erase(std::remove_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.second == child; }),
                        slots.end());
            if (slots.empty()) byValue.erase(found);
        }
    }
    void Add(DOMNode* child, std::u16string_view attributeName);
};

// The values of element's attributes named attributeName.
std::vector<Name> ValuesOf(const DOMNode* element, std::u16string_view attributeName) {
    std::vector<Name> values;
    const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
    const XMLSize_t count = attributes ? attributes->getLength() : 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (!NameIs(attribute->getNodeName(), attributeName)) continue;
        const XMLCh* value = AttributeValue(attribute);
        // A null value is stored as the empty string, so a lookup of the empty value finds it.
        Name text = value ? Name(value) : Name();
        // Equal values are kept once, or Place would list the same child twice under one value.
        if (std::find(values.begin(), values.end(), text) == values.end()) values.push_back(std::move(text));
    }
    return values;
}

// The child must not be in the index yet: the entry is overwritten without Unplace, and the new
// ordinal puts it after all others.
void ChildIndex::Add(DOMNode* child, std::u16string_view attributeName) {
    Entry& entry = entries[child];
    entry = Entry{nextOrdinal++, ValuesOf(child, attributeName)};
    Place(child, entry);
}

// Whether node hangs in its document's tree.
bool InDocumentTree(const DOMNode* node) {
    // The walk starts at node itself, so a document node counts as being in its tree, while a
    // detached subtree ends at null.
    for (; node; node = node->getParentNode()) {
        if (node->getNodeType() == DOMNode::DOCUMENT_NODE) return true;
    }
    return false;
}

// A lookup scans this many long lists before they are indexed.
constexpr unsigned kScansBeforeIndexing = 2;

// The indexes of one document, made by the first long scan and kept as
// document data (RzDocumentData.h).
class DocumentIndexes {
public:
    static DocumentIndexes* Find(const xercesc::DOMDocument* doc) {
        return FindDocumentData<DocumentIndexes>(doc, kKey);
    }
    static DocumentIndexes& Of(const xercesc::DOMDocument* doc) {
        return DocumentDataOf<DocumentIndexes>(doc, kKey, [] { return std::make_unique<DocumentIndexes>(); });
    }

    // Guards both maps. It is not recursive, so code run under Update must not call a function
    // that locks it again.
    std::mutex mutex;
    std::map<IndexKey, ChildIndex> indexes;
    std::map<IndexKey, unsigned> scans;  // long scans of lookups not indexed yet

    // The indexes of parent's children.
    template <class F>
    void ForEachIndexOf(const DOMNode* parent, F&& f) {
        // Empty names sort before all others, so this finds the parent's first key.
        for (auto it = indexes.lower_bound(IndexKey{parent, Name(), Name()});
             it != indexes.end() && it->first.parent == parent;) {
            // f returns true to keep an index and false to drop it; it must not erase the entry
            // itself.
            it = f(it) ? std::next(it) : indexes.erase(it);
        }
    }
    void Clear() noexcept {
        indexes.clear();
        scans.clear();
    }

private:
    static constexpr XMLCh kKey[] = u"rzxml2-child-indexes";
};

// Runs an update of doc's indexes; when it fails (out of memory) the
// indexes could be left wrong, so all are dropped.
template <class F>
void Update(const DOMNode* node, F&& update) {
    DocumentIndexes* indexes = DocumentIndexes::Find(node ? DocumentOf(node) : nullptr);
    if (!indexes) return;
    const std::lock_guard<std::mutex> lock(indexes->mutex);
    try {
        update(*indexes);
    } catch (...) {
        // The exception stops here, so a failed index update does not fail the caller; later
        // lookups are answered as not indexed.
        indexes->Clear();
    }
}

}  // namespace

// Matches are appended to out in document order, and out is not cleared first. kFound with nothing
// appended means that no child has the value.
IndexAnswer IndexedChildren(const DOMNode* parent, std::u16string_view elementName, std::u16string_view attributeName,
                            std::u16string_view value, std::vector<DOMNode*>& out) {
    DocumentIndexes* indexes = DocumentIndexes::Find(DocumentOf(parent));
    if (!indexes) return IndexAnswer::kNotIndexed;
    const std::lock_guard<std::mutex> lock(indexes->mutex);
    const auto found = indexes->indexes.find(IndexKey{parent, Name(elementName), Name(attributeName)});
    if (found == indexes->indexes.end()) return IndexAnswer::kNotIndexed;
    const ChildIndex& index = found->second;
    if (index.unsure) return IndexAnswer::kUnsure;
    const auto slots = index.byValue.find(Name(value));
    if (slots != index.byValue.end()) {
        for (const ChildIndex::Slot& slot : slots->second) out.push_back(slot.second);
    }
    return IndexAnswer::kFound;
}

void NoteChildrenScanned(const DOMNode* parent, std::u16string_view elementName, std::u16string_view attributeName,
                         std::size_t childrenScanned) {
    if (childrenScanned < kIndexedChildrenMin) return;
    const xercesc::DOMDocument* doc = DocumentOf(parent);
    if (!doc || !InDocumentTree(parent)) return;
    // Update does nothing for a document without index data, so the data must exist first.
    DocumentIndexes::Of(doc);
    Update(parent, [&](DocumentIndexes& d) {
        IndexKey key{parent, Name(elementName), Name(attributeName)};
        // The first long scan makes the count 1, which is below 2, and returns; the second makes
        // it 2 and goes on to build. A lookup already indexed is not counted.
        if (d.indexes.count(key) || ++d.scans[key] < kScansBeforeIndexing) return;
        d.scans.erase(key);
        ChildIndex& index = d.indexes[key];
        // Walking in sibling order hands out ordinals 0, 1, 2 and so on to the matching children.
        for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
            const short type = child->getNodeType();
            if (type == DOMNode::ENTITY_REFERENCE_NODE) index.unsure = true;
            if (type == DOMNode::ELEMENT_NODE && NameIs(child->getNodeName(), elementName)) index.Add(child, attributeName);
        }
    });
}

std::size_t ChildIndexCount(const DOMNode* node) {
    DocumentIndexes* indexes = DocumentIndexes::Find(node ? DocumentOf(node) : nullptr);
    if (!indexes) return 0;
    const std::lock_guard<std::mutex> lock(indexes->mutex);
    return indexes->indexes.size();
}

// Call once the child is the last one of parent, as Add gives it the highest ordinal.
void IndexChildAppended(const DOMNode* parent, const DOMNode* child) {
    Update(parent, [&](DocumentIndexes& d) {
        const short type = child->getNodeType();
        d.ForEachIndexOf(parent, [&](auto it) {
            ChildIndex& index = it->second;
            if (type == DOMNode::ENTITY_REFERENCE_NODE) index.unsure = true;
            if (type == DOMNode::ELEMENT_NODE && NameIs(child->getNodeName(), it->first.element)) {
                index.Add(const_cast<DOMNode*>(child), it->first.attribute);
            }
            return true;
        });
    });
}

void IndexNodeChanged(const DOMNode* node) {
    if (!node) return;
    // An attribute, or text inside one, changes its element's attributes.
    const DOMNode* element = node;
    if (element->getNodeType() != DOMNode::ATTRIBUTE_NODE) {
        const DOMNode* parent = element->getParentNode();
        if (parent && parent->getNodeType() == DOMNode::ATTRIBUTE_NODE) element = parent;
    }
    if (element->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
        // An attribute has no parent node, so its element is reached through the owner; an
        // unattached attribute gives null and ends the update below.
        element = static_cast<const xercesc::DOMAttr*>(element)->getOwnerElement();
    }
    if (!element || element->getNodeType() != DOMNode::ELEMENT_NODE) return;
    const DOMNode* parent = element->getParentNode();
    if (!parent) return;
    Update(parent, [&](DocumentIndexes& d) {
        d.ForEachIndexOf(parent, [&](auto it) {
            ChildIndex& index = it->second;
            const bool named = NameIs(element->getNodeName(), it->first.element);
            const auto entry = index.entries.find(element);
            // Add would rank the element last, wherever it stands among its siblings, so the index
            // is dropped instead and can be rebuilt by later scans.
            if (entry == index.entries.end()) return !named;  // newly named: its place is unknown
            index.Unplace(element, entry->second);
            if (!named) {
                index.entries.erase(entry);
                return true;
            }
            // The ordinal stays, so the element keeps its place in document order under the new
            // values.
            entry->second.values = ValuesOf(element, it->first.attribute);
            index.Place(const_cast<DOMNode*>(element), entry->second);
            return true;
        });
    });
}

// Takes any node of the document. The scan counts go too, so each lookup needs two long scans
// again before it is indexed.
void IndexDropAll(const DOMNode* node) {
    Update(node, [](DocumentIndexes& d) { d.Clear(); });
}

}  // namespace rzxml_private
