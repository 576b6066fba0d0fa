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

// Calls each reader that takes no argument; each either answers or raises
// the library's error.
template <class... Readers>
void CallEach(const rzi::CRzXMLMsg2w& message, Readers... readers) {
    (fuzz::Refused([&] { (message.*readers)(); }), ...);
}

// Each reader runs in its own Refused call, so an error from one does not keep the others from
// running. The results are ignored because an answer and a library error are both acceptable.
void ReadEverything(const rzi::CRzXMLMsg2w& message) {
    using M = rzi::CRzXMLMsg2w;
    CallEach(message, &M::GetSourceAddress, &M::GetDestinationAddress, &M::GetReplyAddress,
             static_cast<std::string (M::*)() const>(&M::GetMessageContents), &M::GetMessageType,
             &M::GetMessageContentsw, &M::GetMessageName, &M::HasHeader, &M::HasBody, &M::HasError,
             &M::GetTransportType, &M::GetUserNameA, &M::GetHostName, &M::GetTransactionID, &M::GetXMLMessageType,
             &M::GetMessageId, &M::GetFormattedMessageContents, &M::GetFormattedMessageContentsw);
    // The readers from here on return their results through arguments, so they cannot go through
    // CallEach.
    fuzz::Refused([&] {
        wstring context, text, detail;
        unsigned long code = 0;
        message.GetError(context, code, text, detail);
    });
    fuzz::Refused([&] {
        rzi::CRzXMLException2w e;
        message.GetError(e);
    });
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
    // The message is made with new because it must outlive the lambda in which its constructor may
    // throw. Refused text ends the run normally; otherwise the unique_ptr takes ownership.
    if (fuzz::Refused([&] { made = new rzi::CRzXMLMsg2w(text); })) return 0;
    const std::unique_ptr<rzi::CRzXMLMsg2w> message(made);
    ReadEverything(*message);
    wstring contents;
    if (fuzz::Refused([&] { contents = message->GetMessageContentsw(); })) return 0;
    // Text that the message did write must be accepted by the constructor; the contents of the
    // second message are not compared.
    fuzz::Check(!fuzz::Refused([&] { rzi::CRzXMLMsg2w again(contents); }), "a message's own text makes a message");
    return 0;
}
