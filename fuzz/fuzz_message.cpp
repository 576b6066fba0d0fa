// Message text: whatever text a message is made from, every reader answers
// or raises the library's error, and the message's own text makes a message
// again.
#include <memory>

#include "fuzz_support.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLMsg2.h"

namespace {

using fuzz::wstring;

void ReadEverything(const rzi::CRzXMLMsg2w& message) {
    fuzz::Refused([&] { message.GetSourceAddress(); });
    fuzz::Refused([&] { message.GetDestinationAddress(); });
    fuzz::Refused([&] { message.GetReplyAddress(); });
    fuzz::Refused([&] { message.GetMessageContents(); });
    fuzz::Refused([&] { message.GetMessageType(); });
    fuzz::Refused([&] { message.GetMessageContentsw(); });
    fuzz::Refused([&] { message.GetMessageName(); });
    fuzz::Refused([&] {
        wstring context, text, detail;
        unsigned long code = 0;
        message.GetError(context, code, text, detail);
    });
    fuzz::Refused([&] {
        rzi::CRzXMLException2w e;
        message.GetError(e);
    });
    fuzz::Refused([&] { message.HasHeader(); });
    fuzz::Refused([&] { message.HasBody(); });
    fuzz::Refused([&] { message.HasError(); });
    fuzz::Refused([&] { message.GetTransportType(); });
    fuzz::Refused([&] { message.GetUserNameA(); });
    fuzz::Refused([&] { message.GetHostName(); });
    fuzz::Refused([&] { message.GetTransactionID(); });
    fuzz::Refused([&] { message.GetXMLMessageType(); });
    fuzz::Refused([&] { message.GetMessageId(); });
    fuzz::Refused([&] { message.GetFormattedMessageContents(); });
    fuzz::Refused([&] { message.GetFormattedMessageContentsw(); });
    fuzz::Refused([&] {
        rzi::CRzXMLDocument2w body;
        message.GetBody(body);
    });
    fuzz::Refused([&] {
        rzi::CRzXMLData2w body;
        message.GetBody(body);
    });
    fuzz::Refused([&] {
        rzi::CRzXMLDocument2w contents;
        message.GetMessageContents(contents);
    });
    fuzz::Refused([&] {
        rzi::CRzXMLMsg2w reply;
        message.ConstructReplyMessage(reply);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wstring text = fuzz::Input::FromUTF8(std::string(reinterpret_cast<const char*>(data), size));
    rzi::CRzXMLMsg2w* made = nullptr;
    if (fuzz::Refused([&] { made = new rzi::CRzXMLMsg2w(text); })) return 0;
    const std::unique_ptr<rzi::CRzXMLMsg2w> message(made);
    ReadEverything(*message);
    wstring contents;
    if (fuzz::Refused([&] { contents = message->GetMessageContentsw(); })) return 0;
    fuzz::Check(!fuzz::Refused([&] { rzi::CRzXMLMsg2w again(contents); }), "a message's own text makes a message");
    return 0;
}
