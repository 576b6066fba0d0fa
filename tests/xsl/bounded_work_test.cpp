// What a transformation may cost and leave behind: a time limit, a result
// document counted against the memory budget, and result files written as
// the library writes files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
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

const char* const kContext = "CRzXSLImpl2w::Transform()";

// Two recursive calls per level, 2^40 calls in all: runs for hours.
const std::string kExponential =
    Sheet("<xsl:template match='/'><r><xsl:call-template name='t'><xsl:with-param name='n' select='40'/>"
          "</xsl:call-template></r></xsl:template>"
          "<xsl:template name='t'><xsl:param name='n'/><xsl:if test='$n &gt; 0'>"
          "<xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
          "<xsl:call-template name='t'><xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
          "</xsl:if></xsl:template>");

const std::string kFailing =
    Sheet("<xsl:template match='/'><r>partial</r><xsl:message terminate='yes'>stop</xsl:message></xsl:template>");

TEST(XSLTimeLimitTest, StopsARunawayTransformationAndLeavesTheResultAsItWas) {
    CRzXSL2w xsl;
    EXPECT_EQ(xsl.GetTimeLimit(), 0u);
    xsl.SetTimeLimit(100);
    EXPECT_EQ(xsl.GetTimeLimit(), 100u);
    EXPECT_EQ(CRzXSL2w(xsl).GetTimeLimit(), 100u);
    const std::string expected = "the transformation ran longer than its time limit of 100 ms (SetTimeLimit)";

    std::istringstream in("<a/>"), sheet(kExponential);
    std::ostringstream out;
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(in, sheet, out); }, 1010, kContext, expected));

    CRzXMLDocument2w source = Document("<a/>"), sheetDoc = Document(kExponential), result;
    result.AppendChild(result.CreateComment(W("kept")));
    const std::string before = Text(result);
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(source, sheetDoc, result); }, 1010, kContext, expected));
    EXPECT_EQ(Text(result), before);

    const rztest::ScratchDir dir;
    rztest::WriteBytes(dir.Path("in.xml"), "<a/>");
    rztest::WriteBytes(dir.Path("sheet.xsl"), kExponential);
    rztest::WriteBytes(dir.Path("out.xml"), "OLD");
    EXPECT_TRUE(rztest::RaisesXML(
        [&] { xsl.Transform(dir.WidePath("in.xml"), dir.WidePath("sheet.xsl"), dir.WidePath("out.xml")); }, 1010,
        kContext, expected));
    EXPECT_EQ(rztest::ReadBytes(dir.Path("out.xml")), "OLD");

    // The narrow transformer has the setting too.
    rzi::CRzXSL2 narrow;
    narrow.SetTimeLimit(5);
    EXPECT_EQ(narrow.GetTimeLimit(), 5u);
}

// A stylesheet doubling its output into a result document: 1,024 copies of
// a text of a million characters. The document's memory is counted, so the
// run stops at the budget like any other.
TEST(XSLResultMemoryTest, AResultDocumentCountsAgainstTheBudget) {
    const std::string doubling =
        Sheet("<xsl:template match='/'><r><xsl:call-template name='d'><xsl:with-param name='n' select='10'/>"
              "</xsl:call-template></r></xsl:template>"
              "<xsl:template name='d'><xsl:param name='n'/><xsl:choose><xsl:when test='$n = 0'><x><xsl:value-of "
              "select='/a'/></x></xsl:when><xsl:otherwise><xsl:call-template name='d'><xsl:with-param name='n' "
              "select='$n - 1'/></xsl:call-template><xsl:call-template name='d'><xsl:with-param name='n' "
              "select='$n - 1'/></xsl:call-template></xsl:otherwise></xsl:choose></xsl:template>");
    CRzXSL2w xsl;
    CRzXMLDocument2w source = Document("<a>" + std::string(1 << 20, 'x') + "</a>"), sheet = Document(doubling),
                     result;
    EXPECT_TRUE(rztest::RaisesXML([&] { xsl.Transform(source, sheet, result); }, 1010, kContext,
                                  "The transformation needs more than ", rztest::Match::kPrefix));
    EXPECT_FALSE(result.HasChildNodes());
}

class XSLResultFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        rztest::WriteBytes(dir_.Path("in.xml"), "<a><b/></a>");
        rztest::WriteBytes(dir_.Path("text.xsl"), kTextSheet);
        rztest::WriteBytes(dir_.Path("failing.xsl"), kFailing);
    }
    void Transform(CRzXSL2w& xsl, const char* sheet, const std::string& target) {
        xsl.Transform(dir_.WidePath("in.xml"), dir_.WidePath(sheet), W(target));
    }
    const rztest::ScratchDir dir_;
};

TEST_F(XSLResultFileTest, AFailedTransformationLeavesTheFileAsItWas) {
    CRzXSL2w xsl;
    const std::string out = dir_.Path("out.txt");
    rztest::WriteBytes(out, "OLD");
    EXPECT_TRUE(rztest::RaisesCode([&] { Transform(xsl, "failing.xsl", out); }, 1010));
    EXPECT_EQ(rztest::ReadBytes(out), "OLD");
    unsigned long handle = 0;
    std::istringstream failing(kFailing);
    xsl.RegisterCompiledStyleSheet(failing, handle);
    EXPECT_TRUE(rztest::RaisesCode([&] { xsl.Transform(dir_.WidePath("in.xml"), W(out), handle); }, 1010));
    EXPECT_EQ(rztest::ReadBytes(out), "OLD");
    // Nothing else is left in the folder.
    EXPECT_EQ(dir_.EntryCount(), 4u);

    Transform(xsl, "text.xsl", out);
    EXPECT_EQ(rztest::ReadBytes(out), "n=1");
}

// A pipe that nothing reads fails at once instead of blocking the call. (A
// helper thread opens the pipe for reading should the call block, so that a
// regression fails instead of hanging.)
TEST_F(XSLResultFileTest, APipeWithoutReaderDoesNotBlock) {
    const std::string fifo = dir_.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CRzXSL2w xsl;
    std::atomic<bool> returned{false}, unblocked{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1000 && !returned; ++i) ::usleep(10000);
        if (returned) return;
        unblocked = true;
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        char buffer[256];
        while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
        }
        if (fd >= 0) ::close(fd);
    });
    const std::string message = rztest::TextOrError([&] {
        Transform(xsl, "text.xsl", fifo);
        return std::string("written");
    });
    returned = true;
    rescue.join();
    EXPECT_FALSE(unblocked);
    EXPECT_EQ(message, "error: The result file '" + fifo + "' cannot be opened");
}

}  // namespace
