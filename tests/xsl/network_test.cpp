// Network access of transformations: every resource a transformation reads
// (sources, stylesheets, document(), includes, imports, the stylesheet a
// source names, DTDs and entities) is refused on the network unless
// SetAllowNetwork is on. A small HTTP server on the loopback interface
// records whether anything contacted it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "xsl/xsl_test_support.h"

namespace {

using namespace xsltest;
using rzi::CRzXMLDocument2w;
using rzi::CRzXSL2w;
using rztest::N;
using rztest::W;

// Serves one small XML document for every request on 127.0.0.1 (a port of
// the system's choosing) and counts the connections it accepted.
class LoopbackServer {
public:
    // The socket listens and its port is known before the constructor returns, so URL() is usable
    // at once. A client that connects before Serve() reaches accept() waits in the listen queue.
    explicit LoopbackServer(std::string body) : body_(std::move(body)) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialising leaves sin_port at 0, which asks bind() for any free port, so parallel
        // test runs do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The && chain stops at the first call that fails. getsockname() has to come last: it
        // overwrites address with the port that bind() picked, and port_ is read from there.
        const bool ready = socket_ >= 0 &&
                           ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(socket_, 8) == 0 &&
                           ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        EXPECT_TRUE(ready) << "cannot listen on the loopback interface";
        port_ = ntohs(address.sin_port);
        // Started last in the body, since Serve() reads socket_ as soon as it runs.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // The order matters: set the flag, wait for the thread, then close the socket. Closing
        // first would leave Serve() polling a descriptor that is closed and might already be
        // reused.
        stop_ = true;
        thread_.join();
        ::close(socket_);
    }

    // The name only makes the URL readable, as Serve() sends the same body whatever path is
    // requested.
    std::string URL(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }
    int Contacts() const { return contacts_; }

private:
    void Serve() {
        // Handles one connection at a time and looks at stop_ between rounds.
        while (!stop_) {
            pollfd waiting{socket_, POLLIN, 0};
            // The 20 ms timeout bounds how long the destructor waits in join() when nobody
            // connects. A timeout (0) and an error (-1) both go back to the stop_ check.
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int client = ::accept(socket_, nullptr, nullptr);
            if (client < 0) continue;
            // Counted before the request is read, so a client that connects and sends nothing
            // still counts, and a client that has its reply finds the count already raised.
            ++contacts_;
            char request[4096];
            (void)::recv(client, request, sizeof request, 0);
            // Content-Length is the body's size in bytes; together with closing the connection it
            // tells the client where the document ends.
            const std::string reply = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                      std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
            (void)::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string body_;
    int socket_ = -1;
    int port_ = 0;
    // Both atomics are shared between threads: the test thread writes stop_ and reads contacts_,
    // the server thread does the opposite.
    std::atomic<bool> stop_{false};
    std::atomic<int> contacts_{0};
    // Declared last, so the members Serve() uses are constructed before a thread can exist.
    std::thread thread_;
};

// The tests put the full text together from these two pieces: kRefused, the URL, "' was refused; "
// and kSetting.
const char* const kRefused = "network resource '";
const char* const kSetting = "SetAllowNetwork(1) allows it";

// Runs f and returns the text of the library exception it throws. A run that throws nothing gives
// "no error", which matches no expected refusal, so a missing exception fails the caller's check.
// Other exception types pass through.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const rzi::CRzXMLException2w& e) {
        return N(e.GetErrorMessage());
    }
    return "no error";
}

