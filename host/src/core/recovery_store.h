// The editor's unsaved work, kept in one file outside the quotes table.
//
// The page hands its whole unsaved state over as JSON text about once a
// second while the user types, and once more when the window closes, so a
// closed window, a crash or a kill loses at most the last second of typing.
// The file lives beside the database (its ids name rows of that database)
// as `recovery.json`: {"format":1,"saved_at":"YYYY-MM-DDTHH:MM:SSZ",
// "database":UID,"quote":{"id":N,"version":FINGERPRINT},"state":{...}}.
// "database" and "quote" say which database, and which version of which
// row, the work was taken from (read through a Stamper; files of earlier
// releases lack them). The store itself does not touch the database.
#ifndef QUOTES_CORE_RECOVERY_STORE_H_
#define QUOTES_CORE_RECOVERY_STORE_H_

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quotes {

// What the database says now: its identity, and the version of quote
// `id` (nullopt when no row has it, or when no id is asked about).
struct RecoveryStamp {
  std::string database;
  std::optional<std::string> version;
};
using Stamper = std::function<RecoveryStamp(std::optional<int64_t> quote_id)>;

class RecoveryStore {
 public:
  // Beyond these a file is not read (set aside), and a state is not kept:
  // a file that deep or that large is no editor's work.
  static constexpr size_t kMaxBytes = size_t{64} << 20;
  static constexpr int kMaxDepth = 64;

  // `folder` is the data folder; it must exist when Save is called.
  explicit RecoveryStore(std::filesystem::path folder);

  // Replaces the kept work with `state_json`, which must be a JSON object
  // within the limits above; its integer member "quote_id", when present,
  // names the quote the work belongs to. With `stamp`, the database's
  // identity and that quote's version are recorded beside it. The file is
  // replaced whole (temporary file, flush, rename). Throws CommandError when
  // the text is not such an object (nothing changes) or the file cannot be
  // written (the earlier file stays as it was).
  void Save(std::string_view state_json, const Stamper& stamp = nullptr);

  // The kept work as a command result (JSON text):
  //   null                                        nothing is kept;
  //   {"saved_at":"...","state":{...}[,"row":R]}  the kept work; R says
  //     how its quote stands now: "same" (the version it was taken from),
  //     "changed" (written since) or "gone" (no row has its id);
  //   {"unreadable":REASON,"set_aside":NAME}      the file could not be read
  //     or is not what Save writes: it was renamed to NAME in the same folder
  //     (never deleted), so the next start does not meet it again. NAME is
  //     empty when even the renaming failed. Also for a file recorded from
  //     another database (`stamp` gives a different identity), and for a
  //     file beyond the limits above.
  // Never throws for a bad file.
  std::string Load(const Stamper& stamp = nullptr);

  // After the data was replaced by a restore: the kept work belongs to the
  // data before, so it is set aside (as Load does) if there is any.
  // Returns the name it was set aside as, empty when there was none.
  std::string SetAsideAfterRestore();

  // Forgets the kept work; nothing kept is not an error. Throws CommandError
  // when the file exists and cannot be removed.
  void Discard();

  const std::filesystem::path& file() const { return file_; }

 private:
  std::string SetAside(const std::string& reason);

  std::filesystem::path folder_;
  std::filesystem::path file_;
};

// The file name RecoveryStore uses inside the data folder.
inline constexpr std::string_view kRecoveryFileName = "recovery.json";

}  // namespace quotes

#endif  // QUOTES_CORE_RECOVERY_STORE_H_
