// The one forwarding recipe of the narrow (UTF-8) classes.
//
// A narrow member hands its arguments and a call of the wide member to
// Forward:
//
//   std::string CRzXMLElement2::GetAttribute(const std::string& name) const {
//       return Forward([&](auto&... a) { return Wide().GetAttribute(a...); }, name);
//   }
//
// Forward, inside one guarded region:
//   1. adapts every argument: UTF-8 text becomes UTF-16 (an out-parameter
//      text receives the wide result back in UTF-8 once the call succeeded),
//      a narrow object passes the wide object it holds, Keep(x) passes x
//      unchanged (texts that are bytes in both editions), AsWideStore(s)
//      passes a wide copy of a narrow store, anything else (numbers,
//      flags, buffers, streams) passes by reference;
//   2. calls the wide member;
//   3. converts the result: UTF-16 text to UTF-8, a wide handle to a new
//      narrow handle of its twin class, a vector of wide node handles to one
//      of narrow handles in the same order;
//   4. replaces a CRzXMLException2w by the narrow CRzXMLException2 (same
//      code, UTF-8 context and message, empty detail). Other exception types
//      pass unchanged.
#ifndef RZXML2_NARROW_RZNARROWFORWARD_H
#define RZXML2_NARROW_RZNARROWFORWARD_H

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "dom/RzXMLDomImpl.h"
#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLLeaf2.h"
#include "rzi/RzXMLNode2.h"

namespace rzxml_private {

// The wide class that a narrow class holds, and back. Data stores hold the
// wide implementation object itself.
template <class N> struct WideTwin;
template <class W> struct NarrowTwin { using type = W; };  // no twin: unchanged

#define RZXML2_NARROW_TWINS(N, W)                       \
    template <> struct WideTwin<N> { using type = W; }; \
    template <> struct NarrowTwin<W> { using type = N; };
RZXML2_NARROW_TWINS(rzi::CRzXMLNode2, rzi::CRzXMLNode2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLElement2, rzi::CRzXMLElement2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLAttr2, rzi::CRzXMLAttr2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLDocument2, rzi::CRzXMLDocument2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLPI2, rzi::CRzXMLPI2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLCDATA2, rzi::CRzXMLCDATA2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLComment2, rzi::CRzXMLComment2w)
RZXML2_NARROW_TWINS(rzi::CRzXMLElement2::element_iterator, rzi::CRzXMLElement2w::element_iterator)
RZXML2_NARROW_TWINS(rzi::CRzXMLElement2::attr_iterator, rzi::CRzXMLElement2w::attr_iterator)
#undef RZXML2_NARROW_TWINS
template <> struct WideTwin<rzi::CRzXMLData2> { using type = rzi::CRzXMLDataImpl2w; };

template <class N, class = void> struct HasWideTwin : std::false_type {};
template <class N> struct HasWideTwin<N, std::void_t<typename WideTwin<N>::type>> : std::true_type {};

// The library's access to the inside of the narrow classes.
struct NarrowAccess {
    // The wide object a narrow object holds, as its own wide class.
    template <class N>
    static auto& Wide(N& narrow) {
        using W = typename WideTwin<std::remove_const_t<N>>::type;
        using Ref = std::conditional_t<std::is_const_v<N>, const W&, W&>;
        if constexpr (std::is_same_v<std::remove_const_t<N>, rzi::CRzXMLData2>) {
            return static_cast<Ref>(*narrow.impl_);
        } else {
            return static_cast<Ref>(*narrow.wide_);
        }
    }

    // A new narrow object over a copy of wide (for a document: over wide's
    // tree, taken over without copying it again).
    template <class W>
    static typename NarrowTwin<std::decay_t<W>>::type Make(W&& wide) {
        using N = typename NarrowTwin<std::decay_t<W>>::type;
        using Plain = typename WideTwin<N>::type;
        if constexpr (std::is_same_v<Plain, rzi::CRzXMLDocument2w>) {
            if constexpr (std::is_rvalue_reference_v<W&&> && !std::is_const_v<std::remove_reference_t<W>>) {
                auto* tree = new rzi::CRzXMLDocumentImpl2w(std::move(HandleAccess::DocumentImpl(wide)));
                return N(new Plain(HandleAccess::AdoptDocument(tree)), typename N::AdoptWide{});
            }
        }
        return N(new Plain(wide), typename N::AdoptWide{});
    }

