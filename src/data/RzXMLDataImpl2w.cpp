// CRzXMLDataImpl2w: the data store's document, cursor and root flag, and
// every store operation.
//
// Paths are read in four ways: selection paths (XPath from the cursor),
// creation paths (CreateNodes), add paths (AddData) and reported paths
// (GetPath). A store "without cursor" is one whose cursor handle was never
// made or is an empty handle; no operation dereferences a missing cursor:
// reads then find nothing, and changes that need the cursor raise 1013
// "Cursor not Initialized" with the operation's context.
#include "rzi/RzXMLData2.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include "data/hexbincv.h"
#include "dom/RzAttributeValue.h"
#include "dom/RzChildIndex.h"
#include "dom/RzXMLDomImpl.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "frame/RzCipherCall.h"
#include "rzi/RzXMLLeaf2.h"

namespace rzi {

namespace {

using rzxml_private::HandleAccess;
using rzxml_private::kNodePolicy;
using rzxml_private::Raise;
using rzxml_private::RunGuarded;
using rzxml_private::GuardedCipherCall;
using namespace rzxml_private::error_codes;
using xercesc::DOMNode;

constexpr const char* kPathNotFound = "Path not found";
constexpr const char* kCursorNotInitialized = "Cursor not Initialized";
constexpr const char* kInvalidCreationPath = "Invalid Path:  Node not found";

// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kCreateNodesContext = "CRzXMLDataImpl2w::CreateNodes()";
constexpr const char* kAddDataContext = "CRzXMLDataImpl2::AddData";
constexpr const char* kGetDataContext = "CRzXMLDataImpl2w::GetData";
constexpr const char* kGetAttrContext = "CRzXMLDataImpl2w::GetAttr";
constexpr const char* kGetSubsetContext = "CRzXMLDataImpl2w::GetSubset";

bool IsElement(const DOMNode* node) { return node && node->getNodeType() == DOMNode::ELEMENT_NODE; }

// Runs a yes-or-no query: any failure inside it is the answer 0.
template <class F>
long ZeroOnFailure(F&& query) noexcept {
    try {
        return std::forward<F>(query)();
    } catch (...) {
        return 0;
    }
}

// Releases a node made for insertion when the operation ends before the node
// was attached, so that failed additions leave nothing behind in the document.
class ReleaseIfDetached {
public:
    explicit ReleaseIfDetached(DOMNode* node) : node_(node) {}
    ReleaseIfDetached(const ReleaseIfDetached&) = delete;
    ReleaseIfDetached& operator=(const ReleaseIfDetached&) = delete;
    ~ReleaseIfDetached() {
        if (node_ && !node_->getParentNode()) node_->release();
    }

private:
    DOMNode* node_;
};

// Text form and accepted range of each number type. Every number travels
// through double.
template <class T>
struct NumberTraits;
template <>
struct NumberTraits<long> {
    static constexpr unsigned long kWidth = 20, kPrecision = 0;
    static constexpr double kLowest = -2147483648.0, kHighest = 2147483647.0;
};
template <>
struct NumberTraits<unsigned long> {
    static constexpr unsigned long kWidth = 20, kPrecision = 0;
    static constexpr double kLowest = 0.0, kHighest = 4294967295.0;
};
template <>
struct NumberTraits<float> {
    static constexpr unsigned long kWidth = 150, kPrecision = 50;
    static constexpr double kLowest = -3.4028234663852886e+38, kHighest = 3.4028234663852886e+38;
};
template <>
struct NumberTraits<double> {
    static constexpr unsigned long kWidth = 370, kPrecision = 50;
    static constexpr double kLowest = -1.7976931348623157e+308, kHighest = 1.7976931348623157e+308;
};

template <class T>
wstring NumberText(T value) {
    wstring text;
    CRzXMLImplUtils2w::FormatDouble(NumberTraits<T>::kWidth, NumberTraits<T>::kPrecision,
                                    static_cast<double>(value), text);
    return text;
}

enum class NumberRead { kNoNumber, kOutOfRange, kStored };

// Reads text as a T; value changes only when the number lies in T's range
// (NaN never does).
template <class T>
NumberRead ReadNumber(const wstring& text, T& value) {
    double number = 0;
    if (!CRzXMLImplUtils2w::ParseDouble(NumberTraits<T>::kWidth, NumberTraits<T>::kPrecision, text, number)) {
        return NumberRead::kNoNumber;
    }
    if (!(number >= NumberTraits<T>::kLowest && number <= NumberTraits<T>::kHighest)) return NumberRead::kOutOfRange;
    value = static_cast<T>(number);
    return NumberRead::kStored;
}

// The kinds of markup items, found by node type among an element's children.
struct MarkupKind {
    DOMNode::NodeType nodeType;
    const char* addContext;
    const char* removeContext;   // context of the removal's missing-cursor error
    bool topLevelWithoutCursor;  // added to the document node when there is no cursor
};
constexpr MarkupKind kProcessingInstruction{DOMNode::PROCESSING_INSTRUCTION_NODE,
                                            "CRzXMLDataImpl2w::AddProcessingInstruction",
                                            "CRzXMLDataImpl2w::RemoveProcessingInstruction", true};
constexpr MarkupKind kComment{DOMNode::COMMENT_NODE, "CRzXMLDataImpl2w::AddComment",
                              "CRzXMLDataImpl2w::RemoveComment", true};
constexpr MarkupKind kCDATA{DOMNode::CDATA_SECTION_NODE, "CRzXMLDataImpl2w::AddCDATA",
                            "CRzXMLDataImpl2w::RemoveCDATA", false};

// The first node of the type from first on among its siblings.
// Whether the zero-terminated parser text equals value, unit for unit.
bool SameText(const XMLCh* text, const wstring& value) {
    if (!text) return value.empty();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (text[i] == 0 || static_cast<unsigned short>(text[i]) != value[i]) return false;
    }
    return text[value.size()] == 0;
}

DOMNode* FirstOfType(const DOMNode* first, DOMNode::NodeType type) {
    for (const DOMNode* node = first; node; node = node->getNextSibling()) {
        if (node->getNodeType() == type) return const_cast<DOMNode*>(node);
    }
    return nullptr;
}

DOMNode* FirstChildOfType(const DOMNode* parent, DOMNode::NodeType type) {
    return parent ? FirstOfType(parent->getFirstChild(), type) : nullptr;
}

std::vector<wstring> SplitAtSlashes(const wstring& path) {
    std::vector<wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == wstring::npos) break;
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

// True when a component of the creation path opens a bracket that no later
// "]" of the same component closes.
bool HasUnclosedBracket(const wstring& path) {
    for (const wstring& component : SplitAtSlashes(path)) {
        const std::size_t open = component.rfind('[');
        if (open != wstring::npos && component.find(']', open) == wstring::npos) return true;
    }
    return false;
}

}  // namespace

