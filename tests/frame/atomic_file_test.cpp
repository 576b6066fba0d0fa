// The one-step file replacement shared by document and cipher files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "frame/RzAtomicFile.h"
#include "support/test_support.h"

namespace {

using rzxml_private::AtomicFileOptions;
using rzxml_private::AtomicWriteResult;
using rzxml_private::WriteFileAtomically;
using rztest::ReadBytes;
using rztest::WriteBytes;
using namespace std::string_literals;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { oldUmask_ = ::umask(022); }
    void TearDown() override { ::umask(oldUmask_); }

    std::string Path(const std::string& name) const { return dir_.Path(name); }
    std::set<std::string> Entries() const { return dir_.Entries(); }
    static unsigned ModeOf(const std::string& path) {
        struct stat st;
        EXPECT_EQ(0, ::stat(path.c_str(), &st));
        return st.st_mode & 07777;
    }

    // Writes bytes to name and counts the calls of the producer.
    AtomicWriteResult Write(const std::string& name, bool overwrite, const std::string& bytes,
                            AtomicFileOptions options = {}) {
        return WriteFileAtomically(Path(name), overwrite, [&] {
            ++produced_;
            return bytes;
        }, options);
    }

    rztest::ScratchDir dir_;
    mode_t oldUmask_ = 0;
    int produced_ = 0;
};

TEST_F(AtomicFileTest, NewFileGetsTheBytesAndTheModeLessTheUmask) {
    const struct {
        const char* name;
        mode_t mode;
        unsigned expected;
    } cases[] = {{"document.xml", 0666, 0644}, {"secret.enc", 0600, 0600}};
    for (const auto& c : cases) {
        for (bool overwrite : {false, true}) {
            const std::string name = std::string(c.name) + (overwrite ? ".o" : "");
            EXPECT_EQ(AtomicWriteResult::kDone, Write(name, overwrite, "new\0bytes"s, AtomicFileOptions{c.mode}));
            EXPECT_EQ("new\0bytes"s, ReadBytes(Path(name))) << name;
            EXPECT_EQ(c.expected, ModeOf(Path(name))) << name;
        }
    }
    EXPECT_EQ(4u, Entries().size());
}

TEST_F(AtomicFileTest, EmptyContentMakesAnEmptyFile) {
    EXPECT_EQ(AtomicWriteResult::kDone, Write("empty", false, ""));
    EXPECT_TRUE(std::filesystem::exists(Path("empty")));
    EXPECT_EQ("", ReadBytes(Path("empty")));
}

// Without overwrite an existing target is refused before any work; the
// missing target of a dangling link does not exist, so it is created.
TEST_F(AtomicFileTest, WithoutOverwriteAnExistingTargetIsRefusedUnproduced) {
    WriteBytes(Path("existing"), "keep me");
    ASSERT_EQ(0, ::symlink(Path("existing").c_str(), Path("link").c_str()));
    EXPECT_EQ(AtomicWriteResult::kExists, Write("existing", false, "new"));
    EXPECT_EQ(AtomicWriteResult::kExists, Write("link", false, "new"));
    EXPECT_EQ(0, produced_);
    EXPECT_EQ("keep me", ReadBytes(Path("existing")));
    EXPECT_EQ((std::set<std::string>{"existing", "link"}), Entries());
}

// A dangling link (also through a second link, and with a relative target)
// creates the file it names, as opening it would; the links stay links.
TEST_F(AtomicFileTest, ADanglingLinkCreatesItsTarget) {
    std::filesystem::create_directory(Path("real"));
    for (bool overwrite : {false, true}) {
        const std::string suffix = overwrite ? "-o" : "";
        ASSERT_EQ(0, ::symlink(("real/target" + suffix).c_str(), Path("dangling" + suffix).c_str()));
        ASSERT_EQ(0, ::symlink(Path("dangling" + suffix).c_str(), Path("chain" + suffix).c_str()));
        EXPECT_EQ(AtomicWriteResult::kDone, Write("chain" + suffix, overwrite, "new"));
        EXPECT_EQ("new", ReadBytes(Path("real/target" + suffix)));
        EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling" + suffix)));
        EXPECT_TRUE(std::filesystem::is_symlink(Path("chain" + suffix)));
    }
    EXPECT_EQ((std::set<std::string>{"real", "dangling", "chain", "dangling-o", "chain-o"}), Entries());
    // A dangling link into a missing folder cannot be written.
    ASSERT_EQ(0, ::symlink("nowhere/target", Path("lost").c_str()));
    EXPECT_EQ(AtomicWriteResult::kOpenFailed, Write("lost", true, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("lost")));
}

