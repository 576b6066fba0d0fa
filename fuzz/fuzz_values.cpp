// Typed and binary value parsing of the store: any element text either
// reads as a value or is refused with the library's error, and a value read
// is written and read back unchanged.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "fuzz_support.h"
#include "rzi/RzXMLData2.h"

namespace {

using fuzz::wstring;

template <class T>
bool Same(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        return (std::isnan(a) && std::isnan(b)) || a == b;
    } else {
        return a == b;
    }
}

// Reads the element v as T; a value read round-trips through SetData.
template <class T>
void ReadTyped(rzi::CRzXMLData2w& store, const wstring& path) {
    T value{};
    if (fuzz::Refused([&] { store.GetData(value, path); })) return;
    rzi::CRzXMLData2w copy(store);
    copy.SetData(value, path);
    T back{};
    fuzz::Check(!fuzz::Refused([&] { copy.GetData(back, path); }), "a value the store wrote reads");
    fuzz::Check(Same(back, value), "a value read is written and read back unchanged");
}

void ReadBinary(rzi::CRzXMLData2w& store, const wstring& path, unsigned long room) {
    unsigned char buffer[512];
    unsigned long count = room;
    if (fuzz::Refused([&] { store.GetBinaryData(buffer, count, path); })) return;
    fuzz::Check(count <= room, "binary data fits the buffer");
    wstring text;
    fuzz::Refused([&] { store.GetBinaryData(text, path); });
    rzi::CRzXMLData2w copy(store);
    copy.SetBinaryData(buffer, count, path);
    unsigned char back[512];
    unsigned long backCount = room;
    copy.GetBinaryData(back, backCount, path);
    fuzz::Check(backCount == count && std::memcmp(back, buffer, count) == 0, "bytes read are written back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const unsigned long room = in.Byte() % 2 ? 512 : in.Byte() % 64;
    rzi::CRzXMLData2w store(fuzz::W("<r><v/></r>"));
    const wstring path = fuzz::W("v");
    // Text the writer could not write back (control characters) is refused.
    if (fuzz::Refused([&] { store.SetData(fuzz::Input::FromUTF8(in.Rest()), path); })) return 0;
    ReadTyped<long>(store, path);
    ReadTyped<unsigned long>(store, path);
    ReadTyped<double>(store, path);
    ReadTyped<float>(store, path);
    ReadBinary(store, path, room);
    return 0;
}