// Each way a transformation meets a network resource; all of them refused
// with the text that names the setting, none of them contacting the server.
TEST(XSLNetworkTest, EveryNetworkResourceIsRefusedByDefault) {
    // The body is itself a working stylesheet, so a stylesheet fetched by mistake would compile
    // and run instead of failing for an unrelated reason.
    LoopbackServer server(Sheet("<xsl:template match='/'><r>FROM-NETWORK</r></xsl:template>"));
    const rztest::ScratchDir dir;
    const std::string url = server.URL("x.xml");
    const std::string plainSheet = Sheet("<xsl:template match='/'><v><xsl:value-of select='.'/></v></xsl:template>");
    rztest::WriteBytes(dir.Path("in.xml"), "<a>local</a>");
    rztest::WriteBytes(dir.Path("sheet.xsl"), plainSheet);
    // The source file is local; only the DTD it names lies on the network.
    rztest::WriteBytes(dir.Path("dtd.xml"), "<!DOCTYPE a SYSTEM '" + url + "'><a/>");
    rztest::WriteBytes(dir.Path("named.xml"), "<?xml-stylesheet type='text/xsl' href='" + url + "'?><a/>");
    rztest::WriteBytes(dir.Path("includes.xsl"), Sheet("<xsl:include href='" + url + "'/>"));
    const std::string out = dir.Path("out.xml");
    const std::string documentSheet =
        Sheet("<xsl:template match='/'><r><xsl:copy-of select=\"document('" + url + "')\"/></r></xsl:template>");

    // The lambdas capture the strings and the directory by reference, which is fine because they
    // run inside this test. Each case starts from a different overload or a different kind of
    // reference.
    const struct {
        const char* what;
        std::function<void(CRzXSL2w&)> run;
    } kCases[] = {
        {"source at a URL", [&](CRzXSL2w& x) { x.Transform(W(url), dir.WidePath("sheet.xsl"), W(out)); }},
        {"source's DTD", [&](CRzXSL2w& x) { x.Transform(dir.WidePath("dtd.xml"), dir.WidePath("sheet.xsl"), W(out)); }},
        {"stylesheet at a URL", [&](CRzXSL2w& x) { x.Transform(dir.WidePath("in.xml"), W(url), W(out)); }},
        {"stylesheet named by the source", [&](CRzXSL2w& x) { x.Transform(dir.WidePath("named.xml"), W(out)); }},
        {"document()", [&](CRzXSL2w& x) { StreamTransform(x, "<a/>", documentSheet); }},
        {"xsl:include", [&](CRzXSL2w& x) { StreamTransform(x, "<a/>", Sheet("<xsl:include href='" + url + "'/>")); }},
        {"xsl:import", [&](CRzXSL2w& x) { StreamTransform(x, "<a/>", Sheet("<xsl:import href='" + url + "'/>")); }},
        {"include of a stylesheet file",
         [&](CRzXSL2w& x) { x.Transform(dir.WidePath("in.xml"), dir.WidePath("includes.xsl"), W(out)); }},
        {"document() of a document", [&](CRzXSL2w& x) {
             // The same document() stylesheet as above, but handed over as parsed documents, so
             // the refusal is not tied to the stream route.
             CRzXMLDocument2w source = Document("<a/>"), sheet = Document(documentSheet), result;
             x.Transform(source, sheet, result);
         }},
    };
    // One transformer serves all cases, so every case after the first also runs on an object that
    // has just refused something.
    CRzXSL2w xsl;
    for (const auto& c : kCases) {
        const std::string message = Message([&] { c.run(xsl); });
        EXPECT_NE(message.find(kRefused + url + "' was refused; " + kSetting), std::string::npos)
            << c.what << ": " << message;
    }
    // An error text alone could also follow a failed download; zero connections shows that the
    // refusal came before any contact.
    EXPECT_EQ(server.Contacts(), 0);

    // Registering: code 4 with the reason.
    unsigned long handle = 0;
    // This stylesheet comes from a stream and names the URL in an include; the next call passes
    // the URL itself as the stylesheet. The two overloads differ in the reported context, with and
    // without "()".
    std::istringstream including(Sheet("<xsl:include href='" + url + "'/>"));
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.RegisterCompiledStyleSheet(including, handle); }, 4,
                                  "CRzXSLImpl::RegisterCompiledStyleSheet()",
                                  "Error compiling style sheet: network resource '" + url + "' was refused; " +
                                      kSetting));
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.RegisterCompiledStyleSheet(W(url), handle); }, 4,
                                  "CRzXSLImpl::RegisterCompiledStyleSheet",
                                  "Error compiling style sheet: network resource '" + url + "' was refused; " +
                                      kSetting));
    EXPECT_EQ(server.Contacts(), 0);
}

TEST(XSLNetworkTest, TheSettingIsCopiedAndAllowsTheNetwork) {
    LoopbackServer server("<d>FROM-NETWORK</d>");
    CRzXSL2w xsl;
    EXPECT_EQ(xsl.GetAllowNetwork(), 0);
    // Any non-zero value switches the setting on, and the getter reports it as 1: 7 goes in, 1
    // comes out.
    xsl.SetAllowNetwork(7);
    EXPECT_EQ(xsl.GetAllowNetwork(), 1);
    const CRzXSL2w copy(xsl);
    EXPECT_EQ(copy.GetAllowNetwork(), 1);
    CRzXSL2w assigned;
    // Copy construction and assignment are separate operations, so the setting is checked after
    // each.
    assigned = xsl;
    EXPECT_EQ(assigned.GetAllowNetwork(), 1);
    const std::string sheet = Sheet("<xsl:template match='/'><r><xsl:copy-of select=\"document('" +
                                    server.URL("d.xml") + "')\"/></r></xsl:template>");
    // Runs on the assigned object, which never had SetAllowNetwork called on it, so the copied
    // setting must really take effect and not just be reported.
    EXPECT_NE(StreamTransform(assigned, "<a/>", sheet).find("<d>FROM-NETWORK</d>"), std::string::npos);
    // Exactly one connection: the document() call fetched its resource once, and nothing else used
    // the server.
    EXPECT_EQ(server.Contacts(), 1);

    // The narrow-string class has the same setting.
    rzi::CRzXSL2 narrow;
    narrow.SetAllowNetwork(1);
    EXPECT_EQ(narrow.GetAllowNetwork(), 1);
}

// A stylesheet from a stream (or the text of a document being registered)
// opens nothing it names, as a stream source does: a file entity's content
// never reaches the output.
TEST(XSLNetworkTest, StreamStyleSheetsNameNoFile) {
    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("notes.txt"), "SECRET-NOTES");
    // The entity is declared in the internal subset and used in the template, so its content would
    // land in the output if the file were opened.
    const std::string sheet = "<!DOCTYPE xsl:stylesheet [<!ENTITY x SYSTEM 'file://" + dir.Path("notes.txt") +
                              "'>]>" + Sheet("<xsl:template match='/'><r>&x;</r></xsl:template>");
    CRzXSL2w xsl;
    const std::string message = Message([&] { StreamTransform(xsl, "<a/>", sheet); });
    EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
    // rfind() with position 0 matches only at the start, so this is a prefix test. It also fails
    // for "no error", which the check above would let through.
    EXPECT_EQ(message.rfind("SAXParseException: ", 0), 0u) << message;
    unsigned long handle = 0;
    std::istringstream bytes(sheet);
    EXPECT_TRUE(rztest::RaisesCode([&] { xsl.RegisterCompiledStyleSheet(bytes, handle); }, 4));
}

}  // namespace
