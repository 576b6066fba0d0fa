#include "xsl/RzXSLImpl2w.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <mutex>
#include <string>

#include <xalanc/Include/XalanMemoryManagement.hpp>
#include <xalanc/PlatformSupport/URISupport.hpp>
#include <xalanc/PlatformSupport/XSLException.hpp>
#include <xalanc/XSLT/StylesheetExecutionContext.hpp>
#include <xalanc/XSLT/TraceListener.hpp>
#include <xalanc/XSLT/TracerEvent.hpp>
#include <xalanc/XSLT/XSLTInputSource.hpp>
#include <xalanc/XSLT/XSLTProcessorException.hpp>
#include <xalanc/XSLT/XSLTResultTarget.hpp>
#include <xalanc/XalanDOM/XalanDOMException.hpp>
#include <xalanc/XalanSourceTree/XalanSourceTreeDocument.hpp>
#include <xalanc/XalanTransformer/XalanCompiledStylesheet.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "dom/RzEngineOverride.h"
#include "dom/RzSourceTree.h"
#include "dom/RzTreeChange.h"
#include "dom/RzTreeCopy.h"
#include "dom/RzXMLDomImpl.h"
#include "dom/RzXPathNesting.h"
#include "frame/RzAtomicFile.h"
#include "frame/RzErrorCodes.h"
#include "frame/RzErrorGuard.h"
#include "frame/RzParseMemory.h"
#include "frame/RzSafeParser.h"
#include "frame/RzXMLCh.h"
#include "frame/RzXMLImplUtils2w.h"
#include "xsl/RzXSLFunctions.h"
#include "xsl/RzXSLGate.h"
#include "xsl/RzXSLNesting.h"
#include "xsl/RzXSLSource.h"

namespace xalan = xalanc;

namespace rzxml_private {

// A compiled stylesheet with the processor object that compiled it (and
// owns it). Shared by every transformer whose registry holds its handle;
// destroyed with the last of them.
struct CompiledStyleSheet {
    std::ostringstream warnings;  // kept out of the standard error stream
    std::unique_ptr<ParsedStyleSheet> parsed;  // the tree it was compiled from
    std::unique_ptr<xalan::XalanTransformer> compiler;
    const xalan::XalanCompiledStylesheet* sheet = nullptr;