// A loop of links leads to no file: the file error, whatever overwrite says,
// and the links stay as they were.
TEST_F(AtomicFileTest, ALinkLoopFailsToOpenUnproduced) {
    ASSERT_EQ(0, ::symlink(Path("b").c_str(), Path("a").c_str()));
    ASSERT_EQ(0, ::symlink(Path("a").c_str(), Path("b").c_str()));
    ASSERT_EQ(0, ::symlink(Path("self").c_str(), Path("self").c_str()));
    for (const char* name : {"a", "self"}) {
        for (bool overwrite : {false, true}) {
            EXPECT_EQ(AtomicWriteResult::kOpenFailed, Write(name, overwrite, "new")) << name;
        }
    }
    EXPECT_EQ(0, produced_);
    EXPECT_EQ((std::set<std::string>{"a", "b", "self"}), Entries());
    for (const char* name : {"a", "b", "self"}) EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
}

// A file with several hard links is rewritten in place, so that every name
// sees the new content and the names stay one file. A producer that throws
// leaves it untouched.
TEST_F(AtomicFileTest, AFileWithSeveralLinksIsRewrittenInPlace) {
    WriteBytes(Path("first"), "a much longer old content");
    ASSERT_EQ(0, ::link(Path("first").c_str(), Path("second").c_str()));
    EXPECT_EQ(AtomicWriteResult::kExists, Write("second", false, "new"));
    EXPECT_EQ(AtomicWriteResult::kDone, Write("second", true, "new"));
    EXPECT_EQ("new", ReadBytes(Path("first")));
    EXPECT_EQ("new", ReadBytes(Path("second")));
    EXPECT_TRUE(std::filesystem::equivalent(Path("first"), Path("second")));
    EXPECT_THROW(WriteFileAtomically(Path("first"), true, []() -> std::string { throw std::runtime_error("no bytes"); }),
                 std::runtime_error);
    EXPECT_EQ("new", ReadBytes(Path("second")));
    EXPECT_EQ((std::set<std::string>{"first", "second"}), Entries());
}

// A named pipe is opened and written: its reader gets the bytes and the pipe
// stays a pipe. A reader that goes away fails the write without ending the
// process through SIGPIPE.
TEST_F(AtomicFileTest, ANamedPipeIsWrittenToItsReader) {
    ASSERT_EQ(0, ::mkfifo(Path("pipe").c_str(), 0600));
    EXPECT_EQ(AtomicWriteResult::kExists, Write("pipe", false, "new"));
    std::string received;
    std::thread reader([&] { received = ReadBytes(Path("pipe")); });
    EXPECT_EQ(AtomicWriteResult::kDone, Write("pipe", true, "through the pipe"));
    reader.join();
    EXPECT_EQ("through the pipe", received);
    EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));

    std::thread quitter([&] { ::close(::open(Path("pipe").c_str(), O_RDONLY)); });
    // More than the pipe holds, so that the write outlives the reader.
    EXPECT_EQ(AtomicWriteResult::kWriteFailed, Write("pipe", true, std::string(4 << 20, 'x')));
    quitter.join();
    EXPECT_EQ(std::set<std::string>{"pipe"}, Entries());
}

// A device is written, never replaced (replacing /dev/null would need rights
// the test does not have, and would break it).
TEST_F(AtomicFileTest, ADeviceIsWrittenInPlace) {
    ASSERT_EQ(0, ::symlink("/dev/null", Path("null").c_str()));
    EXPECT_EQ(AtomicWriteResult::kExists, Write("null", false, "new"));
    EXPECT_EQ(AtomicWriteResult::kDone, Write("null", true, "new"));
    EXPECT_EQ(AtomicWriteResult::kDone, WriteFileAtomically("/dev/null", true, [] { return std::string("new"); }));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_EQ(1, produced_);
}

