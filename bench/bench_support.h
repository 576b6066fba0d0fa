// What the benchmarks share: the orders document they measure and the
// hand-written Xerces walk each library path is paired with.
#ifndef RZXML2_BENCH_BENCH_SUPPORT_H
#define RZXML2_BENCH_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "rzi/RzXMLExport.h"

namespace rzbench {

// <orders> with `orders` order elements, each
//   <order id="N" status="open"><customer>Customer N</customer><amount>N.50</amount></order>
// indented (a white-space text node between orders) or compact, as the data
// store writes documents. 10,000 orders are about 1 MB of text.
inline std::string OrdersText(std::size_t orders, bool indented) {
    std::string text = indented ? "<orders>\n" : "<orders>";
    for (std::size_t i = 1; i <= orders; ++i) {
        const std::string n = std::to_string(i);
        text += std::string(indented ? "  " : "") + "<order id=\"" + n + "\" status=\"open\"><customer>Customer " + n +
                "</customer><amount>" + n + ".50</amount></order>" + (indented ? "\n" : "");
    }
    return text + "</orders>\n";
}

inline rzi::wstring Wide(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

inline bool IsElementNamed(const xercesc::DOMNode* node, const char16_t* name) {
    return node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && xercesc::XMLString::equals(node->getNodeName(), name);
}

// The n-th (1-based) child element of parent called name, or null.
inline xercesc::DOMNode* NthChildElement(const xercesc::DOMNode* parent, const char16_t* name, long n) {
    for (xercesc::DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (IsElementNamed(child, name) && --n == 0) return child;
    }
    return nullptr;
}

// What a programmer would write for /orders/order[position]/customer.
inline xercesc::DOMNode* WalkToCustomer(const xercesc::DOMDocument* doc, long position) {
    const xercesc::DOMElement* orders = doc->getDocumentElement();
    if (!orders || !IsElementNamed(orders, u"orders")) return nullptr;
    const xercesc::DOMNode* order = NthChildElement(orders, u"order", position);
    return order ? NthChildElement(order, u"customer", 1) : nullptr;
}

// The first text child of element, or null.
inline xercesc::DOMNode* FirstText(const xercesc::DOMNode* element) {
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == xercesc::DOMNode::TEXT_NODE) return child;
    }
    return nullptr;
}

// A console reporter that keeps each benchmark's time per iteration, for
// the summary of goals at the end of a run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                nanoseconds_[run.benchmark_name()] = run.real_accumulated_time * 1e9 / double(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // slow / (the sum of the weighted fast times) <= atMost.
    void GoalOverSum(const std::string& what, const std::string& slow,
                     const std::vector<std::pair<std::string, double>>& weightedFast, double atMost) const {
        const auto s = nanoseconds_.find(slow);
        double sum = 0;
        bool measured = s != nanoseconds_.end();
        for (const auto& [name, weight] : weightedFast) {
            const auto f = nanoseconds_.find(name);
            measured = measured && f != nanoseconds_.end();
            if (measured) sum += weight * f->second;
        }
        if (!measured) {
            std::printf("  %-58s not measured\n", what.c_str());
            return;
        }
        const double ratio = s->second / sum;
        std::printf("  %-58s %12.3f x  (goal <= %.1f)  %s\n", what.c_str(), ratio, atMost,
                    ratio <= atMost ? "met" : "MISSED");
    }

    // slow / fast >= atLeast (or <= atMost when atLeast is 0).
    void Goal(const std::string& what, const std::string& slow, const std::string& fast, double atLeast,
              double atMost) const {
        const auto s = nanoseconds_.find(slow);
        const auto f = nanoseconds_.find(fast);
        if (s == nanoseconds_.end() || f == nanoseconds_.end()) {
            std::printf("  %-58s not measured\n", what.c_str());
            return;
        }
        const double ratio = s->second / f->second;
        const bool met = atLeast > 0 ? ratio >= atLeast : ratio <= atMost;
        std::printf("  %-58s %12.3f x  (goal %s %.1f)  %s\n", what.c_str(), ratio, atLeast > 0 ? ">=" : "<=",
                    atLeast > 0 ? atLeast : atMost, met ? "met" : "MISSED");
    }

    // bytesPerIteration / the time of one iteration >= atLeastMBps (10^6 bytes a second).
    void GoalRate(const std::string& what, const std::string& name, double bytesPerIteration, double atLeastMBps) const {
        const auto t = nanoseconds_.find(name);
        if (t == nanoseconds_.end()) {
            std::printf("  %-58s not measured\n", what.c_str());
            return;
        }
        const double rate = bytesPerIteration / t->second * 1e3;  // bytes per ns * 1e3 = MB/s
        std::printf("  %-58s %12.1f MB/s  (goal >= %.0f)  %s\n", what.c_str(), rate, atLeastMBps,
                    rate >= atLeastMBps ? "met" : "MISSED");
    }

private:
    std::map<std::string, double> nanoseconds_;
};

// A benchmark program's start: the engine, the command line, and the
// benchmarks it selects run into reporter. False for unknown arguments.
inline bool RunRecorded(int& argc, char** argv, RecordingReporter& reporter) {
    xercesc::XMLPlatformUtils::Initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

}  // namespace rzbench

#endif