struct CRzXMLDataImpl2w::Internals {
    // The node under the cursor; null without cursor, and for a cursor that
    // is an empty handle. The empty-path forms of the element operations
    // tell the two apart: an empty handle is a cursor, whose operations
    // raise code 8.
    static DOMNode* CursorNode(const CRzXMLDataImpl2w& store) {
        return store.cursor_ ? HandleAccess::Node(*store.cursor_) : nullptr;
    }

    // A cursor step points the cursor's handle at the node; no new
    // implementation object is made.
    static void PlaceCursor(CRzXMLDataImpl2w& store, DOMNode* node) {
        if (store.cursor_) {
            if (!HandleAccess::Retarget(*store.cursor_, node)) *store.cursor_ = HandleAccess::MakeNode(node);
        } else {
            store.cursor_ = std::make_unique<CRzXMLNode2w>(HandleAccess::MakeNode(node));
        }
    }

    static xercesc::DOMDocument* DomDocument(const CRzXMLDataImpl2w& store) {
        return HandleAccess::DocumentImpl(store.document_).GetDOMDocument();
    }

    // First node that path selects from the cursor; null when none or
    // without cursor. XPath errors reach the caller.
    static DOMNode* SelectNode(const CRzXMLDataImpl2w& store, const wstring& path) {
        if (!CursorNode(store)) return nullptr;
        return HandleAccess::Node(store.cursor_->SelectSingleNode(path));
    }

    // Element selection: the selected node when it is an element, else null.
    static DOMNode* SelectElement(const CRzXMLDataImpl2w& store, const wstring& path) {
        DOMNode* node = SelectNode(store, path);
        return IsElement(node) ? node : nullptr;
    }

    static DOMNode* SelectElementOrRaise(const CRzXMLDataImpl2w& store, const wstring& path, const char* context) {
        DOMNode* node = SelectElement(store, path);
        if (!node) Raise(context, kErrorPath, kPathNotFound);
        return node;
    }

    static DOMNode* SelectNodeOrRaise(const CRzXMLDataImpl2w& store, const wstring& path, const char* context) {
        DOMNode* node = SelectNode(store, path);
        if (!node) Raise(context, kErrorPath, kPathNotFound);
        return node;
    }

    // Element lookup for a non-empty path, else the cursor's node. Without
    // cursor: null when noCursorContext is null (reads find nothing),
    // otherwise 1013 "Cursor not Initialized" with that context.
    static DOMNode* LookupOrCursor(const CRzXMLDataImpl2w& store, const wstring& path,
                                   const char* noCursorContext) {
        if (!path.empty()) return HandleAccess::Node(store.GetElementFromXPath(path));
        DOMNode* node = CursorNode(store);
        if (!node && noCursorContext) Raise(noCursorContext, kErrorPath, kCursorNotInitialized);
        return node;
    }

    static DOMNode* RequireCursor(const CRzXMLDataImpl2w& store, const char* context, unsigned long code,
                                  const char* message) {
        DOMNode* node = CursorNode(store);
        if (!node) Raise(context, code, message);
        return node;
    }

    // Loads text as the store's whole document and places the cursor on it.
    static void LoadDocument(CRzXMLDataImpl2w& store, const wstring& text) {
        store.document_.LoadXML(text);
        store.rootFlag_ = 1;
        store.CursorToRoot();
    }

    static void TakeDocument(CRzXMLDataImpl2w& store, const CRzXMLDocument2w& doc) {
        store.document_ = doc;
        store.rootFlag_ = 1;
        store.CursorToRoot();
    }

    // One cursor step: step(node) is the node to move to, or null.
    template <class Step>
    static long Move(CRzXMLDataImpl2w& store, Step step) {
        return ZeroOnFailure([&]() -> long {
            DOMNode* from = CursorNode(store);
            if (!from || !store.rootFlag_) return 0;
            DOMNode* to = step(from);
            if (!to) return 0;
            PlaceCursor(store, to);
            return 1;
        });
    }

    // Builds an element named name (CreateElement or CreateElementNS) and
    // appends it under the parent chosen by placement from the reference
    // element: the path's element, or the cursor's node for the empty path.
    template <class Create, class Placement>
    static void AddElement(CRzXMLDataImpl2w& store, const wstring& path, const char* noCursorContext,
                           const char* notFoundContext, Create create, Placement parentOf) {
        DOMNode* cursor = RequireCursor(store, noCursorContext, kErrorPositionMissing, "Position does not exist");
        CRzXMLElement2w element = create();
        ReleaseIfDetached guard(HandleAccess::Node(element));
        DOMNode* reference = path.empty() ? cursor : SelectElementOrRaise(store, path, notFoundContext);
        parentOf(HandleAccess::MakeNode(reference)).AppendChild(element);
    }

    // Text of the node that path selects (the cursor's node for the empty
    // path; nothing without cursor).
    static bool SubsetText(const CRzXMLDataImpl2w& store, const wstring& path, const char* context, bool formatted,
                           wstring& text) {
        DOMNode* node = path.empty() ? CursorNode(store) : SelectNodeOrRaise(store, path, context);
        if (!node) return false;
        const CRzXMLNode2w handle = HandleAccess::MakeNode(node);
        text = formatted ? handle.GetFormattedSubset() : handle.GetSubset();
        return true;
    }

