// The runner's stand-in for the desktop: a save path given on the command
// line instead of a dialog, and the system's link handler.
#ifndef QUOTES_CLI_CLI_DESKTOP_H_
#define QUOTES_CLI_CLI_DESKTOP_H_

#include <optional>
#include <string>

#include "core/desktop.h"

namespace quotes::cli {

class CliDesktop : public Desktop {
 public:
  explicit CliDesktop(std::optional<std::string> save_as) : save_as_(std::move(save_as)) {}

  // The --save-as path, or nullopt (a cancelled dialog) without one.
  std::optional<std::string> ChooseSavePath(const std::string& proposed_name,
                                            const FileFilter& filter) override;
  // See OpenWithSystem().
  std::optional<std::string> OpenUrl(const std::string& url) override;

 private:
  std::optional<std::string> save_as_;
};

}  // namespace quotes::cli

#endif  // QUOTES_CLI_CLI_DESKTOP_H_
