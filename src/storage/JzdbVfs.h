#pragma once

#include <QByteArray>

// The "jzdb" VFS: a thin shim over the platform's default SQLite VFS that gives every main
// database file our own 16-byte header instead of SQLite's magic text.
//
// Bytes 0-3 are 00 01 00 00 (unlocked) or 00 00 00 00 (locked), bytes 4-15 our signature. The shim
// shows SQLite its own magic on reads, never writes bytes 0-15, and refuses to open an existing
// file whose header is not the unlocked one. Journals and temporary files pass straight through.
// Files in folders deeper than the default VFS's names allow are reached through short names
// (see vFullPathname), so paths work up to the system's limit.
namespace jzdb {

inline constexpr char kVfsName[] = "jzdb";
inline constexpr int kHeaderSize = 16;
inline constexpr int kLockOffset = 1;

// The 16 header bytes of an unlocked and of a locked file.
QByteArray unlockedHeader();
QByteArray lockedHeader();

// Registers the VFS once per process (idempotent, not the default VFS).
void registerVfs();

} // namespace jzdb
