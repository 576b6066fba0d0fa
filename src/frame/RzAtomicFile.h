// Writing a file, in one step where the file allows it: the new content of
// a regular file is written to a temporary file in the target's folder,
// synced and then renamed to the target's name, so that the target holds
// either its old content or all of the new one and a failure leaves nothing
// behind. What a rename would break is written in place instead.
#ifndef RZXML2_FRAME_RZATOMICFILE_H
#define RZXML2_FRAME_RZATOMICFILE_H

#include <sys/types.h>

#include <functional>
#include <string>

namespace rzxml_private {

enum class AtomicWriteResult {
    kDone,         // the target holds the new content
    kExists,       // without overwrite: the target exists and is unchanged
    kOpenFailed,   // the file cannot be opened or made (no such folder, no right, a link loop)
    kWriteFailed,  // writing, syncing or renaming failed; the target is unchanged
                   // (a file written in place may hold part of the new bytes)
};

struct AtomicFileOptions {
    // Permissions of a newly made file, less the process's umask. A replaced
    // file keeps its own permissions.
    mode_t newFileMode = 0666;
};

// Writes the bytes made by produceBytes to fileName.
// - Symbolic links are followed as opening the name would: the file they
//   lead to is written and the links stay; a dangling link creates its
//   target; a link loop (or a name that cannot be looked up) fails to open.
// - Without overwrite a target that exists is refused before anything is
//   made, and the final step never replaces a file that appeared meanwhile;
//   a dangling link's missing target does not exist.
// - A regular file with one name (and a folder, which then fails) is
//   replaced in one step. A pipe, device or socket is opened and written,
//   and a regular file with several hard links is truncated and rewritten,
//   so that all its names see the new content; neither is replaced. A pipe
//   that nothing reads is waited for for a second at most and then fails to
//   open (kOpenFailed), rather than blocking the call until a reader comes.
// - produceBytes runs only once the temporary file (or the file written in
//   place) is open, so that an unusable target fails before the work of
//   producing; whatever it throws propagates after the temporary file is
//   removed, and a file written in place is then left as it was.
// - The file and then its folder are synced, so that the new content and its
//   name survive a crash.
AtomicWriteResult WriteFileAtomically(const std::string& fileName, bool overwrite,
                                      const std::function<std::string()>& produceBytes,
                                      AtomicFileOptions options = {});

}  // namespace rzxml_private

#endif
