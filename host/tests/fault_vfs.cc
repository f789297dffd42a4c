/*
 * Wraps the process's default SQLite VFS so that exactly one chosen read, write, truncate or sync
 * call fails with an I/O error. The constructor registers the wrapper as the default, so
 * connections opened afterwards without naming a VFS go through it. Arm(n) resets a global
 * counter, and Fail, consulted by those four file methods, trips on the nth call counted across
 * every file and connection. Disarm stops the counting, and fired() tells whether the nth call was
 * reached. All state is process-global, so only one FaultVfs may exist at a time, and the
 * destructor makes the real VFS the default again.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace quotes::testing {
namespace {

// g_calls counts the counted I/O calls since the last Arm over all open files; g_fired records
// that the target call was reached.
std::atomic<bool> g_armed{false};
std::atomic<int64_t> g_target{0};
std::atomic<int64_t> g_calls{0};
std::atomic<bool> g_fired{false};
// The VFS that every method below forwards to, taken from the process default when the wrapper is
// built.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

// True when this call is the one to fail.
bool Fail() {
  if (!g_armed.load()) return false;
  const int64_t n = ++g_calls;
  // Calls after the target return false. The exchange also marks the fault as fired, which is what
  // fired() reports.
  if (n != g_target.load() || g_fired.exchange(true)) return false;
  return true;
}

// SQLite allocates szOsFile bytes per file: this struct comes first, and the real VFS's file
// object occupies the bytes right after it. base must be the first member so the sqlite3_file
// pointer SQLite passes can be cast back.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;  // lives right after this struct
};

sqlite3_file* Real(sqlite3_file* f) {
  return reinterpret_cast<FaultFile*>(f)->real;
}

int Close(sqlite3_file* f) {
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  // A failing method returns the I/O error code of its own kind, so SQLite sees an ordinary failed
  // read, write, truncate or sync.
  if (Fail()) return SQLITE_IOERR_READ;
  return Real(f)->pMethods->xRead(Real(f), buf, amt, off);
}
int Write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  if (Fail()) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buf, amt, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (Fail()) return SQLITE_IOERR_TRUNCATE;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (Fail()) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
// Size queries, locks, file controls, shared memory and fetches are neither counted nor failed.
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int l) {
  return Real(f)->pMethods->xLock(Real(f), l);
}
int Unlock(sqlite3_file* f, int l) {
  return Real(f)->pMethods->xUnlock(Real(f), l);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int del) {
  return Real(f)->pMethods->xShmUnmap(Real(f), del);
}
int Fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), off, amt, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), off, p);
}

// Version 1 for files whose real methods are version 1 (no shared memory).
const sqlite3_io_methods kMethods3 = {3,
                                      Close,
                                      Read,
                                      Write,
                                      Truncate,
                                      Sync,
                                      FileSize,
                                      Lock,
                                      Unlock,
                                      CheckReservedLock,
                                      FileControl,
                                      SectorSize,
                                      DeviceCharacteristics,
                                      ShmMap,
                                      ShmLock,
                                      ShmBarrier,
                                      ShmUnmap,
                                      Fetch,
                                      Unfetch};
// Real files below version 3 get this table with null shared-memory and fetch slots, so SQLite
// never calls forwarders whose real counterparts may not exist.
const sqlite3_io_methods kMethods1 = {1,
                                      Close,
                                      Read,
                                      Write,
                                      Truncate,
                                      Sync,
                                      FileSize,
                                      Lock,
                                      Unlock,
                                      CheckReservedLock,
                                      FileControl,
                                      SectorSize,
                                      DeviceCharacteristics,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};

// Opening is not counted. It opens the real file in the bytes after the wrapper and returns the
// real result code unchanged.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  const int rc = g_real->xOpen(g_real, name, ff->real, flags, out_flags);
  if (ff->real->pMethods == nullptr) {
    ff->base.pMethods = nullptr;  // SQLite must not call xClose
  } else {
    // The wrapper's method table is chosen from the real file's version: 3 or more gets the full
    // table, lower versions get version 1.
    ff->base.pMethods = ff->real->pMethods->iVersion >= 3 ? &kMethods3 : &kMethods1;
  }
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int sync) {
  return g_real->xDelete(g_real, name, sync);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
  return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int n, char* out) {
  g_real->xDlError(g_real, n, out);
}
void (*DlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return g_real->xDlSym(g_real, h, sym);
}
void DlClose(sqlite3_vfs*, void* h) {
  g_real->xDlClose(g_real, h);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
  return g_real->xRandomness(g_real, n, out);
}
int Sleep(sqlite3_vfs*, int us) {
  return g_real->xSleep(g_real, us);
}
int CurrentTime(sqlite3_vfs*, double* out) {
  return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
  // The real xGetLastError may be absent, in which case 0 is reported.
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

FaultVfs::FaultVfs() {
  assert(g_real == nullptr && "one FaultVfs at a time");
  g_real = sqlite3_vfs_find(nullptr);
  // Version 2 is required because the wrapper forwards xCurrentTimeInt64, a member that exists
  // only from version 2.
  if (g_real == nullptr || g_real->iVersion < 2) throw std::runtime_error("no default VFS");
  std::memset(&g_vfs, 0, sizeof g_vfs);
  g_vfs.iVersion = 2;
  // Each file needs room for the wrapper plus the real file object that Open places after it.
  g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
  g_vfs.mxPathname = g_real->mxPathname;
  g_vfs.zName = "quotes-fault";
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  g_vfs.xAccess = Access;
  g_vfs.xFullPathname = FullPathname;
  g_vfs.xDlOpen = DlOpen;
  g_vfs.xDlError = DlError;
  g_vfs.xDlSym = DlSym;
  g_vfs.xDlClose = DlClose;
  g_vfs.xRandomness = Randomness;
  g_vfs.xSleep = Sleep;
  g_vfs.xCurrentTime = CurrentTime;
  g_vfs.xGetLastError = GetLastError;
  g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  // Disarming before registration means nothing fails until Arm is called.
  Disarm();
  // Registering with makeDflt 1 makes this the VFS used by any open that names none.
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) throw std::runtime_error("register VFS");
}

FaultVfs::~FaultVfs() {
  Disarm();
  sqlite3_vfs_unregister(&g_vfs);
  // The real VFS becomes the default again, and clearing g_real lets a later FaultVfs be built.
  sqlite3_vfs_register(g_real, 1);
  g_real = nullptr;
}

void FaultVfs::Arm(int64_t n) {
  g_calls = 0;
  g_fired = false;
  g_target = n;
  // g_armed is set last, so Fail starts counting only once the count, the fired flag and the
  // target have been reset.
  g_armed = true;
}
void FaultVfs::Disarm() {
  // Disarm leaves the count and the fired flag in place so calls() and fired() can still read
  // them.
  g_armed = false;
}
int64_t FaultVfs::calls() const {
  return g_calls.load();
}
bool FaultVfs::fired() const {
  return g_fired.load();
}

}  // namespace quotes::testing