    CompiledStyleSheet() = default;
    CompiledStyleSheet(const CompiledStyleSheet&) = delete;
    CompiledStyleSheet& operator=(const CompiledStyleSheet&) = delete;
    ~CompiledStyleSheet() {
        if (sheet) compiler->destroyStylesheet(sheet);
    }
};

namespace {

using rzi::wstring;

// Contexts of the operations' errors.
// Context texts: exact, required texts that callers and tests check; odd
// spellings are intended and must stay as they are.
constexpr const char* kTransformContext = "CRzXSLImpl2w::Transform()";
constexpr const char* kNodeContext = "CRzXSLImpl2w::Transform(CRzXMLNode2w)";
constexpr const char* kHelperLookupContext = "CRzXSLImpl::TransformHelper()";
constexpr const char* kHelperContext = "CRzXSLImpl2w::TransformHelper()";
constexpr const char* kRegisterIdContext = "CRzXSLImpl::RegisterCompiledStyleSheet";
constexpr const char* kRegisterStreamContext = "CRzXSLImpl::RegisterCompiledStyleSheet()";
constexpr const char* kRegisterContext = "CRzXSLImpl2w::RegisterCompiledStyleSheet()";
constexpr const char* kUnregisterContext = "CRzXSLImpl::UnRegisterCompiledStyleSheet()";
constexpr const char* kInitContext = "CRzXSLImpl2w::InitializeXSL()";
constexpr const char* kInitOtherContext = "CRzXSL2w::Initialize";
constexpr const char* kCopyContext = "CRzXSLImpl2w::CRzXSLImpl2w(inCRzXSLImpl2w)";
constexpr const char* kCopyOtherContext = "CRzXSL2w::CRzXSLImpl2w(inCRzXSLImpl2w)";
constexpr const char* kParamContext = "CRzXSLImpl2w::SetStyleSheetParam()";

constexpr const char* kUnknownHandle = "Can not find the style sheet for the input handle";

// Transformations: processor exceptions become 1010 (below), DOM errors
// their DOM code, anything else 1009 "Unknown Error".
constexpr ErrorPolicy kTransformPolicy = ErrorPolicy::OtherAs(kErrorParse, "Unknown Error");

xercesc::MemoryManager& Memory() { return xalan::XalanMemMgrs::getDefaultXercesMemMgr(); }

// The memory a transformation may take beyond its source tree: as much as
// the library's parser allows for a UTF-16 text of the tree's size, never
// less than the parser's minimum. An endless recursion reaches it in
// seconds; real stylesheets stay far below.
std::size_t TransformMemoryFor(std::size_t textUnits) {
    return ParseLimits::ParseMemoryFor(textUnits * sizeof(XMLCh));
}

[[noreturn]] void RaiseProcessorError(const char* context, const xalan::XalanDOMString& message) {
    rzi::CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorInvalidNode, FromXMLCh(message.c_str()));
}

// Runs f with the transformations' error translation.
template <class F>
void Guarded(const char* context, F&& f) {
    RunGuarded(context, kTransformPolicy, [&] {
        try {
            f();
        } catch (const xalan::XSLException& e) {
            RaiseProcessorError(context, e.getMessage());
        }
    });
}

// The processor crashes on a document without document element (it takes
// the root of a node that has none); such inputs are refused, as a parse
// of text without an element is.
void RequireDocumentElement(const xercesc::DOMNode* dom, const char* context) {
    const bool isDocument = dom->getNodeType() == xercesc::DOMNode::DOCUMENT_NODE;
    if (isDocument && !static_cast<const xercesc::DOMDocument*>(dom)->getDocumentElement()) {
        Raise(context, kErrorInvalidNode, "The document has no document element");
    }
}

// A document as the processor reads it: adjacent text nodes merged in
// place (the DOM's normalise operation), no deeper than the parser would
// build it (the processor recurses once per level in places), and with a
// document element.
xercesc::DOMDocument* PrepareInput(rzi::CRzXMLDocumentImpl2w& doc, const char* context) {
    xercesc::DOMDocument* dom = doc.GetDOMDocument();
    NormalizeTree(dom);
    RefuseTreeDeeperThanCap(dom, context, kErrorInvalidNode);
    RequireDocumentElement(dom, context);
    return dom;
}

xalan::XalanDOMString XalanText(const wstring& text) { return xalan::XalanDOMString(ToXMLCh(text), Memory()); }

// A parameter value as the processor's expression. The processor takes an
// empty expression for "no expression" and then gives the parameter the
// text of an undefined-variable error as its value; an empty value is
// therefore handed over as the empty string.
xalan::XalanDOMString ParamExpression(const wstring& value) {
    return value.empty() ? xalan::XalanDOMString("''", Memory()) : XalanText(value);
}

// The processor's builder of a result DOM, remembering the DOM error that
// stopped it: the processor reports only a status, the caller sees the
// DOM error itself. The result document's memory is its own, so what it is
// given counts against the run's memory budget here: a node and its text,
// at kNodeBytes for the node and two bytes a character.
class DOMResultFormatter final : public xalan::FormatterToXercesDOM {
public:
    static constexpr std::size_t kNodeBytes = 64;

    explicit DOMResultFormatter(xercesc::DOMDocument* doc)
        : FormatterToXercesDOM(doc, static_cast<xercesc::DOMElement*>(nullptr), Memory()) {}

    // The DOM error code, 0 when there was none.
    int Failure() const { return failure_; }
    void CountAgainst(ParseMemoryBudget* budget) { budget_ = budget; }