    // A new narrow object on the heap over a copy of wide.
    template <class W>
    static typename NarrowTwin<W>::type* New(const W& wide) {
        using N = typename NarrowTwin<W>::type;
        return new N(new W(wide), typename N::AdoptWide{});
    }

    // store's implementation becomes a copy of source's.
    static void CopyInto(rzi::CRzXMLData2& store, const rzi::CRzXMLDataImpl2w& source) {
        store.impl_ = std::make_unique<rzi::CRzXMLDataImpl2w>(source);
    }

    // this = other through the wide class's conversion from a node handle:
    // the wide typed conversion runs unguarded (an unbound source raises the
    // wide code 8), and on failure this keeps its wide object.
    template <class N>
    static void AssignTyped(N& self, const N& other) {
        using W = typename WideTwin<N>::type;
        if (&self == &other) return;
        self.wide_.reset(new W(static_cast<const rzi::CRzXMLNode2w&>(*other.wide_)));
    }
};

namespace narrow {

using rzi::wstring;

inline wstring ToWide(const std::string& text) { return rzi::gXMLImplUtils.TranscodeFromUTF8(text); }
inline std::string ToUTF8(const wstring& text) { return rzi::gXMLImplUtils.TransCodeToUTF8(text); }

// Runs f; a CRzXMLException2w leaving it is raised again as CRzXMLException2.
template <class F>
decltype(auto) Guarded(F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const rzi::CRzXMLException2w& e) {
        rzi::CRzXMLImplUtils2w::RethrowAsNarrow(e);
    }
}

// Marked arguments: Keep(x) passes x as it is (texts that are bytes in both
// editions: cipher texts, file names of the write operations);
// AsWideStore(store) hands a narrow store to a wide operation that takes a
// wide store facade: the operation works on a copy, and a store it may
// change receives the copy's tree back once it succeeded.
struct KeepTag {};
struct WideStoreTag {};
template <class Tag, class T>
struct Marked {
    T& value;
};
template <class T>
Marked<KeepTag, T> Keep(T& value) {
    return {value};
}
template <class S>
Marked<WideStoreTag, S> AsWideStore(S& store) {
    return {store};
}
template <class M, class Tag> struct IsMarked : std::false_type {};
template <class Tag, class T> struct IsMarked<Marked<Tag, T>, Tag> : std::true_type {};

// A new object made by make (an owning pointer), with the wide errors raised narrow.
template <class T, class Make>
std::unique_ptr<T> NewGuarded(Make&& make) {
    return Guarded([&] { return std::unique_ptr<T>(make()); });
}

// ---- argument adapters: Get() is what the wide member receives, Commit()
// hands an out-parameter's result back once the call has succeeded.

template <class T>
struct PassRef {
    static constexpr bool kOut = false;
    T& value;
    T& Get() { return value; }
    void Commit() {}
};

struct TextIn {
    static constexpr bool kOut = false;
    wstring wide;
    const wstring& Get() { return wide; }
    void Commit() {}
};

struct TextOut {
    static constexpr bool kOut = true;
    std::string& narrow;
    wstring wide;  // starts as the caller's text: the wide member may leave it as it is
    wstring& Get() { return wide; }
    void Commit() { narrow = ToUTF8(wide); }
};

template <class S>
struct StoreCopy {
    static constexpr bool kOut = !std::is_const_v<S>;
    S& narrow;
    std::unique_ptr<rzi::CRzXMLData2w> wide;  // on the heap: the adapter moves without copying the tree
    explicit StoreCopy(S& store) : narrow(store), wide(std::make_unique<rzi::CRzXMLData2w>()) {
        const rzi::CRzXMLDataImpl2w& source = NarrowAccess::Wide(store);
        if (source.HasRoot()) *wide->GetCRzXMLData2wImpl() = source;  // a store without root stays empty
    }
    rzi::CRzXMLData2w& Get() { return *wide; }
    void Commit() {
        if constexpr (kOut) NarrowAccess::CopyInto(narrow, *wide->GetCRzXMLData2wImpl());
    }
};


template <class T>
auto Adapt(T& arg) {
    using D = std::remove_const_t<T>;
    if constexpr (std::is_same_v<T, const std::string>) {
        return TextIn{ToWide(arg)};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return TextOut{arg, arg.empty() ? wstring() : ToWide(arg)};
    } else if constexpr (IsMarked<D, WideStoreTag>::value) {
        return StoreCopy<std::remove_reference_t<decltype(arg.value)>>(arg.value);
    } else if constexpr (IsMarked<D, KeepTag>::value) {
        return PassRef<std::remove_reference_t<decltype(arg.value)>>{arg.value};
    } else if constexpr (HasWideTwin<D>::value) {
        return PassRef<std::remove_reference_t<decltype(NarrowAccess::Wide(arg))>>{NarrowAccess::Wide(arg)};
    } else {
        return PassRef<T>{arg};
    }
}

// ---- result conversion

template <class W>
auto ToNarrow(W&& result) {
    using D = std::remove_cv_t<std::remove_reference_t<W>>;
    if constexpr (std::is_same_v<D, wstring>) {
        return ToUTF8(result);
    } else if constexpr (std::is_same_v<D, rzi::CRzXMLNode2w::NodeType>) {
        return static_cast<rzi::CRzXMLNode2::NodeType>(result);
    } else if constexpr (std::is_same_v<D, std::vector<rzi::CRzXMLNode2w>>) {
        std::vector<rzi::CRzXMLNode2> out;
        out.reserve(result.size());
        for (const rzi::CRzXMLNode2w& node : result) out.push_back(NarrowAccess::Make(node));
        return out;
    } else if constexpr (!std::is_same_v<typename NarrowTwin<D>::type, D>) {
        return NarrowAccess::Make(std::forward<W>(result));
    } else {
        return D(std::forward<W>(result));
    }
}

// The recipe: adapt the arguments, call, convert the result, all guarded.
template <class F, class... A>
decltype(auto) Forward(F&& call, A&&... args) {
    return Guarded([&]() -> decltype(auto) {
        std::tuple<decltype(Adapt(args))...> adapted{Adapt(args)...};
        return std::apply(
            [&](auto&... a) -> decltype(auto) {
                if constexpr (std::is_void_v<decltype(call(a.Get()...))>) {
                    call(a.Get()...);
                    (a.Commit(), ...);
                } else {
                    // Results leave by value without a named copy (a document
                    // copy is deep); no member has both a result and out-texts.
                    static_assert(!(std::decay_t<decltype(a)>::kOut || ...), "out-parameter with a result");
                    return ToNarrow(call(a.Get()...));
                }
            },
            adapted);
    });
}

}  // namespace narrow
}  // namespace rzxml_private

// The construction and assignment members shared by the narrow typed handles
// N over the wide handle W (implementation class WImpl): unbound, copy,
// typed conversion from a node handle, copy of a wide handle, adoption of a
// wide handle, and the unguarded typed assignment.
#define RZXML2_NARROW_TYPED_HANDLE(N, W, WImpl)                                                         \
    N::N() : CRzXMLNode2(new W(rzxml_private::HandleAccess::Wrap<W>(WImpl())), AdoptWide{}) {}          \
    N::N(const N& other) : CRzXMLNode2(new W(rzxml_private::NarrowAccess::Wide(other)), AdoptWide{}) {} \
    N::N(const CRzXMLNode2& node) : CRzXMLNode2(new W(*node.GetImpl()), AdoptWide{}) {}                 \
    N::N(const W& wide) : CRzXMLNode2(new W(wide), AdoptWide{}) {}                                      \
    N::N(CRzXMLNode2w* ownedWide, AdoptWide) : CRzXMLNode2(ownedWide, AdoptWide{}) {}                   \
    N::~N() = default;                                                                                  \
    N& N::operator=(const N& other) {                                                                   \
        rzxml_private::NarrowAccess::AssignTyped(*this, other);                                         \
        return *this;                                                                                   \
    }

#endif
