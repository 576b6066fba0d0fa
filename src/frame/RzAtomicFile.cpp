#include "frame/RzAtomicFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace rzxml_private {

namespace {

// The system calls take a name up to its first NUL, so a name holding one
// would write to another file than the one asked for.
bool IsUsableName(const std::string& fileName) { return fileName.find('\0') == std::string::npos; }

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Writing goes to the file a symbolic link names, as opening the link would;
// a dangling link is replaced itself.
std::string WriteTarget(const std::string& fileName) {
    struct stat st;
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(fileName.c_str(), nullptr)) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return fileName;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
    bool Write(const std::string& bytes) {
        const char* data = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        return true;
    }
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

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& fileName, bool overwrite,
                                      const std::function<std::string()>& produceBytes, AtomicFileOptions options) {
    if (!IsUsableName(fileName)) return AtomicWriteResult::kOpenFailed;
    if (!overwrite && Exists(fileName)) return AtomicWriteResult::kExists;
    const std::string target = WriteTarget(fileName);
    const std::string directory = DirectoryOf(target);
    TemporaryFile temporary(directory, options.newFileMode);
    if (!temporary.IsOpen()) return AtomicWriteResult::kOpenFailed;
    if (overwrite && !temporary.TakeModeOf(target)) return AtomicWriteResult::kWriteFailed;
    if (!temporary.Write(produceBytes()) || !temporary.Finish()) return AtomicWriteResult::kWriteFailed;
    const AtomicWriteResult placed = overwrite ? Rename(temporary, target) : PlaceWithoutReplacing(temporary, target);
    if (placed == AtomicWriteResult::kDone) SyncDirectory(directory);
    return placed;
}

}  // namespace rzxml_private