    void charactersRaw(const XMLCh* const chars, const size_type length) override {
        Watch(Bytes(length), [&] { FormatterToXercesDOM::charactersRaw(chars, length); });
    }
    void comment(const XMLCh* const data) override {
        Watch(Bytes(data), [&] { FormatterToXercesDOM::comment(data); });
    }
    void cdata(const XMLCh* const ch, const size_type length) override {
        Watch(Bytes(length), [&] { FormatterToXercesDOM::cdata(ch, length); });
    }
    void entityReference(const XMLCh* const name) override {
        Watch(Bytes(name), [&] { FormatterToXercesDOM::entityReference(name); });
    }
    void endDocument() override {
        Watch(0, [&] { FormatterToXercesDOM::endDocument(); });
    }
    void startElement(const XMLCh* const name, xalan::AttributeListType& attrs) override {
        std::size_t bytes = Bytes(name);
        for (xalan::XalanSize_t i = 0; i < attrs.getLength(); ++i) {
            bytes += Bytes(attrs.getName(i)) + Bytes(attrs.getValue(i));
        }
        Watch(bytes, [&] { FormatterToXercesDOM::startElement(name, attrs); });
    }
    void endElement(const XMLCh* const name) override {
        Watch(0, [&] { FormatterToXercesDOM::endElement(name); });
    }
    void characters(const XMLCh* const chars, const size_type length) override {
        Watch(Bytes(length), [&] { FormatterToXercesDOM::characters(chars, length); });
    }
    void ignorableWhitespace(const XMLCh* const chars, const size_type length) override {
        Watch(Bytes(length), [&] { FormatterToXercesDOM::ignorableWhitespace(chars, length); });
    }
    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override {
        Watch(Bytes(target) + Bytes(data), [&] { FormatterToXercesDOM::processingInstruction(target, data); });
    }

private:
    static std::size_t Bytes(std::size_t length) { return kNodeBytes + 2 * length; }
    static std::size_t Bytes(const XMLCh* text) { return Bytes(text ? xercesc::XMLString::stringLen(text) : 0); }

    template <class F>
    void Watch(std::size_t bytes, F&& f) {
        if (budget_ && bytes && !budget_->Charge(bytes)) throw xercesc::OutOfMemoryException();
        try {
            f();
        } catch (const xalan::XalanDOMException& e) {
            if (!failure_) failure_ = static_cast<int>(e.getExceptionCode());
            throw;
        }
    }

    int failure_ = 0;
    ParseMemoryBudget* budget_ = nullptr;
};

}  // namespace

// The output of a run into memory, counted against the run's memory budget
// as it grows (a file's result is written once the run succeeded).
class CountedOutput final : public std::stringbuf {
public:
    void CountAgainst(ParseMemoryBudget* budget) { budget_ = budget; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (budget_ && n > 0 && !budget_->Charge(static_cast<std::size_t>(n))) return 0;
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override {
        if (budget_ && c != traits_type::eof() && !budget_->Charge(1)) return traits_type::eof();
        return std::stringbuf::overflow(c);
    }

private:
    ParseMemoryBudget* budget_ = nullptr;
};

// Watches a transformation as it runs: it sees every instruction before it
// runs, through the trace events, and stops the run (with the processor's
// exception) when
//  - the stack of template frames, parameters and variables grows beyond a
//    bound: the processor keeps that stack on the heap, so a stylesheet
//    recursing without end would take all memory (and the processor's
//    cleanup grows with the square of the stack);
//  - the gate refused a resource (the processor takes a failed document()
//    as an empty node set and would go on);
//  - the run's time limit has passed.
class RunGuard final : public xalan::TraceListener {
public:
    static constexpr int kMaxStackEntries = 100000;
    using Clock = std::chrono::steady_clock;

    explicit RunGuard(XSLResourceGate& gate) : gate_(gate) {}

    // Starts a run with a time limit (0: none).
    void Arm(unsigned long timeLimitMs) {
        timedOut_ = false;
        limited_ = timeLimitMs != 0;
        deadline_ = Clock::now() + std::chrono::milliseconds(timeLimitMs);
    }
    bool TimedOut() const { return timedOut_; }

    void trace(const xalan::TracerEvent& ev) override {
        gate_.Executing();
        if (!gate_.Refusal().empty()) Stop(gate_.Refusal());
        if (limited_ && Clock::now() >= deadline_) {
            timedOut_ = true;
            Stop(Ascii("the transformation ran longer than its time limit"));
        }
        if (ev.m_executionContext.getCurrentStackFrameIndex() > kMaxStackEntries) {
            const rzi::wstring message =
                Ascii(("The stylesheet's templates, parameters and variables nest deeper than " +
                       std::to_string(kMaxStackEntries) + " entries; it may recurse without end")
                          .c_str());
            Stop(message);
        }
    }
    void selected(const xalan::SelectionEvent&) override {}
    void generated(const xalan::GenerateEvent&) override {}

private:
    [[noreturn]] static void Stop(const rzi::wstring& message) {
        throw xalan::XSLTProcessorException(Memory(), xalan::XalanDOMString(ToXMLCh(message), Memory()));
    }

