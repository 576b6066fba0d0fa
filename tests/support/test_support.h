// Helpers shared by every test program: wide literals, UTF-8 text for
// readable comparisons, and checks of the library's exceptions.
#ifndef RZXML2_TESTS_SUPPORT_TEST_SUPPORT_H
#define RZXML2_TESTS_SUPPORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "frame/RzErrorCodes.h"
#include "frame/RzXMLImplUtils2w.h"
#include "rzi/RzXMLException2.h"

// Every test names the library's error codes (kErrorPath, ...).
using namespace rzxml_private::error_codes;

namespace rztest {

using rzi::wstring;

inline wstring W(const char16_t* text) { return rzi::MakeWString(text); }
inline wstring W(const std::u16string& text) { return wstring(text.begin(), text.end()); }
// UTF-8 text (ASCII included) as a wide string.
inline wstring W(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

// UTF-8 form of a wide text.
inline std::string N(const wstring& text) { return rzi::gXMLImplUtils.TransCodeToUTF8(text); }

enum class Match { kExact, kPrefix };

// Success when f raises CRzXMLException2w with exactly this code and
// context, this message (or one that starts with it) and an empty detail.
template <class F>
::testing::AssertionResult RaisesXML(F&& f, unsigned long code, const std::string& context,
                                     const std::string& message, Match match = Match::kExact) {
    try {
        std::forward<F>(f)();
    } catch (const rzi::CRzXMLException2w& e) {
        const std::string gotContext = N(e.GetErrorContext());
        const std::string gotMessage = N(e.GetErrorMessage());
        const bool messageOk =
            match == Match::kExact ? gotMessage == message : gotMessage.compare(0, message.size(), message) == 0;
        if (e.GetErrorCode() == code && gotContext == context && messageOk && e.GetErrorDetail().empty()) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "raised (" << e.GetErrorCode() << ", \"" << gotContext << "\", \""
                                             << gotMessage << "\", detail \"" << N(e.GetErrorDetail())
                                             << "\"), expected (" << code << ", \"" << context << "\", \""
                                             << message << (match == Match::kPrefix ? "..." : "") << "\")";
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "raised another exception: " << e.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "raised an unknown exception";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// Code 8 "Node was not initialized" with the given context: the error of
// every operation on a handle bound to no node.
template <class F>
::testing::AssertionResult RaisesNotInitialized(F&& f, const std::string& context) {
    return RaisesXML(std::forward<F>(f), kErrorNotInitialized, context, "Node was not initialized");
}

// Success when f raises CRzXMLException2w with this code.
template <class F>
::testing::AssertionResult RaisesCode(F&& f, unsigned long code) {
    try {
        std::forward<F>(f)();
    } catch (const rzi::CRzXMLException2w& e) {
        if (e.GetErrorCode() == code) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised code " << e.GetErrorCode() << " (\""
                                             << N(e.GetErrorContext()) << "\", \"" << N(e.GetErrorMessage())
                                             << "\"), expected " << code;
    } catch (...) {
        return ::testing::AssertionFailure() << "raised something other than CRzXMLException2w";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// Success when f raises CRzXMLException2w of any code (a cipher failure, for
// instance, must arrive as the library's exception, never as its own).
template <class F>
::testing::AssertionResult RaisesLibraryError(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const rzi::CRzXMLException2w&) {
        return ::testing::AssertionSuccess();
    } catch (...) {
        return ::testing::AssertionFailure() << "raised something other than CRzXMLException2w";
    }
    return ::testing::AssertionFailure() << "raised nothing";
}

// The exception f raises (a test failure when it raises none).
template <class F>
rzi::CRzXMLException2w CaughtXMLError(F&& f) {
    try {
        std::forward<F>(f)();
    } catch (const rzi::CRzXMLException2w& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return rzi::CRzXMLException2w();
}

// The text that write() returns, or the message of the library error it
// raises: comparing it with the text before a refused change also reports
// a tree that can no longer be written, instead of ending the test there.
template <class F>
std::string TextOrError(F&& write) {
    try {
        return std::forward<F>(write)();
    } catch (const rzi::CRzXMLException2w& e) {
        return "error: " + N(e.GetErrorMessage());
    }
}

// A fresh folder under the system's temporary folder, removed with
// everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rzxml2-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(path_.empty()) << "cannot make a scratch folder";
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    wstring WidePath(const std::string& name) const { return W(Path(name)); }
    const std::string& Root() const { return path_; }
    // Names of the entries in the folder.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    std::size_t EntryCount() const { return Entries().size(); }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace rztest

#endif
