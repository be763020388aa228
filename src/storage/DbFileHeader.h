#pragma once

#include <QString>

// The lock byte at the start of a database file: reading its state and switching it.
namespace DbFileHeader {

enum class State {
    Missing,    // no such file
    Unreadable, // exists but cannot be read
    Empty,      // zero bytes: a database that has never been written
    Unlocked,   // our header, open for the engine
    Locked,     // our header with the lock byte cleared: refused by every engine
    Foreign,    // anything else: another format, a damaged header, a file shorter than the header
};

// Which file a path names (device and inode): tells a replaced file from the one opened.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileId &) const = default;
};

// The state of the file's header, and optionally which file it is.
State inspect(const QString &path, FileId *id = nullptr);
// The same for a file kept open for reading (a descriptor), without opening it again.
State inspect(int fd);

// Write exactly the two bytes at offsets 1-2 (01 00 to unlock, 00 00 to lock), without
// truncating or creating the file. Both refuse, with a StorageError, a file that is missing,
// unwritable or not one of ours, so a foreign file is never damaged.
void unlock(const QString &path);
void lock(const QString &path);

// The readable reason why a file in this state cannot be opened or switched ("" for Unlocked).
QString refusal(State state, const QString &path);

} // namespace DbFileHeader