    XSLResourceGate& gate_;
    bool limited_ = false;
    bool timedOut_ = false;
    Clock::time_point deadline_;
};

namespace {

std::once_flag gXSLStartup;

}  // namespace

}  // namespace rzxml_private

namespace rzi {

using namespace rzxml_private;

// ---- start-up, construction -----------------------------------------------------

void CRzXSLImpl2w::InitializeXSL() {
    // Starting the processor twice crashes it; a failed start-up is tried
    // again by the next transformer.
    std::call_once(gXSLStartup, [] {
        try {
            {
                const std::lock_guard<std::mutex> lock(EngineStartupLock());
                xercesc::XMLPlatformUtils::Initialize();
            }
            xalan::XalanTransformer::initialize(Memory());
            BoundEvaluatedExpressions();
            InstallXSLTPropertiesOnly();
            EngineReplacementsInEffect();
        } catch (const xalan::XSLException& e) {
            RaiseProcessorError(kInitContext, e.getMessage());
        } catch (const CRzXMLException2w&) {
            throw;
        } catch (...) {
            Raise(kInitOtherContext, kErrorParse, "Unknown Error");
        }
    });
}

CRzXSLImpl2w::CRzXSLImpl2w() {
    InitializeXSL();
    MakeTransformer();
}

CRzXSLImpl2w::CRzXSLImpl2w(const CRzXSLImpl2w& other)
    : settings_(other.settings_), registry_(other.registry_), params_(other.params_) {
    try {
        InitializeXSL();
        MakeTransformer();
    } catch (const xalan::XSLException& e) {
        RaiseProcessorError(kCopyContext, e.getMessage());
    } catch (const CRzXMLException2w&) {
        throw;
    } catch (...) {
        Raise(kCopyOtherContext, kErrorParse, "Unknown Error");
    }
}

CRzXSLImpl2w::~CRzXSLImpl2w() = default;

void CRzXSLImpl2w::MakeTransformer() {
    // The transformer allocates through the parser's memory manager, so that
    // a transformation can run on a budget.
    auto transformer = std::make_unique<xalan::XalanTransformer>(ParseMemoryManager::Instance());
    transformer->setWarningStream(&warnings_);
    if (!gate_) gate_ = std::make_unique<XSLResourceGate>();
    if (!runGuard_) runGuard_ = std::make_unique<RunGuard>(*gate_);
    transformer->setEntityResolver(gate_.get());
    transformer->setXMLEntityResolver(gate_.get());
    transformer->addTraceListener(runGuard_.get());
    for (const auto& [name, value] : params_) transformer->setStylesheetParam(XalanText(name), ParamExpression(value));
    transformer_ = std::move(transformer);
}

void CRzXSLImpl2w::SetStyleSheetParam(const wstring& name, const wstring& value) {
    // The value is compiled as an expression by every later transformation.
    RefuseDeepXPath(value, kParamContext, kErrorInvalidNode);
    // Held as given for copies and for a transformer made anew; the
    // processor's own list replaces a value set before under that name.
    transformer_->setStylesheetParam(XalanText(name), ParamExpression(value));
    params_.emplace_back(name, value);
}

template <class F>
void CRzXSLImpl2w::Guard(const char* context, F&& f) {
    gate_->Begin(settings_);
    Guarded(context, [&] {
        for (const auto& [name, value] : params_) CheckParameterExpression(name, value, settings_, context);
        f();
    });
}

std::unique_ptr<ParsedStyleSheet> CRzXSLImpl2w::StyleSheetFrom(std::istream& bytes, const char* context,
                                                               bool* plainParseError) {
    std::string text{std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>()};
    return ParseStyleSheet(std::move(text), true, wstring(), *gate_, context, plainParseError);
}

std::unique_ptr<ParsedStyleSheet> CRzXSLImpl2w::StyleSheetAt(const wstring& location, const char* context,
                                                             bool* plainParseError) {
    gate_->CheckLocation(location, context);
    // One that cannot be read fails as the processor fails on it.
    std::string bytes;
    if (!ReadLocation(location, bytes)) {
        if (plainParseError) *plainParseError = true;
        Raise(context, kErrorInvalidNode,
              ("SAXParseException: unable to open the stylesheet '" + gXMLImplUtils.TransCodeToUTF8(location) + "'")
                  .c_str());
    }
    return ParseStyleSheet(std::move(bytes), false, URLOfLocation(location), *gate_, context, plainParseError);
}

// ---- the core -------------------------------------------------------------------

void CRzXSLImpl2w::Run(const XSLSource& source, const StyleSheetChoice& sheet, const ResultChoice& result,
                       const char* context) {
    RefuseWithoutEngineReplacements(context, kErrorInvalidNode);
    warnings_.str(std::string());
    warnings_.clear();
    std::unique_ptr<DOMResultFormatter> formatter;
    std::unique_ptr<xalan::XSLTResultTarget> domTarget;
    const xalan::XSLTResultTarget* target = result.target;
    if (result.document) {
        formatter = std::make_unique<DOMResultFormatter>(static_cast<xercesc::DOMDocument*>(result.document));
        domTarget = std::make_unique<xalan::XSLTResultTarget>(*formatter, Memory());
        target = domTarget.get();
    }

    // The stylesheets a source names are loaded by the processor itself,
    // after these checks.
    if (!sheet.input && !sheet.compiled) gate_->CheckStyleSheetsNamedBy(source.Document(), source.BaseURI(), context);
    runGuard_->Arm(settings_.timeLimitMs);

    const std::size_t limit = TransformMemoryFor(source.TextUnits());
    int status = 0;
    bool outOfMemory = false;
    {
        ParseMemoryBudget budget(limit);
        if (formatter) formatter->CountAgainst(&budget);
        if (result.counted) result.counted->CountAgainst(&budget);
        try {
            if (sheet.compiled) {
                status = transformer_->transform(source.Parsed(), sheet.compiled, *target);
            } else if (sheet.input) {
                status = transformer_->transform(source.Parsed(), *sheet.input, *target);
            } else {
                status = transformer_->transform(source.Parsed(), *target);
            }
        } catch (const xercesc::OutOfMemoryException&) {
            outOfMemory = true;
        }
        outOfMemory = outOfMemory || budget.Refused() != ParseMemoryBudget::Refusal::kNone;
        if (formatter) formatter->CountAgainst(nullptr);
        if (result.counted) result.counted->CountAgainst(nullptr);
    }
    if (outOfMemory) {
        // What the processor kept from the stopped run is not to be trusted.
        MakeTransformer();
        Raise(context, kErrorInvalidNode,
              ("The transformation needs more than " + std::to_string(limit) +
               " bytes of memory; the stylesheet may recurse without end")
                  .c_str());
    }
    if (!gate_->Refusal().empty()) gate_->RaiseRefusal(context);
    if (runGuard_->TimedOut()) {
        Raise(context, kErrorInvalidNode,
              ("the transformation ran longer than its time limit of " + std::to_string(settings_.timeLimitMs) +
               " ms (SetTimeLimit)")
                  .c_str());
    }
    if (formatter && formatter->Failure()) {
        throw xercesc::DOMException(static_cast<short>(formatter->Failure()), 0, &Memory());
    }
    if (status != 0) {
        wstring message = gXMLImplUtils.TranscodeFromUTF8(transformer_->getLastError());
        const std::string warnings = warnings_.str();
        if (!warnings.empty()) {
            AppendAscii(message, "\n");
            message += gXMLImplUtils.TranscodeFromUTF8(warnings);
        }
        CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorInvalidNode, message);
    }
}

