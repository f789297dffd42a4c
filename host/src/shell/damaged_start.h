// Start-up with a damaged quotes file: offering the newest good backup.
#ifndef QUOTES_SHELL_DAMAGED_START_H_
#define QUOTES_SHELL_DAMAGED_START_H_

#include <filesystem>
#include <optional>
#include <string>

namespace quotes::shell {

enum class DamagedStart {
  kNotDamaged,     // the failure was something else (locked, permission): fail as before
  kNoGoodCopy,     // damaged, and no copy passes the check: fail as before
  kQuit,           // the user chose to quit
  kRestoreFailed,  // the user chose the copy, and putting it in place failed
  kRestored,       // the damaged file is aside and the copy in its place
};

// Asked after opening `db_file` failed. When SQLite calls the file damaged
// (backup::DamageOf) and its backups folder holds a copy that passes the
// check, a native dialog says what is wrong and offers to restore the newest
// good copy (its date and number of quotes named) or to quit. Restoring
// moves the damaged file aside and writes the copy in its place
// (backup::ReplaceDamaged). *problem receives why, for kRestoreFailed.
DamagedStart OfferRestoreOfDamaged(const std::filesystem::path& db_file, std::string* problem);

enum class MissingStart {
  kFirstStart,     // no file and nothing of earlier data: start as usual
  kStartNew,       // the user chose a new, empty database (nothing is deleted)
  kRestored,       // the newest good copy was put in place
  kQuit,           // the user chose to quit
  kRestoreFailed,  // putting the copy in place failed; *problem says why
};

// Asked before a start that would create `db_file`. When earlier data is
// left (backup::EarlierDataOf: damaged files kept aside, copies in the
// backups folder), a native dialog says what was found, where, and offers
// the newest good copy (when one passes the check), a new empty database,
// or quitting; nothing found is deleted whatever the choice.
MissingStart OfferEarlierData(const std::filesystem::path& db_file, std::string* problem);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_DAMAGED_START_H_
