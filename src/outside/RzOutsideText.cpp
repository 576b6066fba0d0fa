#include "outside/RzOutsideText.h"

#include "frame/RzXMLImplUtils2w.h"

namespace rzxml_private {
namespace {

// Converts text piece by piece between zero units, so that zeros survive a
// conversion that would otherwise end at the first one.
template <class Out, class In, class Convert>
Out ConvertKeepingZeros(const In& in, Convert convert) {
    const typename In::value_type zeroUnit = 0;
    typename In::size_type zero = in.find(zeroUnit);
    if (zero == In::npos) return convert(in);
    Out out;
    typename In::size_type start = 0;
    for (;;) {
        out += convert(in.substr(start, zero == In::npos ? In::npos : zero - start));
        if (zero == In::npos) break;
        out.push_back(0);
        start = zero + 1;
        zero = in.find(zeroUnit, start);
    }
    return out;
}

}  // namespace

std::string ToUTF8Exact(const rzi::wstring& text) {
    return ConvertKeepingZeros<std::string>(
        text, [](const rzi::wstring& piece) { return rzi::gXMLImplUtils.TransCodeToUTF8(piece); });
}

rzi::wstring FromUTF8Exact(const std::string& bytes) { return rzi::gXMLImplUtils.TranscodeFromUTF8KeepingZeros(bytes); }

}  // namespace rzxml_private
