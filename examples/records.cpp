// Everyday task: build 10,000 records and write them to a file.
//
// Each record is an element with an id attribute and three child elements.
// AddChildNode appends a new element and returns a handle to it, so a record
// is built in a few calls; the document is written once at the end, as UTF-8.
#include <rzi/RzXML2.h>

#include "run_example.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The library's text from a number or other ASCII text.
rzi::wstring Text(const std::string& ascii) { return rzi::MakeWStringFromUTF8(ascii); }

}  // namespace

int main() {
    const std::string fileName = "records.xml";
    const int count = 10000;

    return RunExample([&] {
        rzi::CRzXMLDocument2w doc;
        doc.SetDocumentElement(doc.CreateElement(Text("records")));
        rzi::CRzXMLElement2w root = doc.GetDocumentElement();  // the element inside doc

        for (int i = 1; i <= count; ++i) {
            rzi::CRzXMLElement2w record = root.AddChildNode(Text("record"));
            record.SetAttribute(Text("id"), Text(std::to_string(i)));
            record.AddChildNode(Text("name")).SetValue(Text("item " + std::to_string(i)));
            record.AddChildNode(Text("quantity")).SetValue(Text(std::to_string(i % 97)));
            record.AddChildNode(Text("price")).SetValue(Text(std::to_string(i % 50) + ".99"));
        }

        doc.WriteToFile(fileName, 1);  // 1: replace an earlier file

        // Read it back to check what was written.
        rzi::CRzXMLDocument2w check;
        check.Load(Text(fileName));
        std::cout << "last id: "
                  << rzi::MakeUTF8String(check.SelectSingleNode(Text("/records/record[last()]/@id")).GetValue())
                  << ", " << std::filesystem::file_size(fileName) << " bytes\n";
        std::cout << "wrote " << check.SelectNodes(Text("/records/record")).size() << " records\n";
    });
}
