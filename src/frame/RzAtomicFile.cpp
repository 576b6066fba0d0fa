#include "frame/RzAtomicFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace rzxml_private {

namespace {

// The system calls take a name up to its first NUL, so a name holding one
// would write to another file than the one asked for.
bool IsUsableName(const std::string& fileName) { return fileName.find('\0') == std::string::npos; }

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What a name leads to once its symbolic links are followed.
enum class TargetKind {
    kMissing,    // nothing there yet (or a dangling link): the file is created
    kReplaced,   // a regular file with one name, or a folder: replaced in one step
    kInPlace,    // a pipe, device, socket or a file with several names: written in place
    kUnusable,   // a link loop, or a name that cannot be looked up
};

struct WriteTarget {
    TargetKind kind;
    std::string path;  // the name the write goes to: the links' final target
};

// Follows the symbolic links of fileName one by one, as opening it would, so
// that a dangling link names the file to create. A name with more links in a
// row than the system follows is a loop.
WriteTarget FindWriteTarget(const std::string& fileName) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit for a path
    std::string path = fileName;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) {
            return WriteTarget{errno == ENOENT ? TargetKind::kMissing : TargetKind::kUnusable, path};
        }
        if (S_ISLNK(st.st_mode)) {
            std::string next(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
            const ssize_t length = ::readlink(path.c_str(), &next[0], next.size());
            if (length <= 0 || static_cast<std::size_t>(length) >= next.size()) return WriteTarget{TargetKind::kUnusable, path};
            next.resize(static_cast<std::size_t>(length));
            path = next.front() == '/' ? next : DirectoryOf(path) + "/" + next;
            continue;
        }
        const bool replaced = S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink == 1);
        return WriteTarget{replaced ? TargetKind::kReplaced : TargetKind::kInPlace, path};
    }
    return WriteTarget{TargetKind::kUnusable, path};
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// A temporary file in a folder, removed unless it was kept under its final
// name.
class TemporaryFile {
public:
    TemporaryFile(const std::string& directory, mode_t mode) {
        static std::atomic<unsigned> counter{0};
        const std::string stem = directory + (directory.back() == '/' ? "" : "/") + ".rztmp-" +
                                 std::to_string(::getpid()) + "-";
        for (int attempt = 0; attempt < 32 && fd_ < 0; ++attempt) {
            path_ = stem + std::to_string(counter++);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) path_.clear();
    }
    ~TemporaryFile() {
        Close();
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Gives the file the permissions of the regular file it is to replace.
    bool TakeModeOf(const std::string& existing) {
        struct stat st;
        if (::stat(existing.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
        return ::fchmod(fd_, st.st_mode & 07777) == 0;
    }
    bool Write(const std::string& bytes) { return WriteAll(fd_, bytes); }
    // Syncs and closes the file.
    bool Finish() {
        const bool synced = ::fsync(fd_) == 0;
        return Close() && synced;
    }
    // The file now has its final name and is no longer removed.
    void Keep() { path_.clear(); }

private:
    bool Close() {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

    std::string path_;
    int fd_ = -1;
};

AtomicWriteResult Rename(TemporaryFile& temporary, const std::string& target) {
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0) return AtomicWriteResult::kWriteFailed;
    temporary.Keep();
    return AtomicWriteResult::kDone;
}

bool Unsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

// Gives the temporary file the target's name without ever replacing an
// existing file. Where the file system cannot rename without replacing, a
// hard link is made instead (the temporary name then goes with the
// temporary file); only a file system without hard links is left with
// checking first and renaming then.
AtomicWriteResult PlaceWithoutReplacing(TemporaryFile& temporary, const std::string& target) {
    if (::renameat2(AT_FDCWD, temporary.Path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        temporary.Keep();
        return AtomicWriteResult::kDone;
    }
    if (errno == EEXIST) return AtomicWriteResult::kExists;
    if (!Unsupported(errno)) return AtomicWriteResult::kWriteFailed;
    if (::link(temporary.Path().c_str(), target.c_str()) == 0) return AtomicWriteResult::kDone;
    if (errno == EEXIST) return AtomicWriteResult::kExists;
    if (errno != EPERM && !Unsupported(errno)) return AtomicWriteResult::kWriteFailed;
    if (Exists(target)) return AtomicWriteResult::kExists;
    return Rename(temporary, target);
}

// Makes a new directory entry durable; a failure leaves a complete file in
// place, so it is not reported.
void SyncDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Keeps a pipe whose reader went away from ending the process: while it
// lives, SIGPIPE is blocked in this thread (the write then fails with EPIPE),
// and a SIGPIPE raised meanwhile is taken off the thread's pending set.
class PipeSignalBlock {
public:
    PipeSignalBlock() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalBlock() {
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const struct timespec now = {0, 0};
            ::sigtimedwait(&pipe_, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    sigset_t pipe_;
    sigset_t previous_;
    bool wasPending_ = false;
};

// How long a pipe without reader is waited for, and how often it is tried.
constexpr int kPipeReaderWaitMs = 1000;
constexpr int kPipeReaderPollMs = 5;

// Writes into an existing file that cannot be replaced by another one
// without breaking what it is: a pipe or device gets the bytes, and a file
// with several names is truncated and rewritten, so that every name sees
// the new content. The file is truncated only once the bytes exist, so that
// a producer that throws leaves it as it was.
AtomicWriteResult WriteInPlace(const std::string& path, const std::function<std::string()>& produceBytes) {
    // Opened without blocking: a pipe that nothing reads is waited for for
    // kPipeReaderWaitMs at most (a reader being started beside the call
    // comes in time) and then fails to open, instead of blocking the call
    // until a reader comes; the writes then wait as usual.
    int fd = -1;
    for (int waited = 0;; waited += kPipeReaderPollMs) {
        fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO || waited >= kPipeReaderWaitMs) break;
        ::usleep(kPipeReaderPollMs * 1000);
    }
    if (fd < 0) return AtomicWriteResult::kOpenFailed;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return AtomicWriteResult::kOpenFailed;
    }
    struct CloseOnExit {
        int fd;
        ~CloseOnExit() { ::close(fd); }
    } closer{fd};
    const std::string bytes = produceBytes();
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && ::ftruncate(fd, 0) != 0) return AtomicWriteResult::kWriteFailed;
    const PipeSignalBlock noPipeSignal;
    if (!WriteAll(fd, bytes)) return AtomicWriteResult::kWriteFailed;
    // Pipes and terminals cannot be synced; a regular file must be.
    if (regular && ::fsync(fd) != 0) return AtomicWriteResult::kWriteFailed;
    return AtomicWriteResult::kDone;
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& fileName, bool overwrite,
                                      const std::function<std::string()>& produceBytes, AtomicFileOptions options) {
    if (!IsUsableName(fileName)) return AtomicWriteResult::kOpenFailed;
    const WriteTarget target = FindWriteTarget(fileName);
    if (target.kind == TargetKind::kUnusable) return AtomicWriteResult::kOpenFailed;
    if (!overwrite && target.kind != TargetKind::kMissing) return AtomicWriteResult::kExists;
    if (target.kind == TargetKind::kInPlace) return WriteInPlace(target.path, produceBytes);
    const std::string directory = DirectoryOf(target.path);
    TemporaryFile temporary(directory, options.newFileMode);
    if (!temporary.IsOpen()) return AtomicWriteResult::kOpenFailed;
    if (overwrite && !temporary.TakeModeOf(target.path)) return AtomicWriteResult::kWriteFailed;
    if (!temporary.Write(produceBytes()) || !temporary.Finish()) return AtomicWriteResult::kWriteFailed;
    const AtomicWriteResult placed =
        target.kind == TargetKind::kReplaced ? Rename(temporary, target.path) : PlaceWithoutReplacing(temporary, target.path);
    if (placed == AtomicWriteResult::kDone) SyncDirectory(directory);
    return placed;
}

}  // namespace rzxml_private