    // The node to append for source's document element: the element itself
    // when it lives in another document (appending imports a deep copy),
    // a deep clone when source shares this store's document.
    static CRzXMLNode2w SourceRootCopy(const CRzXMLDataImpl2w& store, const CRzXMLDataImpl2w& source) {
        const CRzXMLNode2w root = HandleAccess::MakeNode(DomDocument(source)->getDocumentElement());
        if (HandleAccess::Node(root) && DomDocument(source) == DomDocument(store)) return root.Clone(true);
        return root;
    }

    template <class Create>
    static void AddMarkup(CRzXMLDataImpl2w& store, const MarkupKind& kind, const wstring& path, Create create) {
        RunGuarded(kind.addContext, kNodePolicy, [&] {
            DOMNode* item = HandleAccess::Node(create());
            ReleaseIfDetached guard(item);
            const CRzXMLNode2w itemHandle = HandleAccess::MakeNode(item);
            if (!path.empty()) {
                HandleAccess::MakeNode(SelectElementOrRaise(store, path, kind.addContext)).AppendChild(itemHandle);
            } else if (store.cursor_) {
                store.cursor_->AppendChild(itemHandle);
            } else if (kind.topLevelWithoutCursor) {
                store.document_.AppendChild(itemHandle);
            }
        });
    }

    static void RemoveMarkup(CRzXMLDataImpl2w& store, const MarkupKind& kind, const wstring& path) {
        DOMNode* parent = LookupOrCursor(store, path, kind.removeContext);
        DOMNode* item = FirstChildOfType(parent, kind.nodeType);
        if (item) HandleAccess::MakeNode(parent).RemoveChild(HandleAccess::MakeNode(item));
    }

    // Value of the first markup item of the kind under the lookup's element
    // (or the cursor's node); value unchanged when there is none.
    static void ReadMarkup(const CRzXMLDataImpl2w& store, const MarkupKind& kind, const wstring& path,
                           wstring& value) {
        DOMNode* item = FirstChildOfType(LookupOrCursor(store, path, nullptr), kind.nodeType);
        if (item) value = HandleAccess::MakeNode(item).GetValue();
    }

    // Writes value as the element value of a new element (add path) or of
    // the element the add path names.
    static void AddValue(CRzXMLDataImpl2w& store, const wstring& value, const wstring& path) {
        if (path.empty()) Raise(kAddDataContext, kErrorPath, "Empty Path not allowed in AddData()");
        DOMNode* cursor = RequireCursor(store, kAddDataContext, kErrorPath, kCursorNotInitialized);
        const std::size_t lastSlash = path.rfind('/');
        wstring parentPath;
        wstring name;
        if (lastSlash == wstring::npos) {
            name = path;
        } else if (lastSlash == 0) {
            parentPath = path;
        } else {
            parentPath = path.substr(0, lastSlash);
            name = path.substr(lastSlash + 1);
        }
        DOMNode* parent = parentPath.empty() ? (IsElement(cursor) ? cursor : nullptr) : SelectElement(store, parentPath);
        if (!parent) return;
        CRzXMLElement2w parentElement = HandleAccess::MakeElement(parent);
        if (lastSlash == 0) {
            parentElement.SetValue(value);
            return;
        }
        CRzXMLElement2w child = store.document_.CreateElement(name);
        ReleaseIfDetached guard(HandleAccess::Node(child));
        child.SetValue(value);
        parentElement.AppendChild(child);
    }
};

// ---------------------------------------------------------------------------
// Construction, assignment and document exchange

CRzXMLDataImpl2w::CRzXMLDataImpl2w() : rootFlag_(0) {}

CRzXMLDataImpl2w::CRzXMLDataImpl2w(const wstring& text) : rootFlag_(0) {
    RunGuarded("CRzXMLDataImpl2w::CRzXMLDataImpl2w(wstring)", kNodePolicy, [&] {
        if (!text.empty()) Internals::LoadDocument(*this, text);
    });
}

CRzXMLDataImpl2w::CRzXMLDataImpl2w(const CRzXMLDataImpl2w& other) : rootFlag_(0) {
    RunGuarded("CRzXMLDataImpl2w::CRzXMLDataImpl2w(inCRzXMLDataImpl2w)", kNodePolicy, [&] {
        document_ = other.document_;
        rootFlag_ = other.rootFlag_;
        if (rootFlag_) CursorToRoot();
    });
}

CRzXMLDataImpl2w::~CRzXMLDataImpl2w() = default;

CRzXMLDataImpl2w& CRzXMLDataImpl2w::operator=(const wstring& text) {
    Internals::LoadDocument(*this, text);
    return *this;
}

CRzXMLDataImpl2w& CRzXMLDataImpl2w::operator=(const CRzXMLDataImpl2w& other) {
    if (&other == this) return *this;
    RunGuarded("CRzXMLDataImpl2w::operator=(inCRzXMLDataImpl2w)", kNodePolicy, [&] {
        if (!other.rootFlag_) Raise("CRzXMLDataImpl::operator= ()", kErrorNoRhsRoot, "Error getting RHS Root Element");
        Internals::TakeDocument(*this, other.document_);
    });
    return *this;
}

long CRzXMLDataImpl2w::SetDocument(const CRzXMLDocument2w& doc) {
    document_ = doc;
    rootFlag_ = 1;
    return CursorToRoot();
}

CRzXMLDocument2w& CRzXMLDataImpl2w::GetDocument() { return document_; }

long CRzXMLDataImpl2w::HasRoot() const { return rootFlag_ ? 1 : 0; }

// ---------------------------------------------------------------------------
// Creation paths

