/*
 * Reads, writes, renames and copies files through POSIX calls, reporting failure through the
 * return value and a text. Writing builds a complete temporary file beside the target and renames
 * it into place; moving to a free name first reserves that name with an empty placeholder and
 * renames over it. Both end by syncing the folder, so that the new name itself reaches the disk.
 * Several steps first ask failsOnPurpose(), which consults a mutex-guarded list that tests fill.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fp {

namespace {

// Numbered names are easy to read in a support request; past them a random suffix always fits.
constexpr int kNumberedFreeNames = 99;

struct SimulatedFailure {
    FileOperation operation;
    std::string pathPrefix;
    int errorNumber;
};

std::vector<SimulatedFailure>& simulatedFailures() {
    static std::vector<SimulatedFailure> failures;
    return failures;
}

// Files are written on the disk writer's thread too, while a test sets failures on its own.
std::mutex& simulatedFailuresMutex() {
    static std::mutex mutex;
    return mutex;
}

// True (with errno set) when a test asked this operation on this path to fail.
bool failsOnPurpose(FileOperation operation, const std::string& path) {
    std::lock_guard<std::mutex> lock(simulatedFailuresMutex());
    for (const auto& f : simulatedFailures()) {
        // Matches the path itself or something below it, by whole names: "/data" covers "/data/a"
        // but not "/database", whose character at index 5 is 'b' and not a slash.
        bool inside = path.compare(0, f.pathPrefix.size(), f.pathPrefix) == 0 &&
                      (path.size() == f.pathPrefix.size() || path[f.pathPrefix.size()] == '/');
        if (f.operation == operation && inside) {
            errno = f.errorNumber;
            return true;
        }
    }
    return false;
}

void setError(std::string* error, const std::string& what) {
    if (error) *error = what;
}

// Reads errno, so call it straight after the failing call, before a close or unlink can overwrite
// it.
std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// `target` is the final path, not the temporary one being written, so a test can name the file it
// knows.
bool writeAll(int fd, std::string_view bytes, const std::string& target) {
    if (failsOnPurpose(FileOperation::Write, target)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than asked: of 10, a first call may take 4, and the next
        // starts at offset 4 with 6 to go. A call cut off by a signal (EINTR) is repeated.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Best effort: the rename has already happened by now, so a failure here is not reported.
void syncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// A temporary file beside `path` that only this call has opened: O_CREAT | O_EXCL under a
// random name, so a leftover of any kind at any name cannot stop it.
int createTemporaryBeside(const std::string& path, std::string& tmp) {
    // mkostemp replaces the six X's in `tmp` itself, which is how the caller learns the name. The
    // file sits beside the target because rename() cannot cross file systems.
    tmp = path + ".tmp.XXXXXX";
    if (failsOnPurpose(FileOperation::Create, tmp)) return -1;
    return ::mkostemp(tmp.data(), O_CLOEXEC);
}

bool renameOnPurpose(const std::string& from, const std::string& to) {
    if (failsOnPurpose(FileOperation::Rename, from) || failsOnPurpose(FileOperation::Rename, to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Reserves `name` for a rename of a file (an empty file) or of a folder (an empty folder):
// false with errno EEXIST when something is already there.
bool reserveName(std::string& name, bool folder, bool randomSuffix) {
    if (failsOnPurpose(FileOperation::Create, name)) return false;
    // The placeholder has to be of the same kind as what is moved: rename() puts a file over a
    // file and a folder over an empty folder, but does not mix them.
    if (folder) {
        if (randomSuffix) return ::mkdtemp(name.data()) != nullptr;
        return ::mkdir(name.c_str(), 0700) == 0;
    }
    int fd = randomSuffix ? ::mkostemp(name.data(), O_CLOEXEC)
                          : ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void unreserveName(const std::string& name, bool folder) {
    if (folder)
        ::rmdir(name.c_str());
    else
        ::unlink(name.c_str());
}

}  // namespace

void simulateFileFailure(FileOperation operation, const std::string& path, int errorNumber) {
    std::lock_guard<std::mutex> lock(simulatedFailuresMutex());
    simulatedFailures().push_back({operation, path, errorNumber});
}

void clearSimulatedFileFailures() {
    std::lock_guard<std::mutex> lock(simulatedFailuresMutex());
    simulatedFailures().clear();
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
    std::string tmp;
    int fd = createTemporaryBeside(path, tmp);
    if (fd < 0) {
        setError(error, errnoText("cannot create a temporary file for", path));
        return false;
    }
    bool ok = writeAll(fd, bytes, path);
    if (!ok) setError(error, errnoText("cannot write", tmp));
    // The data must be on disk before the rename: otherwise a power loss could leave the new name
    // on incomplete contents.
    if (ok && ::fsync(fd) != 0) {
        setError(error, errnoText("cannot sync", tmp));
        ok = false;
    }
    // close() stands first in the condition so that the descriptor is released after an earlier
    // failure too; its own error is reported only when nothing failed before.
    if (::close(fd) != 0 && ok) {
        setError(error, errnoText("cannot close", tmp));
        ok = false;
    }
    if (ok && !renameOnPurpose(tmp, path)) {
        setError(error, errnoText("cannot replace", path));
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncFolder(parentFolder(path));
    return true;
}

FileRead readRegularFile(const std::string& path, size_t maxBytes) {
    FileRead result;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    int fd = failsOnPurpose(FileOperation::OpenForReading, path)
                 ? -1
                 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is not a folder, so nothing can be there. A
        // simulated failure has set errno too and is sorted the same way.
        bool missing = errno == ENOENT || errno == ENOTDIR;
        result.status = missing ? FileRead::Status::Missing
                        : errno == ELOOP ? FileRead::Status::NotRegularFile
                                         : FileRead::Status::CannotRead;
        result.error = errnoText("cannot open", path);
        return result;
    }
    struct stat st {};
    // The kind is checked on the open descriptor, so it is that of the very file being read, even
    // if the path is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.status = FileRead::Status::NotRegularFile;
        result.error = path + " is " + kindOf(st.st_mode) + ", not a file the game wrote";
        ::close(fd);
        return result;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = FileRead::Status::CannotRead;
            result.error = errnoText("cannot read", path);
            result.bytes.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        // Cannot wrap, as bytes never grows past maxBytes. With maxBytes 100000 and a first read
        // of 65536, room is 34464; a second read of 40000 keeps 34464 bytes and gives TooLarge. A
        // file of exactly maxBytes ends in a read of 0 and is Ok.
        size_t room = maxBytes - result.bytes.size();
        if (static_cast<size_t>(n) > room) {
            result.bytes.append(buf, room);
            result.status = FileRead::Status::TooLarge;
            result.error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return result;
        }
        result.bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    result.status = FileRead::Status::Ok;
    return result;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes, std::string* error) {
    FileRead read = readRegularFile(path, maxBytes);
    if (!read.ok()) {
        setError(error, read.error);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool makeDirectories(const std::string& path, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path)) return true;
    setError(error, "cannot create folder " + path + (ec ? ": " + ec.message() : ""));
    return false;
}

bool renameFile(const std::string& from, const std::string& to, std::string* error) {
    if (!renameOnPurpose(from, to)) {
        setError(error, errnoText("cannot rename " + from + " to", to));
        return false;
    }
    syncFolder(parentFolder(to));
    return true;
}

std::string renameToFreeName(const std::string& from, const std::string& base, std::string* error) {
    struct stat st {};
    // lstat judges a link itself, as rename() moves the link and not its target; a link to a
    // folder thus gets a file as placeholder.
    if (::lstat(from.c_str(), &st) != 0) {
        setError(error, errnoText("cannot move", from));
        return {};
    }
    const bool folder = S_ISDIR(st.st_mode);
    // n = 0 tries `base`, 1 to 99 try `base`.1 to `base`.99, and 100 tries the random suffix. A
    // taken name moves on to the next, while another error ends the search at once.
    for (int n = 0; n <= kNumberedFreeNames + 1; ++n) {
        const bool randomSuffix = n > kNumberedFreeNames;
        std::string name = n == 0 ? base : randomSuffix ? base + ".XXXXXX" : base + "." + std::to_string(n);
        if (!reserveName(name, folder, randomSuffix)) {
            if (errno == EEXIST && !randomSuffix) continue;
            setError(error, errnoText("cannot reserve a name to move " + from + " to", name));
            return {};
        }
        // The rename replaces only the empty placeholder that was just made for it.
        if (!renameFile(from, name, error)) {
            unreserveName(name, folder);
            return {};
        }
        return name;
    }
    setError(error, "no free name beside " + base);
    return {};
}

// Holds the whole source in memory and refuses one over 64 MiB (67108864 bytes); `to` is replaced
// only once the copy is complete.
bool copyFileAtomic(const std::string& from, const std::string& to, std::string* error) {
    auto bytes = readFile(from, size_t(64) << 20, error);
    if (!bytes) return false;
    return writeFileAtomic(to, *bytes, error);
}

}  // namespace fp
