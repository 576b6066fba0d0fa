// Everyday task: read a configuration file, change values and an attribute,
// and save it.
//
// The settings live in config.xml in the working folder; the first run writes
// a starting file. A data store (CRzXMLData2w) holds the document and a cursor
// on its root element; every path below is an XPath expression relative to
// that cursor, and typed reads and writes convert numbers for you.
#include <rzi/RzXML2.h>

#include "run_example.h"

#include <filesystem>
#include <iostream>
#include <string>

int main() {
    using rzi::MakeUTF8String;
    const auto W = rzi::MakeWStringFromUTF8;  // UTF-8 text -> the library's UTF-16 text
    const std::string fileName = "config.xml";

    return RunExample([&] {
        if (!std::filesystem::exists(fileName)) {
            rzi::CRzXMLData2w initial(W("<config>"
                                        "<server host=\"localhost\" secure=\"no\"><port>8080</port></server>"
                                        "<log><level>info</level><keep-days>7</keep-days></log>"
                                        "</config>"));
            initial.WriteToFile(W(fileName), 1);  // 1: replace a file that is there
        }

        // Read the file; the cursor starts on <config>.
        rzi::CRzXMLData2w config;
        config.ReadFromFile(W(fileName));

        long port = 0;
        rzi::wstring host;
        config.GetData(port, W("server/port"));            // typed read of element text
        config.GetAttr(W("host"), host, W("server"));     // attribute text
        std::cout << "server " << MakeUTF8String(host) << ":" << port << "\n";

        // Change two values and an attribute. Absent paths raise an error
        // (code 1013) instead of creating anything.
        config.SetData(port + 1, W("server/port"));
        config.SetData(W("debug"), W("log/level"));
        config.SetAttr(W("secure"), W("yes"), W("server"));

        // Optional settings: test for them before reading.
        unsigned long keepDays = 30;
        if (config.PathExists(W("log/keep-days"))) config.GetData(keepDays, W("log/keep-days"));
        std::cout << "logs kept for " << keepDays << " days\n";

        // Write the file back (UTF-8, replaced in one step) and show it.
        config.WriteToFile(W(fileName), 1);
        rzi::wstring text;
        config.GetFormattedSubset(text, W(""));
        std::cout << MakeUTF8String(text) << "\n";
        std::cout << "saved " << fileName << "\n";
    });
}
