// Separate objects on separate threads, started together in a fresh
// process: the first XPath selection (which makes the process-wide function
// table), the first transformer (which starts the processor) and the cipher's
// key cache are all reached by several threads at once. Run under
// ThreadSanitizer (RZXML2_TSAN) this shows any data race among them; in
// every build it checks that each thread gets its own right results.
//
// CTest runs each test case in a process of its own, so every case here
// meets the library fresh. Keep one case per start-up it races.
//
// One case selects from one document on several threads: it checks the
// locks of what the library keeps with a document (reading these parsed
// documents writes nothing inside the engine's DOM).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rzi/RzCrypto.h"
#include "rzi/RzXMLData2.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXSL2.h"
#include "support/test_support.h"

namespace {

using rzi::wstring;
using rztest::N;
using rztest::W;

constexpr int kThreads = 8;

// Holds every thread until all have arrived, then lets them go at once.
class StartingGate {
public:
    explicit StartingGate(int count) : waiting_(count) {}
    void ArriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            open_.notify_all();
            return;
        }
        open_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    int waiting_;
};

// Runs work(threadIndex) on kThreads threads released together; returns
// the failures they reported.
std::vector<std::string> RunTogether(const std::function<std::string(int)>& work) {
    StartingGate gate(kThreads);
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.ArriveAndWait();
            try {
                failures[t] = work(t);
            } catch (const rzi::CRzXMLException2w& e) {
                failures[t] = "library error: " + N(e.GetErrorMessage());
            } catch (const std::exception& e) {
                failures[t] = std::string("exception: ") + e.what();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::string> reported;
    for (int t = 0; t < kThreads; ++t) {
        if (!failures[t].empty()) reported.push_back("thread " + std::to_string(t) + ": " + failures[t]);
    }
    return reported;
}

std::string Number(int t) { return std::to_string(t); }

// A document of its own per thread, with the thread's number in it.
wstring DocumentText(int t) {
    return W("<orders><order id='" + Number(t) + "'><item n='1'>a" + Number(t) + "</item><item n='2'>b</item>" +
             "</order><order id='x'><item n='3'>c</item></order></orders>");
}

TEST(ConcurrentStartTest, FirstXPathSelections) {
    const auto failures = RunTogether([](int t) -> std::string {
        rzi::CRzXMLDocument2w document;
        document.LoadXML(DocumentText(t));
        // A function call and a predicate go through the function table.
        const auto items = document.SelectNodes(W("//item[position() < 3 and string-length(.) > 0]"));
        if (items.size() != 3) return "selected " + std::to_string(items.size()) + " items";
        const auto first = document.SelectSingleNode(W("/orders/order[@id='" + Number(t) + "']/item[1]"));
        if (N(first.GetFirstChild().GetValue()) != "a" + Number(t)) return "wrong first item";
        return std::string();
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// One document read by every thread: the first selections make and attach
// what the document keeps for the processor's route, and later ones use it.
TEST(ConcurrentStartTest, SelectionsOnOneDocument) {
    rzi::CRzXMLDocument2w document;
    document.LoadXML(DocumentText(0));
    // A list long enough to be indexed by its ids while the threads run.
    std::string list = "<r>";
    for (int i = 0; i < 200; ++i) list += "<c id='v" + Number(i) + "'/>";
    rzi::CRzXMLDocument2w listDocument;
    listDocument.LoadXML(W(list + "</r>"));
    const auto failures = RunTogether([&](int t) -> std::string {
        for (int round = 0; round < 20; ++round) {
            const std::string n = Number((t + round) % 3 + 1);
            const auto items = document.SelectNodes(W("//item[@n = " + n + " or position() > 5] | //nothing"));
            if (items.size() != 1 || N(items[0].GetName()) != "item") return "round " + Number(round) + ": wrong items";
            const std::string id = "v" + Number(t * 20 + round);
            const auto found = listDocument.SelectNodes(W("/r/c[@id='" + id + "']"));
            if (found.size() != 1 || N(rzi::CRzXMLElement2w(found[0]).GetAttribute(W("id"))) != id) {
                return "round " + Number(round) + ": wrong child for " + id;
            }
        }
        return std::string();
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(ConcurrentStartTest, FirstTransformers) {
    const auto failures = RunTogether([](int t) -> std::string {
        rzi::CRzXMLDocument2w source;
        source.LoadXML(DocumentText(t));
        rzi::CRzXMLDocument2w styleSheet;
        styleSheet.LoadXML(
            W("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:template match='/'><ids><xsl:for-each select='//order'><id><xsl:value-of select='@id'/></id>"
              "</xsl:for-each></ids></xsl:template></xsl:stylesheet>"));
        rzi::CRzXSL2w transformer;
        rzi::CRzXMLDocument2w result;
        transformer.Transform(source, styleSheet, result);
        const std::string text = N(result.GetSubset());
        if (text != "<ids><id>" + Number(t) + "</id><id>x</id></ids>") return "transformed to " + text;
        return std::string();
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST(ConcurrentStartTest, StoresAndCiphersSideBySide) {
    const auto failures = RunTogether([](int t) -> std::string {
        rzi::CRzXMLData2w store(DocumentText(t));
        store.SetData(static_cast<long>(t), W("order[1]/item[2]"));
        long value = -1;
        store.GetData(value, W("order[1]/item[2]"));
        if (value != t) return "read " + std::to_string(value);
        const wstring key = W("key " + Number(t % 2));
        std::string cipherText;
        store.GetEncryptedSubset(cipherText, key, wstring());
        rzi::CRzXMLData2w back;
        back.AppendEncryptedSubset(cipherText, key, wstring());
        wstring original, decrypted;
        store.GetSubset(original, wstring());
        back.GetSubset(decrypted, wstring());
        if (decrypted != original) return "decrypted " + N(decrypted);
        return std::string();
    });
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

}  // namespace