// A file that appears while the bytes are produced is not replaced either.
TEST_F(AtomicFileTest, WithoutOverwriteAFileThatAppearedMeanwhileIsKept) {
    const AtomicWriteResult result = WriteFileAtomically(Path("racy"), false, [&] {
        WriteBytes(Path("racy"), "first");
        return std::string("second");
    });
    EXPECT_EQ(AtomicWriteResult::kExists, result);
    EXPECT_EQ("first", ReadBytes(Path("racy")));
    EXPECT_EQ(std::set<std::string>{"racy"}, Entries());
}

TEST_F(AtomicFileTest, OverwriteReplacesTheFileAndKeepsItsMode) {
    WriteBytes(Path("existing"), "a much longer old content");
    ASSERT_EQ(0, ::chmod(Path("existing").c_str(), 0640));
    EXPECT_EQ(AtomicWriteResult::kDone, Write("existing", true, "new", AtomicFileOptions{0600}));
    EXPECT_EQ("new", ReadBytes(Path("existing")));
    EXPECT_EQ(0640u, ModeOf(Path("existing")));
    EXPECT_EQ(std::set<std::string>{"existing"}, Entries());
}

TEST_F(AtomicFileTest, ASymbolicLinkIsWrittenThrough) {
    std::filesystem::create_directory(Path("real"));
    WriteBytes(Path("real/target"), "old");
    ASSERT_EQ(0, ::chmod(Path("real/target").c_str(), 0604));
    ASSERT_EQ(0, ::symlink("real/target", Path("link").c_str()));
    EXPECT_EQ(AtomicWriteResult::kDone, Write("link", true, "new"));
    EXPECT_EQ("new", ReadBytes(Path("real/target")));
    EXPECT_EQ(0604u, ModeOf(Path("real/target")));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
    EXPECT_EQ((std::set<std::string>{"real", "link"}), Entries());
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(Path("real")), std::filesystem::directory_iterator()));
}

// What the producer throws arrives unchanged; the target stays as it was
// (or absent) and the temporary file is gone.
TEST_F(AtomicFileTest, AProducerExceptionLeavesTheTargetAndNoTemporaryFile) {
    WriteBytes(Path("existing"), "old");
    for (const char* name : {"existing", "fresh"}) {
        for (bool overwrite : {false, true}) {
            if (!overwrite && std::string(name) == "existing") continue;
            EXPECT_THROW(WriteFileAtomically(Path(name), overwrite,
                                             []() -> std::string { throw std::runtime_error("no bytes"); }),
                         std::runtime_error)
                << name;
        }
    }
    EXPECT_EQ("old", ReadBytes(Path("existing")));
    EXPECT_EQ(std::set<std::string>{"existing"}, Entries());
}

// An unusable folder fails before the bytes are produced.
TEST_F(AtomicFileTest, AMissingFolderFailsToOpenUnproduced) {
    for (bool overwrite : {false, true}) {
        EXPECT_EQ(AtomicWriteResult::kOpenFailed, Write("missing/file", overwrite, "x"));
    }
    EXPECT_EQ(0, produced_);
    EXPECT_TRUE(Entries().empty());
}

// A folder in the way cannot be replaced: the write fails at the rename and
// the folder and its content stay.
TEST_F(AtomicFileTest, AFolderInTheWayFailsTheWriteAndStays) {
    std::filesystem::create_directory(Path("folder"));
    WriteBytes(Path("folder/inside"), "x");
    EXPECT_EQ(AtomicWriteResult::kWriteFailed, Write("folder", true, "new"));
    EXPECT_EQ(1, produced_);
    EXPECT_EQ(std::set<std::string>{"folder"}, Entries());
    EXPECT_EQ("x", ReadBytes(Path("folder/inside")));
}

}  // namespace
