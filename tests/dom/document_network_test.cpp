// What a loaded document may fetch from the network: by default nothing it
// names itself (its DTD, entities and schemas stay local files), unless the
// document's network setting is on. A small HTTP server on the loopback
// interface counts what is asked of it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dom_test_support.h"

namespace domtest {
namespace {

constexpr const char* kLoadContext = "CRzXMLDocumentImpl2w::Load(const STD(wstring) inLocation)";

// Serves fixed bodies by path on 127.0.0.1 until destroyed, one request per
// connection, and records every path asked for.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(std::map<std::string, std::string> bodies) : bodies_(std::move(bodies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback interface";
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            Answer(connection);
            ::close(connection);
        }
    }
    void Answer(int connection) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(path);
        }
        const auto found = bodies_.find(path);
        const std::string body = found == bodies_.end() ? std::string() : found->second;
        const std::string response = std::string(found == bodies_.end() ? "HTTP/1.0 404 Not Found" : "HTTP/1.0 200 OK") +
                                     "\r\nContent-Type: application/xml\r\nContent-Length: " +
                                     std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        ::send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    }

    std::map<std::string, std::string> bodies_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

class NetworkTest : public DomTest {
protected:
    void SetUp() override { Load(u"<previous/>"); }

    // A local file whose DOCTYPE names the server's DTD, as its external
    // subset or (for loads that succeed: the engine leaks a little memory
    // with every external subset it reads) as an external parameter entity.
    std::string FileNamingDtd(const LoopbackHttpServer& server, bool asSubset) {
        const std::string file = dir.Path("doc.xml");
        const std::string url = server.Url("/r.dtd");
        const std::string doctype = asSubset ? "<!DOCTYPE r SYSTEM '" + url + "'>"
                                             : "<!DOCTYPE r [<!ENTITY % dtd SYSTEM '" + url + "'> %dtd;]>";
        WriteBytes(file, "<?xml version='1.0'?>\n" + doctype + "\n<r>&e;</r>");
        return file;
    }

    ScratchDir dir;
    LoopbackHttpServer server{{{"/r.dtd", "<!ELEMENT r (#PCDATA)><!ENTITY e 'from the network'>"},
                               {"/doc.xml", "<!DOCTYPE r [<!ENTITY % dtd SYSTEM 'r.dtd'> %dtd;]><r>&e;</r>"}}};
};

TEST_F(NetworkTest, ANetworkDtdNamedByAFileIsRefusedWithoutConnecting) {
    for (const bool asSubset : {true, false}) {
        const std::string file = FileNamingDtd(server, asSubset);
        EXPECT_EQ(doc.GetAllowNetworkOnParse(), 0);
        const std::string message = "Parse error: [network resource '" + server.Url("/r.dtd") +
                                    "' named by the document was refused; SetAllowNetworkOnParse(1) allows it] at "
                                    "line: 2";
        EXPECT_TRUE(RaisesXML([&] { doc.Load(W(file)); }, kErrorParse, std::string(kLoadContext) + " ", message,
                              Match::kPrefix))
            << asSubset;
        EXPECT_EQ(Text(), "<previous/>");
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(NetworkTest, TheSettingLetsLoadFetchTheDtd) {
    const std::string file = FileNamingDtd(server, false);
    doc.SetAllowNetworkOnParse(1);
    doc.Load(W(file));
    EXPECT_EQ(N(Root().GetSubset()), "<r>from the network</r>");
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/r.dtd"});
    // Copies carry the setting with the other parse settings.
    const CRzXMLDocument2w copy(doc);
    EXPECT_EQ(copy.GetAllowNetworkOnParse(), 1);
}

TEST_F(NetworkTest, ADocumentLoadedFromTheNetworkMayNotNameMoreOfIt) {
    // The location itself is fetched; its relative DTD would be a second
    // network resource, named by the document.
    EXPECT_TRUE(RaisesXML([&] { doc.Load(W(server.Url("/doc.xml"))); }, kErrorParse,
                          std::string(kLoadContext) + " ",
                          "Parse error: [network resource 'r.dtd' named by the document was refused", Match::kPrefix));
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/doc.xml"});
    doc.SetAllowNetworkOnParse(1);
    doc.Load(W(server.Url("/doc.xml")));
    EXPECT_EQ(N(Root().GetSubset()), "<r>from the network</r>");
}

}  // namespace
}  // namespace domtest
