// The editor's unsaved work, kept in one file outside the quotes table.
//
// The page hands its whole unsaved state over as JSON text about once a
// second while the user types, and once more when the window closes, so a
// closed window, a crash or a kill loses at most the last second of typing.
// The file lives beside the database (its ids name rows of that database)
// as `recovery.json`: {"format":1,"saved_at":"YYYY-MM-DDTHH:MM:SSZ","state":{...}}.
// Nothing here touches the database.
#ifndef QUOTES_CORE_RECOVERY_STORE_H_
#define QUOTES_CORE_RECOVERY_STORE_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace quotes {

class RecoveryStore {
 public:
  // `folder` is the data folder; it must exist when Save is called.
  explicit RecoveryStore(std::filesystem::path folder);

  // Replaces the kept work with `state_json`, which must be a JSON object.
  // The file is replaced whole (temporary file, flush, rename). Throws
  // CommandError when the text is not a JSON object (nothing changes) or the
  // file cannot be written (the earlier file stays as it was).
  void Save(std::string_view state_json);

  // The kept work as a command result (JSON text):
  //   null                                        nothing is kept;
  //   {"saved_at":"...","state":{...}}            the kept work;
  //   {"unreadable":REASON,"set_aside":NAME}      the file could not be read
  //     or is not what Save writes: it was renamed to NAME in the same folder
  //     (never deleted), so the next start does not meet it again. NAME is
  //     empty when even the renaming failed.
  // Never throws for a bad file.
  std::string Load();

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
