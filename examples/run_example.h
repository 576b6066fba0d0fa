// The frame of every example program: runs the task and turns a library error
// into a message and a failing exit status.
#ifndef RZXML2_EXAMPLES_RUN_EXAMPLE_H
#define RZXML2_EXAMPLES_RUN_EXAMPLE_H

#include <rzi/RzXML2.h>

#include <iostream>

// Runs task; returns the program's exit status.
template <typename Task>
int RunExample(Task task) {
    try {
        task();
        return 0;
    } catch (const rzi::CRzXMLException2w& e) {
        // Every library error carries a code, the operation that raised it
        // and a message.
        std::cerr << "error " << e.GetErrorCode() << " in " << rzi::MakeUTF8String(e.GetErrorContext()) << ": "
                  << rzi::MakeUTF8String(e.GetErrorMessage()) << "\n";
        return 1;
    }
}

#endif