long CRzXMLDataImpl2w::ParsePath(wstring& path, RzXMLData2_NodePosList& list) {
    if (path.empty()) return 1;
    std::vector<wstring> components = SplitAtSlashes(path);
    list.isAbsolute = path[0] == '/' ? 1 : 0;
    // A leading "/" leaves an empty text before it, which is no component.
    for (std::size_t i = list.isAbsolute ? 1 : 0; i < components.size(); ++i) {
        RzXMLData2_Node node;
        HandleAttributes(&node, components[i]);
        list.nodes.push_back(std::move(node));
    }
    return 1;
}

void CRzXMLDataImpl2w::HandleAttributes(RzXMLData2_Node* node, wstring component) {
    std::size_t open = component.find('[');
    node->name = component.substr(0, open);
    while (open != wstring::npos) {
        const std::size_t close = component.find(']', open);
        if (close == wstring::npos) break;  // an unclosed bracket ends the predicates
        const wstring content = component.substr(open + 1, close - open - 1);
        const std::size_t equals = content.find('=');
        if (equals != wstring::npos) {
            // The unit after "=" and the last unit are the quote marks. When
            // they leave no room between them the value is empty.
            RzXMLData2_Attribute attribute;
            attribute.name = content.substr(0, equals);
            if (equals + 3 <= content.size()) attribute.value = content.substr(equals + 2, content.size() - equals - 3);
            node->attributes.push_back(std::move(attribute));
        }
        open = component.find('[', close);
    }
}