void CRzXSLImpl2w::DocumentToDocument(CRzXMLDocument2w& source, CRzXMLDocument2w* styleSheet,
                                      const xalan::XalanCompiledStylesheet* compiled, CRzXMLDocument2w& result,
                                      const char* context) {
    xercesc::DOMDocument* const sourceDOM = PrepareInput(HandleAccess::DocumentImpl(source), context);
    std::unique_ptr<ParsedStyleSheet> sheet;
    if (styleSheet) {
        xercesc::DOMDocument* const sheetDOM = PrepareInput(HandleAccess::DocumentImpl(*styleSheet), context);
        sheet = ParsedStyleSheet::FromDOM(sheetDOM, settings_, context);
    }
    const std::unique_ptr<XSLSource> tree = XSLSource::FromDOM(sourceDOM);
    xercesc::DOMDocument* const resultDOM = HandleAccess::DocumentImpl(result).GetDOMDocument();
    NoteTreeChanged(resultDOM);
    // A failed run takes back what it added to the result (nothing refers
    // to those nodes yet), so that the result is as it was.
    xercesc::DOMNode* const lastBefore = resultDOM->getLastChild();
    try {
        Run(*tree, {sheet ? &sheet->Input() : nullptr, compiled}, {nullptr, resultDOM}, context);
    } catch (...) {
        xercesc::DOMNode* added = lastBefore ? lastBefore->getNextSibling() : resultDOM->getFirstChild();
        while (added) {
            xercesc::DOMNode* const next = added->getNextSibling();
            resultDOM->removeChild(added)->release();
            added = next;
        }
        NoteTreeChanged(resultDOM);
        throw;
    }
    NormalizeTree(resultDOM);
}

