// Replacing a file in one step: the new content is written to a temporary
// file in the target's folder, synced and then renamed to the target's name,
// so that the target holds either its old content or all of the new one and
// a failure leaves nothing behind.
#ifndef RZXML2_FRAME_RZATOMICFILE_H
#define RZXML2_FRAME_RZATOMICFILE_H

#include <sys/types.h>

#include <functional>
#include <string>

namespace rzxml_private {

enum class AtomicWriteResult {
    kDone,         // the target holds the new content
    kExists,       // without overwrite: the target exists and is unchanged
    kOpenFailed,   // the temporary file cannot be made (no such folder, no right)
    kWriteFailed,  // writing, syncing or renaming failed; the target is unchanged
};

struct AtomicFileOptions {
    // Permissions of a newly made file, less the process's umask. A replaced
    // file keeps its own permissions.
    mode_t newFileMode = 0666;
};

// Writes the bytes made by produceBytes to fileName.
// - Without overwrite an existing name (even a dangling symbolic link) is
//   refused before anything is made, and the final step never replaces a
//   file that appeared meanwhile.
// - A symbolic link is written through: the file it names is replaced and
//   the link stays.
// - produceBytes runs only once the temporary file is open, so that an
//   unusable folder fails before the work of producing; whatever it throws
//   propagates after the temporary file is removed.
// - The file and then its folder are synced, so that the new content and its
//   name survive a crash.
AtomicWriteResult WriteFileAtomically(const std::string& fileName, bool overwrite,
                                      const std::function<std::string()>& produceBytes,
                                      AtomicFileOptions options = {});

}  // namespace rzxml_private

#endif