namespace {

std::u16string_view View(const wstring& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

// The first element child of parent that matches component; a long list of
// children is read through its index by the first attribute of the
// component (the candidates still have to match).
template <class Matches>
DOMNode* FirstMatchingChild(DOMNode* parent, const RzXMLData2_Node& component, Matches&& matches) {
    const bool indexable = !component.attributes.empty();
    if (indexable) {
        std::vector<DOMNode*> candidates;
        const rzxml_private::IndexAnswer answer = rzxml_private::IndexedChildren(
            parent, View(component.name), View(component.attributes.front().name),
            View(component.attributes.front().value), candidates);
        if (answer == rzxml_private::IndexAnswer::kFound) {
            for (DOMNode* child : candidates) {
                if (matches(child, component)) return child;
            }
            return nullptr;
        }
    }
    std::size_t scanned = 0;
    DOMNode* child = CRzXMLImplUtils2w::GetFirstChildElement(parent);
    for (; child && !matches(child, component); child = CRzXMLImplUtils2w::GetNextElementSibling(child)) ++scanned;
    if (indexable) {
        rzxml_private::NoteChildrenScanned(parent, View(component.name), View(component.attributes.front().name),
                                           scanned);
    }
    return child;
}

}  // namespace

// Existing elements are followed with *current; from the first component
// that has no matching element on, each component is created below the one
// made before. A loop rather than recursion, so that a long path cannot
// exhaust the stack.
long CRzXMLDataImpl2w::RecursePath(CRzXMLElement2w* current, const RzXMLData2_NodePosList& list, long index) {
    if (list.nodes.empty() || index < 0 || static_cast<std::size_t>(index) >= list.nodes.size()) return 0;

    // Names and values are compared where they are, without copies.
    const auto matches = [](const DOMNode* child, const RzXMLData2_Node& component) {
        if (!SameText(child->getNodeName(), component.name)) return false;
        const auto* element = static_cast<const xercesc::DOMElement*>(child);
        for (const RzXMLData2_Attribute& predicate : component.attributes) {
            const xercesc::DOMAttr* attribute = element->getAttributeNode(rzxml_private::ToXMLCh(predicate.name));
            if (!attribute || !SameText(rzxml_private::AttributeValue(attribute), predicate.value)) return false;
        }
        return true;
    };

    CRzXMLElement2w* parent = current;
    CRzXMLElement2w lastCreated(*current);
    for (std::size_t i = static_cast<std::size_t>(index); i < list.nodes.size(); ++i) {
        const RzXMLData2_Node& component = list.nodes[i];
        if (parent == current) {
            if (DOMNode* child = FirstMatchingChild(HandleAccess::Node(*current), component, matches)) {
                *current = HandleAccess::MakeElement(child);
                continue;
            }
        }
        CRzXMLElement2w created = document_.CreateElement(component.name);
        {
            ReleaseIfDetached guard(HandleAccess::Node(created));
            parent->AppendChild(created);
        }
        for (const RzXMLData2_Attribute& predicate : component.attributes) {
            created.SetAttribute(predicate.name, predicate.value);
        }
        lastCreated = created;
        parent = &lastCreated;
    }
    return 1;
}

CRzXMLDataImpl2w& CRzXMLDataImpl2w::CreateNodes(wstring path) {
    if (path.empty()) return *this;
    if (HasUnclosedBracket(path)) Raise(kCreateNodesContext, kErrorPath, kInvalidCreationPath);
    RzXMLData2_NodePosList list;
    ParsePath(path, list);

    CRzXMLElement2w start = HandleAccess::MakeElement(nullptr);
    if (!list.isAbsolute) {
        DOMNode* cursor = Internals::RequireCursor(*this, kCreateNodesContext, kErrorPath, kCursorNotInitialized);
        if (!IsElement(cursor)) Raise(kCreateNodesContext, kErrorPath, kInvalidCreationPath);
        start = HandleAccess::MakeElement(cursor);
    } else {
        if (!rootFlag_) {
            AddRootNode(list.nodes.front().name);
        } else {
            DOMNode* root = Internals::DomDocument(*this)->getDocumentElement();
            if (!root || !SameText(root->getNodeName(), list.nodes.front().name)) {
                Raise(kCreateNodesContext, kErrorPath, kInvalidCreationPath);
            }
        }
        start = HandleAccess::MakeElement(Internals::DomDocument(*this)->getDocumentElement());
        list.nodes.erase(list.nodes.begin());
    }
    if (!list.nodes.empty() && !RecursePath(&start, list, 0)) {
        Raise(kCreateNodesContext, kErrorPath, kInvalidCreationPath);
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Path resolution, tree building and queries

CRzXMLNode2w CRzXMLDataImpl2w::GetElementFromXPath(const wstring& path) const {
    constexpr const char* kContext = "CRzXMLDataImpl2w::GetElementFromXPath";
    if (!Internals::CursorNode(*this)) Raise(kContext, kErrorPath, kPathNotFound);
    CRzXMLNode2w node = cursor_->SelectSingleNode(path);
    const DOMNode* selected = HandleAccess::Node(node);
    if (!selected) Raise(kContext, kErrorPath, kPathNotFound);
    if (!IsElement(selected)) Raise(kContext, kErrorPath, "Path does not resolve to an Element Node");
    return node;
}

void CRzXMLDataImpl2w::AddRootNode(const wstring& name) {
    RunGuarded("CRzXMLDataImpl2w::AddRootNode", kNodePolicy, [&] {
        if (rootFlag_) Raise("CRzXMLDataImpl2w::AddRootNode()", kErrorRootExists, "Root node already exists");
        CRzXMLElement2w root = document_.CreateElement(name);
        {
            ReleaseIfDetached guard(HandleAccess::Node(root));
            document_.AppendChild(root);
        }
        rootFlag_ = 1;
        CursorToRoot();
    });
}

void CRzXMLDataImpl2w::AddChildNode(const wstring& name, const wstring& path) {
    Internals::AddElement(
        *this, path, "CRzXMLDataImpl::AddChildNode()", "CRzXMLDataImpl2w::AddChildNode",
        [&] { return document_.CreateElement(name); }, [](const CRzXMLNode2w& reference) { return reference; });
}

void CRzXMLDataImpl2w::AddChildNodeNS(const wstring& qualifiedName, const wstring& namespaceURI,
                                      const wstring& path) {
    constexpr const char* kContext = "CRzXMLDataImpl2w::AddChildNodeNS";
    Internals::AddElement(
        *this, path, kContext, kContext, [&] { return document_.CreateElementNS(qualifiedName, namespaceURI); },
        [](const CRzXMLNode2w& reference) { return reference; });
}

void CRzXMLDataImpl2w::AddSiblingNode(const wstring& name, const wstring& path) {
    constexpr const char* kContext = "CRzXMLDataImpl2w::AddSiblingNode";
    Internals::AddElement(
        *this, path, kContext, kContext, [&] { return document_.CreateElement(name); },
        [](const CRzXMLNode2w& reference) { return reference.GetParent(); });
}

void CRzXMLDataImpl2w::RemoveData(const wstring& path) {
    constexpr const char* kContext = "CRzXMLDataImpl2w::RemoveData";
    if (!rootFlag_) return;
    // The root flag follows the document element: removing a top-level
    // comment or processing instruction leaves the store with its root.
    const DOMNode* root = Internals::DomDocument(*this)->getDocumentElement();
    const DOMNode* removed = nullptr;
    if (!path.empty()) {
        const CRzXMLNode2w node = HandleAccess::MakeNode(Internals::SelectNodeOrRaise(*this, path, kContext));
        node.GetParent().RemoveChild(node);
        removed = HandleAccess::Node(node);
    } else {
        Internals::RequireCursor(*this, kContext, kErrorPath, kCursorNotInitialized);
        const CRzXMLNode2w node = *cursor_;
        CRzXMLNode2w parent = node.GetParent();
        parent.RemoveChild(node);
        *cursor_ = parent;
        removed = HandleAccess::Node(node);
    }
    if (root && removed == root) rootFlag_ = 0;
}

void CRzXMLDataImpl2w::RemoveAttr(const wstring& name, const wstring& path) {
    DOMNode* node = Internals::LookupOrCursor(*this, path, "CRzXMLDataImpl2w::RemoveAttr");
    HandleAccess::MakeElement(IsElement(node) ? node : nullptr).RemoveAttribute(name);
}

long CRzXMLDataImpl2w::PathExists(const wstring& path) const {
    return ZeroOnFailure([&]() -> long {
        if (!rootFlag_ || path.empty()) return 0;
        return Internals::SelectElement(*this, path) ? 1 : 0;
    });
}

long CRzXMLDataImpl2w::HasChildren(const wstring& path) const {
    if (!rootFlag_) return 0;
    const DOMNode* node = path.empty() ? Internals::CursorNode(*this) : Internals::SelectElement(*this, path);
    return node && node->hasChildNodes() ? 1 : 0;
}

long CRzXMLDataImpl2w::HasChildElement(const wstring& path) const {
    if (!rootFlag_) return 0;
    // The cursor's node as an element: unbound on the document node.
    if (path.empty()) return cursor_ && !CRzXMLElement2w(*cursor_).empty() ? 1 : 0;
    const DOMNode* node = Internals::SelectElement(*this, path);
    return node && CRzXMLImplUtils2w::GetFirstChildElement(node) ? 1 : 0;
}

long CRzXMLDataImpl2w::HasAttr(const wstring& name, const wstring& path) {
    return ZeroOnFailure([&]() -> long {
        const DOMNode* node = Internals::LookupOrCursor(*this, path, nullptr);
        if (!IsElement(node)) return 0;
        return static_cast<const xercesc::DOMElement*>(node)->getAttributeNode(rzxml_private::ToXMLCh(name)) ? 1 : 0;
    });
}

void CRzXMLDataImpl2w::GetNumChildren(unsigned long& count, const wstring& path) {
    if (!path.empty()) {
        unsigned long children = 0;
        for (const DOMNode* child = HandleAccess::Node(GetElementFromXPath(path))->getFirstChild(); child;
             child = child->getNextSibling()) {
            ++children;
        }
        count = children;
        return;
    }
    if (!cursor_) {
        count = 0;
        return;
    }
    // Counted with the element iterator of the cursor's node as an element,
    // which is unbound on the document node.
    CRzXMLElement2w element(*cursor_);
    unsigned long children = 0;
    for (auto it = element.begin(), end = element.end(); it != end; ++it) ++children;
    count = children;
}

// ---------------------------------------------------------------------------
// Values

void CRzXMLDataImpl2w::AddData(const wstring& value, const wstring& path) { Internals::AddValue(*this, value, path); }
void CRzXMLDataImpl2w::AddData(double value, const wstring& path) { AddData(NumberText(value), path); }
void CRzXMLDataImpl2w::AddData(float value, const wstring& path) { AddData(NumberText(value), path); }
void CRzXMLDataImpl2w::AddData(unsigned long value, const wstring& path) { AddData(NumberText(value), path); }
void CRzXMLDataImpl2w::AddData(long value, const wstring& path) { AddData(NumberText(value), path); }

void CRzXMLDataImpl2w::SetData(const wstring& value, const wstring& path) {
    if (!path.empty()) {
        HandleAccess::MakeElement(HandleAccess::Node(GetElementFromXPath(path))).SetValue(value);
        return;
    }
    Internals::RequireCursor(*this, "CRzXMLDataImpl2w::SetData", kErrorPath, kCursorNotInitialized);
    CRzXMLElement2w(*cursor_).SetValue(value);
}
void CRzXMLDataImpl2w::SetData(double value, const wstring& path) { SetData(NumberText(value), path); }
void CRzXMLDataImpl2w::SetData(float value, const wstring& path) { SetData(NumberText(value), path); }
void CRzXMLDataImpl2w::SetData(unsigned long value, const wstring& path) { SetData(NumberText(value), path); }
void CRzXMLDataImpl2w::SetData(long value, const wstring& path) { SetData(NumberText(value), path); }

void CRzXMLDataImpl2w::GetData(wstring& value, const wstring& path) const {
    if (!path.empty()) {
        value = HandleAccess::MakeElement(Internals::SelectElementOrRaise(*this, path, kGetDataContext)).GetValue();
        return;
    }
    if (cursor_) value = cursor_->GetValue();
}

namespace {

// Typed reads over the string forms.
template <class T>
void GetNumber(const CRzXMLDataImpl2w& store, T& value, const wstring& path) {
    wstring text;
    store.GetData(text, path);
    if (ReadNumber(text, value) == NumberRead::kNoNumber) {
        Raise("CRzXMLDataImpl::GetData()", kErrorDataConversion, "Data conversion error");
    }
}

template <class T>
void GetAttrNumber(const CRzXMLDataImpl2w& store, const wstring& name, T& value, const wstring& path) {
    wstring text;
    store.GetAttr(name, text, path);
    ReadNumber(text, value);
}

}  // namespace

void CRzXMLDataImpl2w::GetData(double& value, const wstring& path) const { GetNumber(*this, value, path); }
void CRzXMLDataImpl2w::GetData(float& value, const wstring& path) const { GetNumber(*this, value, path); }
void CRzXMLDataImpl2w::GetData(unsigned long& value, const wstring& path) const { GetNumber(*this, value, path); }
void CRzXMLDataImpl2w::GetData(long& value, const wstring& path) const { GetNumber(*this, value, path); }

void CRzXMLDataImpl2w::SetAttr(const wstring& name, const wstring& value, const wstring& path) {
    if (!path.empty()) {
        HandleAccess::MakeElement(HandleAccess::Node(GetElementFromXPath(path))).SetAttribute(name, value);
        return;
    }
    if (cursor_) CRzXMLElement2w(*cursor_).SetAttribute(name, value);
}
void CRzXMLDataImpl2w::SetAttr(const wstring& name, double value, const wstring& path) {
    SetAttr(name, NumberText(value), path);
}
void CRzXMLDataImpl2w::SetAttr(const wstring& name, float value, const wstring& path) {
    SetAttr(name, NumberText(value), path);
}
void CRzXMLDataImpl2w::SetAttr(const wstring& name, unsigned long value, const wstring& path) {
    SetAttr(name, NumberText(value), path);
}
void CRzXMLDataImpl2w::SetAttr(const wstring& name, long value, const wstring& path) {
    SetAttr(name, NumberText(value), path);
}

void CRzXMLDataImpl2w::GetAttr(const wstring& name, wstring& value, const wstring& path) const {
    if (!path.empty()) {
        value = HandleAccess::MakeElement(Internals::SelectElementOrRaise(*this, path, kGetAttrContext))
                    .GetAttribute(name);
        return;
    }
    if (cursor_) value = CRzXMLElement2w(*cursor_).GetAttribute(name);
}
void CRzXMLDataImpl2w::GetAttr(const wstring& name, double& value, const wstring& path) const {
    GetAttrNumber(*this, name, value, path);
}
void CRzXMLDataImpl2w::GetAttr(const wstring& name, float& value, const wstring& path) const {
    GetAttrNumber(*this, name, value, path);
}
void CRzXMLDataImpl2w::GetAttr(const wstring& name, unsigned long& value, const wstring& path) const {
    GetAttrNumber(*this, name, value, path);
}
void CRzXMLDataImpl2w::GetAttr(const wstring& name, long& value, const wstring& path) const {
    GetAttrNumber(*this, name, value, path);
}

// ---------------------------------------------------------------------------
// Binary values

void CRzXMLDataImpl2w::AddBinaryData(const wstring& data, const wstring& path) {
    AddData(rzxml_private::hexbincv::Encode(gXMLImplUtils.TransCodeToUTF8(data)), path);
}

void CRzXMLDataImpl2w::AddBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path) {
    AddData(rzxml_private::hexbincv::Encode(bytes, bytes ? count : 0), path);
}

void CRzXMLDataImpl2w::SetBinaryData(const wstring& data, const wstring& path) {
    SetData(rzxml_private::hexbincv::Encode(gXMLImplUtils.TransCodeToUTF8(data)), path);
}

void CRzXMLDataImpl2w::SetBinaryData(const unsigned char* bytes, unsigned long count, const wstring& path) {
    SetData(rzxml_private::hexbincv::Encode(bytes, bytes ? count : 0), path);
}

void CRzXMLDataImpl2w::GetBinaryData(wstring& data, const wstring& path) const {
    wstring text;
    GetData(text, path);
    data = gXMLImplUtils.TranscodeFromUTF8(rzxml_private::hexbincv::Decode(text));
}

void CRzXMLDataImpl2w::GetBinaryData(unsigned char* buffer, unsigned long& count, const wstring& path) const {
    wstring text;
    GetData(text, path);
    const std::string bytes = rzxml_private::hexbincv::Decode(text);
    if (!buffer) {
        count = 0;  // no room at all: nothing is received
        return;
    }
    const unsigned long copied = bytes.size() <= count ? static_cast<unsigned long>(bytes.size()) : count;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(copied), buffer);
    if (bytes.size() <= count) count = copied;
}

// ---------------------------------------------------------------------------
// Cursor

long CRzXMLDataImpl2w::CursorTo(const wstring& path) {
    return ZeroOnFailure([&]() -> long {
        if (path.empty()) return 0;
        Internals::PlaceCursor(*this, HandleAccess::Node(GetElementFromXPath(path)));
        return 1;
    });
}

long CRzXMLDataImpl2w::CursorToRoot() {
    return ZeroOnFailure([&]() -> long {
        if (!rootFlag_) return 0;
        Internals::PlaceCursor(*this, Internals::DomDocument(*this)->getDocumentElement());
        return 1;
    });
}

long CRzXMLDataImpl2w::CursorToFirstChild() {
    return Internals::Move(*this, [](const DOMNode* n) { return CRzXMLImplUtils2w::GetFirstChildElement(n); });
}

long CRzXMLDataImpl2w::CursorToLastChild() {
    return Internals::Move(*this, [](const DOMNode* n) { return CRzXMLImplUtils2w::GetLastChildElement(n); });
}

long CRzXMLDataImpl2w::CursorToNextSibling() {
    return Internals::Move(*this, [](const DOMNode* n) { return CRzXMLImplUtils2w::GetNextElementSibling(n); });
}

long CRzXMLDataImpl2w::CursorToPreviousSibling() {
    return Internals::Move(*this, [](const DOMNode* n) { return CRzXMLImplUtils2w::GetPreviousElementSibling(n); });
}

long CRzXMLDataImpl2w::CursorToParent() {
    return ZeroOnFailure([&]() -> long {
        if (!Internals::CursorNode(*this) || !rootFlag_) return 0;
        *cursor_ = cursor_->GetParent();  // from the document node: an empty handle
        return 1;
    });
}

const wstring CRzXMLDataImpl2w::GetIndexValue(const xercesc::DOMNode* node) const {
    static const XMLCh kIndexAttribute[] = u"_rzxmlidx";
    if (!IsElement(node)) return wstring();
    return rzxml_private::FromXMLCh(static_cast<const xercesc::DOMElement*>(node)->getAttribute(kIndexAttribute));
}

wstring CRzXMLDataImpl2w::GetPath() const {
    // Only elements have a reported path; a cursor on any other node (or
    // none) reports the empty text.
    const DOMNode* node = Internals::CursorNode(*this);
    if (!IsElement(node)) return wstring();
    std::vector<wstring> steps;  // from the cursor up
    for (; IsElement(node); node = node->getParentNode()) {
        wstring step(1, '/');
        step += rzxml_private::FromXMLCh(node->getNodeName());
        const wstring index = GetIndexValue(node);
        if (!index.empty()) {
            step.push_back('[');
            step += index;
            step.push_back(']');
        }
        steps.push_back(std::move(step));
    }
    wstring path;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) path += *step;
    return path;
}