void CRzXSLImpl2w::StoreToStore(CRzXMLData2w& source, CRzXMLDocument2w* styleSheet,
                                const xalan::XalanCompiledStylesheet* compiled, CRzXMLData2w& result,
                                const char* context) {
    CRzXMLDocument2w built;
    DocumentToDocument(source.GetCRzXMLData2wImpl()->GetDocument(), styleSheet, compiled, built, context);
    result.GetCRzXMLData2wImpl()->SetDocument(built);
}

void CRzXSLImpl2w::NodeToStream(const CRzXMLNode2w& node, const StyleSheetChoice& sheet, std::ostream& result,
                                const char* context) {
    // An element or a document is read in place; any other node is first
    // made into a document of its own, as a document made from the node is.
    const xercesc::DOMNode* dom = HandleAccess::Node(node);
    std::unique_ptr<CRzXMLDocumentImpl2w> copy;
    const short type = dom ? dom->getNodeType() : 0;
    if (type != xercesc::DOMNode::ELEMENT_NODE && type != xercesc::DOMNode::DOCUMENT_NODE) {
        copy.reset(CRzXMLDocumentImpl2w::NewFrom(const_cast<xercesc::DOMNode*>(dom)));
        dom = copy->GetDOMDocument();
    }
    RefuseTreeDeeperThanCap(dom, context, kErrorInvalidNode);
    RequireDocumentElement(dom, context);
    const std::unique_ptr<XSLSource> tree = XSLSource::FromDOM(dom);
    const xalan::XSLTResultTarget target(result, Memory());
    Run(*tree, sheet, {&target, nullptr}, context);
}

// ---- transformations with a stylesheet given -------------------------------------

void CRzXSLImpl2w::Transform(CRzXMLData2w& source, CRzXMLData2w& styleSheet, CRzXMLData2w& result) {
    Guard(kTransformContext, [&] {
        StoreToStore(source, &styleSheet.GetCRzXMLData2wImpl()->GetDocument(), nullptr, result, kTransformContext);
    });
}

void CRzXSLImpl2w::Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& styleSheet, CRzXMLDocument2w& result) {
    Guard(kTransformContext,
            [&] { DocumentToDocument(source, &styleSheet, nullptr, result, kTransformContext); });
}

void CRzXSLImpl2w::StreamToStream(std::istream& source, const StyleSheetChoice& sheet, std::ostream& result,
                                  const char* context) {
    const xalan::XSLTInputSource input(&source, Memory());
    const auto tree = XSLSource::Parse(input, true, xalan::XalanDOMString(Memory()), nullptr, context);
    const xalan::XSLTResultTarget target(result, Memory());
    Run(*tree, sheet, {&target, nullptr}, context);
}

void CRzXSLImpl2w::FileToFile(const wstring& sourceId, const StyleSheetChoice& sheet, const wstring& resultFile,
                              const char* context) {
    // The source's URL is the base of the references in it.
    gate_->CheckLocation(sourceId, context);
    const xalan::XSLTInputSource input(ToXMLCh(sourceId), Memory());
    xalan::XalanDOMString uri(Memory());
    xalan::URISupport::getURLStringFromString(ToXMLCh(sourceId), uri);
    const auto tree = XSLSource::Parse(input, false, uri, gate_.get(), context);
    // The result is made in memory once the file is open and written as the
    // library writes files: an existing file is replaced only by a complete
    // result, a pipe or device is written in place once the run succeeded.
    const std::string fileName = gXMLImplUtils.TransCodeToUTF8(resultFile);
    const AtomicWriteResult written = WriteFileAtomically(fileName, true, [&] {
        CountedOutput bytes;
        std::ostream out(&bytes);
        const xalan::XSLTResultTarget target(out, Memory());
        Run(*tree, sheet, {&target, nullptr, &bytes}, context);
        return bytes.str();
    });
    if (written == AtomicWriteResult::kOpenFailed) {
        Raise(context, kErrorInvalidNode, ("The result file '" + fileName + "' cannot be opened").c_str());
    }
    if (written != AtomicWriteResult::kDone) {
        Raise(context, kErrorInvalidNode, ("The result file '" + fileName + "' cannot be written").c_str());
    }
}

