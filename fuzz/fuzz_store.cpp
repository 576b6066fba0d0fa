// Store operations on random paths and values: a value written is read
// back, and the store's text loads again and is then written unchanged.
#include "fuzz_support.h"
#include "rzi/RzXMLData2.h"

namespace {

using fuzz::wstring;

// A value written to an element with no child elements reads back as
// written (mixed content reads differently, by design).
bool PlainElement(rzi::CRzXMLData2w& store, const wstring& path) {
    long children = 1;
    return !fuzz::Refused([&] { children = store.HasChildElement(path); }) && children == 0;
}

void RunOperation(rzi::CRzXMLData2w& store, fuzz::Input& in) {
    const std::uint8_t op = in.Byte() % 7;
    const wstring path = in.Text();
    switch (op) {
        case 0: {
            const wstring value = in.Units();
            if (fuzz::Refused([&] { store.SetData(value, path); }) || !PlainElement(store, path)) return;
            wstring back;
            fuzz::Check(!fuzz::Refused([&] { store.GetData(back, path); }), "a written element reads");
            fuzz::CheckEqual(value, back, "a text value reads back as written");
            return;
        }
        case 1: {
            const long value = static_cast<long>(static_cast<std::int32_t>(in.Byte() << 24 | in.Byte() << 16 |
                                                                             in.Byte() << 8 | in.Byte()));
            if (fuzz::Refused([&] { store.SetData(value, path); }) || !PlainElement(store, path)) return;
            long back = 0;
            fuzz::Check(!fuzz::Refused([&] { store.GetData(back, path); }), "a written number reads");
            fuzz::Check(back == value, "a number reads back as written");
            return;
        }
        case 2: {
            const wstring name = in.Text();
            const wstring value = in.Units();
            if (fuzz::Refused([&] { store.SetAttr(name, value, path); })) return;
            wstring back;
            fuzz::Check(!fuzz::Refused([&] { store.GetAttr(name, back, path); }), "a written attribute reads");
            fuzz::CheckEqual(value, back, "an attribute reads back as written");
            return;
        }
        case 3: {
            const std::string bytes = in.Piece();
            const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
            if (fuzz::Refused([&] { store.SetBinaryData(raw, static_cast<unsigned long>(bytes.size()), path); }) ||
                !PlainElement(store, path)) {
                return;
            }
            unsigned char buffer[4096];
            unsigned long count = sizeof buffer;
            fuzz::Check(!fuzz::Refused([&] { store.GetBinaryData(buffer, count, path); }), "written bytes read");
            fuzz::Check(std::string(reinterpret_cast<const char*>(buffer), count) == bytes,
                        "binary data reads back as written");
            return;
        }
        case 4:
            fuzz::Refused([&] { store.CreateNodes(path); });
            return;
        case 5:
            fuzz::Refused([&] { store.AddData(in.Units(), path); });
            return;
        default:
            fuzz::Refused([&] { store.RemoveData(path); });
            return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    rzi::CRzXMLData2w store(fuzz::W("<r><a>1</a><b x='y'><c/><c>t</c></b></r>"));
    for (int i = 0; i < 16 && !in.Empty(); ++i) RunOperation(store, in);
    wstring text;
    // The writer refuses characters that XML cannot carry.
    if (fuzz::Refused([&] { store.GetSubset(text, wstring()); })) return 0;
    rzi::CRzXMLData2w reloaded;
    try {
        reloaded = text;
    } catch (const rzi::CRzXMLException2w& e) {
        std::fprintf(stderr, "text: %s\nerror: %s\n", rzi::MakeUTF8String(text).c_str(),
                     rzi::MakeUTF8String(e.GetErrorMessage()).c_str());
        fuzz::Check(false, "the store's text loads again");
    }
    // Text parsed from a document is written as it was read (an empty text
    // node made through the API is not: it does not survive a parse).
    wstring again;
    reloaded.GetSubset(again, wstring());
    rzi::CRzXMLData2w third(again);
    wstring last;
    third.GetSubset(last, wstring());
    fuzz::CheckEqual(again, last, "a store loaded from text writes that text");
    return 0;
}
