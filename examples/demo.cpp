// RzXML2 demo: the library's main job end to end.
//  1. load XML text, write it compact and formatted, show a parse error;
//  2. build a document with the DOM classes, select with XPath, write it to a
//     file and load it back;
//  3. keep a configuration in the path-addressed data store: create nodes,
//     set and read typed values, move the cursor, write and read the file;
//  4. exchange messages: build a request, serialise it, parse it back and
//     answer it with a reply that carries a fault;
//  5. transform a store of orders into a summary with a registered
//     stylesheet and a parameter.
#include <rzi/RzXML2.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

using rzi::MakeWString;
using rzi::wstring;

namespace {

// UTF-8 form of wide text, for the console.
std::string Utf8(const wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned long c = text[i];
        // A high surrogate followed by a low one is a single code point: D83D DE00 becomes 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600. The check on i + 1 comes first so that nothing is read
        // past the end, and ++i consumes the low half, which would otherwise be encoded again.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        // The first byte tells how many bytes follow, and each following byte carries six bits.
        // U+00E9 takes the second branch: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// UTF-8 text (numbers, file names made by this program) as a wide string.
wstring Wide(const std::string& utf8) { return rzi::MakeWStringFromUTF8(utf8); }

void Section(const char* title) { std::cout << "\n== " << title << " ==\n"; }

void ReadAndWrite() {
    Section("Reading and writing XML text");
    rzi::CRzXMLDocument2w doc;
    doc.LoadXML(MakeWString(u"<order id=\"7\"><item>a&amp;b</item><!-- c --><empty/></order>"));
    std::cout << "compact:   " << Utf8(doc.GetSubset()) << "\n";
    std::cout << "formatted:" << Utf8(doc.GetFormattedSubset()) << "\n";

    // <b> is still open when </a> arrives, so this load is meant to fail. The error is caught here
    // because main's handler would end the demo; afterwards the document is printed again to show
    // what it holds after a failed load.
    try {
        doc.LoadXML(MakeWString(u"<a>\n  <b>\n</a>"));
    } catch (const rzi::CRzXMLException2w& e) {
        std::cout << "parse error " << e.GetErrorCode() << " in " << Utf8(e.GetErrorContext()) << ":\n  "
                  << Utf8(e.GetErrorMessage()) << "\n";
    }
    std::cout << "the document kept its tree: " << Utf8(doc.GetSubset()) << "\n";
}

void DocumentsAndXPath(const std::string& fileName) {
    Section("Documents and XPath");
    rzi::CRzXMLDocument2w doc;
    rzi::CRzXMLElement2w catalog = doc.CreateElement(MakeWString(u"catalog"));
    doc.SetDocumentElement(catalog);
    // The handle is fetched again so that it refers to the element inside doc; the books added
    // below then belong to the document that is queried and written.
    catalog = doc.GetDocumentElement();
    const char16_t* titles[] = {u"Dune", u"Emma", u"Ulysses"};
    // The books get the years 1965, 1972 and 1979, so the query for years above 1970 finds Emma
    // and Ulysses.
    int year = 1965;
    for (const char16_t* title : titles) {
        rzi::CRzXMLElement2w book = catalog.AddChildNode(MakeWString(u"book"));
        book.SetAttribute(MakeWString(u"year"), Wide(std::to_string(year)));
        book.AddChildNode(MakeWString(u"title")).SetValue(MakeWString(title));
        year += 7;
    }

    std::vector<rzi::CRzXMLNode2w> found = doc.SelectNodes(MakeWString(u"/catalog/book[@year > 1970]/title"));
    std::cout << "books after 1970:";
    for (const rzi::CRzXMLNode2w& title : found) std::cout << " " << Utf8(rzi::CRzXMLElement2w(title).GetValue());
    std::cout << "\n";

    rzi::CRzXMLNode2w second = doc.SelectSingleNode(MakeWString(u"/catalog/book[2]"));
    std::cout << "second book: " << Utf8(second.GetSubset()) << "\n";

    doc.WriteToFile(fileName, 1);
    rzi::CRzXMLDocument2w loaded;
    loaded.Load(Wide(fileName));
    // The text of the two trees is compared, not the bytes of the file, so the file's encoding
    // plays no part in the result.
    std::cout << "written to " << fileName << " and loaded back, equal text: "
              << (loaded.GetSubset() == doc.GetSubset() ? "yes" : "no") << "\n";
}

void DataStore(const std::string& fileName) {
    Section("Data store");
    rzi::CRzXMLData2w config;
    // A creation path gives the attribute as [name='main']; the lookups below test it as
    // [@name='main']. The nodes are made first because SetData raises an error on an absent path.
    config.CreateNodes(MakeWString(u"/Config/Server[name='main']/Port"))
        .CreateNodes(MakeWString(u"/Config/Server[name='main']/Timeout"))
        .CreateNodes(MakeWString(u"/Config/Log/Level"));
    // Without a leading slash a path starts at the cursor, which is on Config, so that name is
    // left out here.
    config.SetData(8080L, MakeWString(u"Server[@name='main']/Port"));
    config.SetData(2.5, MakeWString(u"Server[@name='main']/Timeout"));
    config.SetData(MakeWString(u"debug"), MakeWString(u"Log/Level"));
    // Log/Token was not created above: the Add call makes the element itself. The last character
    // lies outside ASCII, so the token also shows how such text comes back.
    config.AddBinaryData(MakeWString(u"token \u00e9"), MakeWString(u"Log/Token"));

    long port = 0;
    double timeout = 0;
    config.GetData(port, MakeWString(u"Server/Port"));
    config.GetData(timeout, MakeWString(u"Server/Timeout"));
    std::cout << "port " << port << ", timeout " << timeout << "\n";

    // Each move starts where the previous one ended, so their order matters: Server, its first
    // child, then that child's sibling. CursorToRoot takes the cursor back, so relative paths
    // start at Config again.
    config.CursorTo(MakeWString(u"Server"));
    config.CursorToFirstChild();
    std::cout << "cursor at " << Utf8(config.GetPath()) << "\n";
    config.CursorToNextSibling();
    std::cout << "next sibling " << Utf8(config.GetPath()) << "\n";
    config.CursorToRoot();

    config.WriteToFile(Wide(fileName), 1);
    rzi::CRzXMLData2w reread;
    reread.ReadFromFile(Wide(fileName));
    wstring token;
    reread.GetBinaryData(token, MakeWString(u"/Config/Log/Token"));
    long rereadPort = 0;
    reread.GetData(rereadPort, MakeWString(u"/Config/Server/Port"));
    std::cout << "read back from " << fileName << ": port " << rereadPort << ", binary token \"" << Utf8(token)
              << "\"\n";
    wstring text;
    reread.GetFormattedSubset(text, MakeWString(u"/"));
    std::cout << "file contents:" << Utf8(text) << "\n";
}

// The received message is filled from the string in sent alone, so the name, unit and address
// printed afterwards have been through serialising and parsing. The body's cursor is on GetStatus,
// which is why the path Unit finds 7.
void Messages() {
    Section("Messages");
    rzi::CRzXMLMsg2w request;
    request.SetSourceAddress(MakeWString(u"NODE-A"));
    request.SetDestinationAddress(MakeWString(u"NODE-B"));
    request.SetReplyAddress(MakeWString(u"NODE-A-REPLY"));
    request.SetMessageId(MakeWString(u"1001"));
    request.SetXMLMessageType(1);
    rzi::CRzXMLDocument2w payload;
    payload.LoadXML(MakeWString(u"<GetStatus><Unit>7</Unit></GetStatus>"));
    request.SetBody(payload);
    const std::string sent = request.GetMessageContents();
    std::cout << "request: " << sent << "\n";

    rzi::CRzXMLMsg2w received;
    received.SetMessageContents(sent);
    rzi::CRzXMLData2w body;
    received.GetBody(body);
    long unit = 0;
    body.GetData(unit, MakeWString(u"Unit"));
    std::cout << "received " << Utf8(received.GetMessageName()) << " for unit " << unit << " from "
              << Utf8(received.GetSourceAddress()) << "\n";

    rzi::CRzXMLMsg2w reply;
    // The reply is built from the received message first and gets its fault afterwards. SetError
    // takes the context, the code, the message text and the detail, which is given as XML text.
    received.ConstructReplyMessage(reply);
    reply.SetError(MakeWString(u"Unit7.Read"), 1016, MakeWString(u"Failed to open file"),
                   MakeWString(u"<Info>x</Info>"));
    std::cout << "reply to " << Utf8(reply.GetDestinationAddress()) << ":" << reply.GetFormattedMessageContents()
              << "\n";
}

void Transformations() {
    Section("Transformations");
    rzi::CRzXMLData2w orders;
    orders.AddRootNode(MakeWString(u"orders"));
    const char16_t* customers[] = {u"Smith", u"Jones", u"Brown", u"Green"};
    const long totals[] = {120, 80, 200, 45};
    // The bound must match the length of both arrays, so a new order needs an entry in each. For i
    // = 0 the id is o1.
    for (int i = 0; i < 4; ++i) {
        const std::string id = "o" + std::to_string(i + 1);
        orders.CreateNodes(Wide("/orders/order[id='" + id + "']"));  // a creation path: order with id=...
        const wstring path = Wide("/orders/order[@id='" + id + "']");
        orders.AddData(MakeWString(customers[i]), path + MakeWString(u"/customer"));
        orders.AddData(totals[i], path + MakeWString(u"/total"));
    }

    rzi::CRzXSL2w xsl;
    rzi::CRzXMLDocument2w sheet;
    // The summary attributes cover all four orders (count 4, sum 445), while for-each keeps those
    // whose total is at least minimum. With 100 that leaves Brown with 200, then Smith with 120,
    // sorted downwards as numbers. If the parameter were not set, the default 0 would list all
    // four.
    sheet.LoadXML(MakeWString(
        u"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        u"<xsl:param name='minimum' select='0'/>"
        u"<xsl:template match='/orders'>"
        u"<summary orders='{count(order)}' sum='{sum(order/total)}' minimum='{$minimum}'>"
        u"<xsl:for-each select='order[total &gt;= $minimum]'><xsl:sort select='total' data-type='number' "
        u"order='descending'/><large id='{@id}' customer='{customer}'><xsl:value-of select='total'/></large>"
        u"</xsl:for-each></summary></xsl:template></xsl:stylesheet>"));
    unsigned long handle = 0;
    xsl.RegisterCompiledStyleSheet(sheet, handle);
    xsl.SetStyleSheetParam(MakeWString(u"minimum"), MakeWString(u"100"));  // an XPath expression

    rzi::CRzXMLData2w summary;
    xsl.Transform(orders, summary, handle);
    long sum = 0;
    // An empty path names the cursor's own element, here summary, and the long argument makes this
    // a typed read.
    summary.GetAttr(MakeWString(u"sum"), sum, wstring());
    wstring text;
    summary.GetFormattedSubset(text, MakeWString(u"/"));
    std::cout << "summary of " << sum << " in orders:" << Utf8(text) << "\n";

    xsl.UnregisterCompiledStyleSheet(handle);
    // The handle is no longer registered, so this call is expected to fail; catching the error
    // here lets main go on to remove its files.
    try {
        xsl.Transform(orders, summary, handle);
    } catch (const rzi::CRzXMLException2w& e) {
        std::cout << "after unregistering: error " << e.GetErrorCode() << ", " << Utf8(e.GetErrorMessage()) << "\n";
    }
}

}  // namespace

int main() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string catalogFile = (dir / "rzxml2-demo-catalog.xml").string();
    const std::string configFile = (dir / "rzxml2-demo-config.xml").string();
    try {
        ReadAndWrite();
        DocumentsAndXPath(catalogFile);
        DataStore(configFile);
        Messages();
        Transformations();
    } catch (const rzi::CRzXMLException2w& e) {
        std::cerr << "error " << e.GetErrorCode() << " in " << Utf8(e.GetErrorContext()) << ": "
                  << Utf8(e.GetErrorMessage()) << "\n";
        return 1;
    }
    // This point is reached when every section has succeeded; after a library error main has
    // already returned 1 and the files stay.
    std::remove(catalogFile.c_str());
    std::remove(configFile.c_str());
    return 0;
}