void CRzXSLImpl2w::Transform(std::istream& source, std::istream& styleSheet, std::ostream& result) {
    Guard(kTransformContext, [&] {
        const auto sheet = StyleSheetFrom(styleSheet, kTransformContext);
        StreamToStream(source, {&sheet->Input(), nullptr}, result, kTransformContext);
    });
}

void CRzXSLImpl2w::Transform(std::istream& source, std::ostream& result) {
    Guard(kTransformContext, [&] { StreamToStream(source, {}, result, kTransformContext); });
}

void CRzXSLImpl2w::Transform(const wstring& sourceId, const wstring& styleSheetId, const wstring& resultFile) {
    Guard(kTransformContext, [&] {
        const auto sheet = StyleSheetAt(styleSheetId, kTransformContext);
        FileToFile(sourceId, {&sheet->Input(), nullptr}, resultFile, kTransformContext);
    });
}

void CRzXSLImpl2w::Transform(const wstring& sourceId, const wstring& resultFile) {
    Guard(kTransformContext, [&] { FileToFile(sourceId, {}, resultFile, kTransformContext); });
}

void CRzXSLImpl2w::Transform(const CRzXMLNode2w& source, const CRzXMLDocument2w& styleSheet, std::ostream& result) {
    Guard(kTransformContext, [&] {
        xercesc::DOMDocument* const sheetDOM = PrepareInput(HandleAccess::DocumentImpl(styleSheet), kTransformContext);
        const auto sheet = ParsedStyleSheet::FromDOM(sheetDOM, settings_, kTransformContext);
        NodeToStream(source, {&sheet->Input(), nullptr}, result, kTransformContext);
    });
}

void CRzXSLImpl2w::Transform(const CRzXMLNode2w& source, std::ostream& result) {
    Guard(kNodeContext, [&] { NodeToStream(source, {}, result, kNodeContext); });
}

// ---- the registry ------------------------------------------------------------------

CRzXSLImpl2w::Registry::const_iterator CRzXSLImpl2w::Locate(unsigned long handle, const char* context) const {
    // A handle is the address of its compiled stylesheet, never 0.
    const auto it = std::find_if(registry_.begin(), registry_.end(), [&](const auto& entry) {
        return reinterpret_cast<unsigned long>(entry->sheet) == handle;
    });
    if (handle == 0 || it == registry_.end()) Raise(context, kErrorStyleSheet, kUnknownHandle);
    return it;
}

const xalan::XalanCompiledStylesheet& CRzXSLImpl2w::Find(unsigned long handle, const char* context) const {
    return *(*Locate(handle, context))->sheet;
}

template <class Parse>
void CRzXSLImpl2w::Register(Parse&& parse, unsigned long& handle, const char* context) {
    RefuseWithoutEngineReplacements(context, kErrorStyleSheet);
    gate_->Begin(settings_);
    auto entry = std::make_shared<CompiledStyleSheet>();
    // A text that is no XML fails as one that does not compile; what the
    // library refuses says why.
    bool plainParseError = false;
    try {
        entry->parsed = parse(&plainParseError);
    } catch (const CRzXMLException2w& e) {
        if (plainParseError) Raise(context, kErrorStyleSheet, "Error compiling style sheet");
        CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorStyleSheet,
                                             Ascii("Error compiling style sheet: ") + e.GetErrorMessage());
    }
    entry->compiler = std::make_unique<xalan::XalanTransformer>(Memory());
    entry->compiler->setWarningStream(&entry->warnings);
    entry->compiler->setEntityResolver(gate_.get());
    entry->compiler->setXMLEntityResolver(gate_.get());
    const xalan::XalanCompiledStylesheet* sheet = nullptr;
    // What counts is whether a stylesheet came back, not the status.
    entry->compiler->compileStylesheet(entry->parsed->Input(), sheet);
    entry->compiler->setEntityResolver(nullptr);
    entry->compiler->setXMLEntityResolver(nullptr);
    if (!gate_->Refusal().empty()) {
        if (sheet) entry->compiler->destroyStylesheet(sheet);
        CRzXMLImplUtils2w::ThrowXMLException(Ascii(context), kErrorStyleSheet,
                                             Ascii("Error compiling style sheet: ") + gate_->Refusal());
    }
    if (!sheet) Raise(context, kErrorStyleSheet, "Error compiling style sheet");
    entry->sheet = sheet;
    registry_.push_back(std::move(entry));
    handle = reinterpret_cast<unsigned long>(sheet);
}