wstring CRzXMLDataImpl2w::GetNodeAtCursor() const {
    if (!cursor_) return wstring();
    return CRzXMLElement2w(*cursor_).GetName();
}

CRzXMLNode2w CRzXMLDataImpl2w::GetCursor() {
    if (!cursor_) Raise("CRzXMLDataImpl2w::GetCursor", kErrorCursorNull, "cursor is NULL");
    return HandleAccess::MakeNode(Internals::CursorNode(*this));  // empty when the cursor is
}

void CRzXMLDataImpl2w::SetCursor(const CRzXMLNode2w& node) {
    constexpr const char* kContext = "CRzXMLDataImpl2w::SetCursor";
    DOMNode* target = HandleAccess::Node(node);
    if (!target) Raise(kContext, kErrorCursorNull, "input node is NULL");
    // The node must belong to the store's own document (a document node
    // belongs to itself), whether or not the cursor exists yet.
    if (rzxml_private::DocumentOf(target) != Internals::DomDocument(*this)) {
        Raise(kContext, kErrorForeignNode, "input node must be from the same DOM document");
    }
    Internals::PlaceCursor(*this, target);
}

// ---------------------------------------------------------------------------
// Subsets

void CRzXMLDataImpl2w::GetSubset(wstring& text, const wstring& path) const {
    if (rootFlag_) Internals::SubsetText(*this, path, kGetSubsetContext, false, text);
}

