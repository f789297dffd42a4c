// What a command needs from the desktop. The core declares them; the
// GTK shell implements them, and the runner supplies its own for scripting.
#ifndef QUOTES_CORE_DESKTOP_H_
#define QUOTES_CORE_DESKTOP_H_

#include <optional>
#include <string>
#include <vector>

namespace quotes {

struct FileFilter {
  std::string name;                     // shown to the user, e.g. "CSV"
  std::vector<std::string> extensions;  // without the dot, e.g. {"csv"}
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Shows a native save dialog proposing `proposed_name`, with the one filter,
  // the system's default title and starting folder. Blocks the calling thread
  // until the user closes it. Returns the chosen path, or nullopt when the user
  // cancelled or the dialog could not be shown.
  virtual std::optional<std::string> ChooseSavePath(const std::string& proposed_name,
                                                    const FileFilter& filter) = 0;

  // Shows a native open dialog with the one filter, titled `title`, starting in
  // the system's default folder. Blocks like ChooseSavePath. Returns the chosen
  // existing file's path, or nullopt when the user cancelled or the dialog could
  // not be shown.
  virtual std::optional<std::string> ChooseOpenPath(const std::string& title,
                                                    const FileFilter& filter) = 0;

  // Hands `url` to the system's default handler and does not wait for the
  // program it starts. Returns nullopt once the system accepted the request,
  // otherwise the system's error text.
  virtual std::optional<std::string> OpenUrl(const std::string& url) = 0;
};

}  // namespace quotes

#endif  // QUOTES_CORE_DESKTOP_H_