void CRzXSLImpl2w::RegisterText(const wstring& text, unsigned long& handle) {
    Register(
        [&](bool* plainParseError) {
            return ParseStyleSheet(gXMLImplUtils.TransCodeToUTF8(text), true, wstring(), *gate_, kRegisterContext,
                                   plainParseError);
        },
        handle, kRegisterContext);
}

void CRzXSLImpl2w::RegisterCompiledStyleSheet(const CRzXMLData2w& styleSheet, unsigned long& handle) {
    wstring text;
    styleSheet.GetSubset(text, wstring());
    RegisterText(text, handle);
}

void CRzXSLImpl2w::RegisterCompiledStyleSheet(const CRzXMLDocument2w& styleSheet, unsigned long& handle) {
    RegisterText(styleSheet.GetSubset(), handle);
}

void CRzXSLImpl2w::RegisterCompiledStyleSheet(const std::istream& styleSheet, unsigned long& handle) {
    // Reading consumes the stream; the caller hands it over for that.
    Register(
        [&](bool* plainParseError) {
            return StyleSheetFrom(const_cast<std::istream&>(styleSheet), kRegisterStreamContext, plainParseError);
        },
        handle, kRegisterStreamContext);
}

void CRzXSLImpl2w::RegisterCompiledStyleSheet(const wstring& styleSheetId, unsigned long& handle) {
    Register([&](bool* plainParseError) { return StyleSheetAt(styleSheetId, kRegisterIdContext, plainParseError); },
             handle, kRegisterIdContext);
}

void CRzXSLImpl2w::UnregisterCompiledStyleSheet(unsigned long handle) {
    const auto it = Locate(handle, kUnregisterContext);
    // The stylesheet itself is destroyed with the last transformer holding it.
    registry_.erase(it);
}

// ---- transformations with a registered stylesheet -----------------------------------

void CRzXSLImpl2w::Transform(const wstring& sourceId, const wstring& resultFile, unsigned long handle) {
    const xalan::XalanCompiledStylesheet& compiled = Find(handle, kHelperLookupContext);
    Guard(kHelperContext, [&] { FileToFile(sourceId, {nullptr, &compiled}, resultFile, kHelperContext); });
}

void CRzXSLImpl2w::Transform(const CRzXMLData2w& source, CRzXMLData2w& result, unsigned long handle) {
    const xalan::XalanCompiledStylesheet& compiled = Find(handle, kTransformContext);
    Guard(kTransformContext, [&] {
        StoreToStore(const_cast<CRzXMLData2w&>(source), nullptr, &compiled, result, kTransformContext);
    });
}

void CRzXSLImpl2w::Transform(CRzXMLDocument2w& source, CRzXMLDocument2w& result, unsigned long handle) {
    const xalan::XalanCompiledStylesheet& compiled = Find(handle, kTransformContext);
    Guard(kTransformContext, [&] { DocumentToDocument(source, nullptr, &compiled, result, kTransformContext); });
}

void CRzXSLImpl2w::Transform(const std::istream& source, std::ostream& result, unsigned long handle) {
    const xalan::XalanCompiledStylesheet& compiled = Find(handle, kHelperLookupContext);
    // Reading consumes the stream; the caller hands it over for that.
    Guard(kHelperContext, [&] {
        StreamToStream(const_cast<std::istream&>(source), {nullptr, &compiled}, result, kHelperContext);
    });
}

void CRzXSLImpl2w::Transform(const CRzXMLNode2w& source, std::ostream& result, unsigned long handle) {
    const xalan::XalanCompiledStylesheet& compiled = Find(handle, kTransformContext);
    Guard(kTransformContext, [&] { NodeToStream(source, {nullptr, &compiled}, result, kTransformContext); });
}

}  // namespace rzi