void CRzXMLDataImpl2w::GetFormattedSubset(wstring& text, const wstring& path) const {
    if (rootFlag_) Internals::SubsetText(*this, path, "CRzXMLDataImpl2w::GetFormattedSubset", true, text);
}

void CRzXMLDataImpl2w::GetSubset(CRzXMLDataImpl2w& target, const wstring& path) const {
    wstring text;
    if (!path.empty() || rootFlag_) Internals::SubsetText(*this, path, kGetSubsetContext, false, text);
    target.AppendSubset(text, wstring());
}

void CRzXMLDataImpl2w::AppendSubset(const wstring& text, const wstring& path) {
    if (!path.empty()) {
        GetElementFromXPath(path).AppendSubset(text);
    } else if (!rootFlag_) {
        Internals::LoadDocument(*this, text);
    } else {
        Internals::RequireCursor(*this, "CRzXMLDataImpl2w::AppendSubset", kErrorPath, kCursorNotInitialized);
        cursor_->AppendSubset(text);
    }
}

void CRzXMLDataImpl2w::AppendSubset(const CRzXMLDataImpl2w& source, const wstring& path) {
    if (!source.rootFlag_) return;
    if (!path.empty()) {
        GetElementFromXPath(path).AppendChild(Internals::SourceRootCopy(*this, source));
    } else if (!rootFlag_) {
        Internals::TakeDocument(*this, source.document_);
    } else {
        Internals::RequireCursor(*this, "CRzXMLDataImpl2w::AppendSubset", kErrorPath, kCursorNotInitialized);
        cursor_->AppendChild(Internals::SourceRootCopy(*this, source));
    }
}

