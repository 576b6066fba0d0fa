// Shared helpers of the DOM tests: wide literals, error checks, a fixture
// that loads a document, and a scratch folder for file tests.
#ifndef RZXML2_TESTS_DOM_DOM_TEST_UTIL_H
#define RZXML2_TESTS_DOM_DOM_TEST_UTIL_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "dom/RzXMLDomImpl.h"
#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLDocument2.h"
#include "rzi/RzXMLElement2.h"
#include "rzi/RzXMLException2.h"
#include "rzi/RzXMLLeaf2.h"
#include "rzi/RzXMLNode2.h"

namespace domtest {

using rzi::CRzXMLDocument2w;
using rzi::CRzXMLElement2w;
using rzi::CRzXMLException2w;
using rzi::CRzXMLNode2w;
using rzi::wstring;

inline wstring W(const char16_t* text) { return rzi::MakeWString(text); }

// UTF-8 form of a wide text, for comparisons with readable failure output.
inline std::string N(const wstring& text) { return rzi::gXMLImplUtils.TransCodeToUTF8(text); }

// An empty node handle (navigation past the end gives one).
inline CRzXMLNode2w EmptyNode() { return rzxml_private::HandleAccess::MakeNode(nullptr); }

enum class Match { kExact, kPrefix };

// Runs f and checks that it raises CRzXMLException2w with exactly this code
// and context and this message (or a message that starts with it), and an
// empty detail.
template <class F>
::testing::AssertionResult RaisesXML(F&& f, unsigned long code, const std::string& context,
                                     const std::string& message, Match match = Match::kExact) {
    try {
        f();
    } catch (const CRzXMLException2w& e) {
        const std::string gotContext = N(e.GetErrorContext());
        const std::string gotMessage = N(e.GetErrorMessage());
        const bool messageOk =
            match == Match::kExact ? gotMessage == message : gotMessage.compare(0, message.size(), message) == 0;
        if (e.GetErrorCode() == code && gotContext == context && messageOk && e.GetErrorDetail().empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "raised (" << gotContext << ", " << e.GetErrorCode() << ", "
                                             << gotMessage << ", detail '" << N(e.GetErrorDetail())
                                             << "'), expected (" << context << ", " << code << ", " << message
                                             << (match == Match::kPrefix ? "..." : "") << ")";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "raised another exception: " << e.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "raised an unknown exception";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// Code 8 "Node was not initialized" with the given context.
template <class F>
::testing::AssertionResult RaisesUnbound(F&& f, const std::string& context) {
    return RaisesXML(std::forward<F>(f), 8, context, "Node was not initialized");
}

// A fixture that holds one document, loaded from text.
class DomTest : public ::testing::Test {
protected:
    void Load(const char16_t* xml) { doc.LoadXML(W(xml)); }
    CRzXMLElement2w Root() { return doc.GetDocumentElement(); }
    std::string Text() const { return N(doc.GetSubset()); }
    // The first node that expression selects from the document.
    CRzXMLNode2w Select(const char16_t* expression) const { return doc.SelectSingleNode(W(expression)); }

    CRzXMLDocument2w doc;
};

// A fresh folder, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rzxml2-dom-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Root() const { return path_; }
    // Names of the entries in the folder.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                      std::filesystem::directory_iterator()));
    }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace domtest

#endif
