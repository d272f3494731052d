#pragma once
// Files of the game's own folders.
//
// Whatever stands at a path (a FIFO, a device, a socket, a folder, a file nobody may read), these
// calls return at once: nothing is opened in a way that can wait forever, and nothing that was
// there is replaced unless the call says so.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// Writes `bytes` to `path` so that a crash or power loss leaves either the old file or the
// new one, never a torn one: a temporary file of its own beside it (created exclusively, with a
// name no leftover can take), flush, fsync, rename, fsync of the folder. On failure returns
// false, leaves any earlier file as it was and puts the reason in `error`.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);

struct FileRead {
    enum class Status {
        Ok,
        Missing,         // nothing at the path
        NotRegularFile,  // a FIFO, device, socket or folder: never read
        CannotRead,      // a regular file that cannot be opened or read (permission, I/O error)
        TooLarge,        // a regular file larger than allowed
    };
    Status status = Status::Missing;
    std::string bytes;  // Ok: the whole file; TooLarge: its first maxBytes
    std::string error;  // why it is not Ok
    bool ok() const { return status == Status::Ok; }
};

// Reads a regular file of at most `maxBytes` without ever blocking.
FileRead readRegularFile(const std::string& path, size_t maxBytes);
// The same, for callers that only need the bytes: nullopt (with the reason) unless Ok.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes, std::string* error = nullptr);

bool fileExists(const std::string& path);
// Creates the folder and its parents; true if it exists afterwards.
bool makeDirectories(const std::string& path, std::string* error = nullptr);
// Renames, replacing the target; false with the reason on failure.
bool renameFile(const std::string& from, const std::string& to, std::string* error = nullptr);
// Renames `from` (a file or a folder) to the first free one of `base`, `base`.1 ... `base`.99,
// then `base`.XXXXXX: a name is taken only after it was reserved exclusively, so nothing that
// was there is ever replaced and a free name is always found. Returns the new path, or "" with
// the reason.
std::string renameToFreeName(const std::string& from, const std::string& base, std::string* error = nullptr);
bool copyFileAtomic(const std::string& from, const std::string& to, std::string* error = nullptr);

// Test seam. Root ignores file modes, so a test cannot make a file unreadable or a folder
// read-only with chmod, nor fill a disk without mounting one; instead it names the operation
// that fails on `path` and on everything inside it (a folder), and with which error number.
enum class FileOperation { OpenForReading, Create, Write, Rename };
void simulateFileFailure(FileOperation operation, const std::string& path, int errorNumber);
void clearSimulatedFileFailures();

}  // namespace fp