void CRzXMLDataImpl2w::GetUTF8Subset(std::string& utf8) const {
    utf8 = gXMLImplUtils.TransCodeToUTF8(document_.GetSubset());
}

void CRzXMLDataImpl2w::AppendUTF8Subset(const std::string& utf8) {
    AppendSubset(gXMLImplUtils.TranscodeFromUTF8(utf8), wstring());
}

// ---------------------------------------------------------------------------
// Markup items

void CRzXMLDataImpl2w::AddProcessingInstruction(const wstring& target, const wstring& data, const wstring& path) {
    Internals::AddMarkup(*this, kProcessingInstruction, path, [&] { return document_.CreatePI(target, data); });
}

void CRzXMLDataImpl2w::AddComment(const wstring& comment, const wstring& path) {
    Internals::AddMarkup(*this, kComment, path, [&] { return document_.CreateComment(comment); });
}

void CRzXMLDataImpl2w::AddCDATA(const wstring& data, const wstring& path) {
    Internals::AddMarkup(*this, kCDATA, path, [&] { return document_.CreateCDATA(data); });
}

void CRzXMLDataImpl2w::GetProcessingInstruction(wstring& target, wstring& data, const wstring& path) const {
    constexpr const char* kContext = "CRzXMLDataImpl2w::GetProcessingInstruction";
    // The children of the cursor's node as an element (unbound on the
    // document node) or of the selected element.
    const DOMNode* first = nullptr;
    if (!path.empty()) {
        first = Internals::SelectElementOrRaise(*this, path, kContext)->getFirstChild();
    } else if (cursor_) {
        first = HandleAccess::Node(CRzXMLElement2w(*cursor_).GetFirstChild());
    }
    DOMNode* item = FirstOfType(first, kProcessingInstruction.nodeType);
    if (!item) return;
    const CRzXMLNode2w handle = HandleAccess::MakeNode(item);
    target = handle.GetName();
    data = handle.GetValue();
}

void CRzXMLDataImpl2w::GetComment(wstring& comment, const wstring& path) {
    Internals::ReadMarkup(*this, kComment, path, comment);
}

void CRzXMLDataImpl2w::GetCDATA(wstring& data, const wstring& path) {
    if (!path.empty() && !Internals::CursorNode(*this)) Raise("CRzXMLDataImpl2w::GetCDATA", kErrorPath, kPathNotFound);
    Internals::ReadMarkup(*this, kCDATA, path, data);
}

void CRzXMLDataImpl2w::RemoveProcessingInstruction(const wstring& /*target*/, const wstring& path) {
    // The first processing instruction goes, whatever its target.
    Internals::RemoveMarkup(*this, kProcessingInstruction, path);
}

void CRzXMLDataImpl2w::RemoveComment(const wstring& path) { Internals::RemoveMarkup(*this, kComment, path); }

void CRzXMLDataImpl2w::RemoveCDATA(const wstring& path) { Internals::RemoveMarkup(*this, kCDATA, path); }

// ---------------------------------------------------------------------------
// Files and cipher text

void CRzXMLDataImpl2w::ReadFromFile(const wstring& fileName) {
    document_.Load(fileName);
    rootFlag_ = 1;
    CursorToRoot();
}

void CRzXMLDataImpl2w::WriteToFile(const std::string& fileName, long overwrite) {
    document_.WriteToFile(fileName, overwrite);
}

void CRzXMLDataImpl2w::WriteToFileBinary(const std::string& fileName, long overwrite) const {
    document_.WriteToFileBinary(fileName, overwrite);
}

void CRzXMLDataImpl2w::ReadFromEncryptedFile(const wstring& fileName, const wstring& key) {
    // A cipher failure arrives with the cipher's context; anything else
    // unexpected is named by the store's operation, as in every operation.
    const wstring text = GuardedCipherCall("CRzXMLDataImpl2w::ReadFromEncryptedFile", key,
                                           [&](CRzAESW& cipher) { return cipher.DecryptFileToBuffer(fileName); });
    Internals::LoadDocument(*this, text);
}

void CRzXMLDataImpl2w::WriteToEncryptedFile(const std::string& fileName, long overwrite, const wstring& key) {
    document_.WriteToEncryptedFile(fileName, overwrite, key);
}

void CRzXMLDataImpl2w::GetEncryptedSubset(std::string& cipherText, const wstring& key, const wstring& path) {
    cipherText.clear();
    wstring text;
    GetSubset(text, path);
    if (text.empty()) return;
    cipherText = GuardedCipherCall("CRzXMLDataImpl2w::GetEncryptedSubset", key,
                                   [&](CRzAESW& cipher) { return cipher.EncryptString(text); });
}

void CRzXMLDataImpl2w::AppendEncryptedSubset(const std::string& cipherText, const wstring& key,
                                             const wstring& path) {
    // Empty cipher text is the empty text; its key is not looked at.
    const auto decrypt = [&](CRzAESW& cipher) { return cipher.DecryptString(cipherText); };
    const wstring text =
        cipherText.empty() ? wstring() : GuardedCipherCall("CRzXMLDataImpl2w::AppendEncryptedSubset", key, decrypt);
    AppendSubset(text, path);
}

}  // namespace rzi
