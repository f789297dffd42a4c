// The runner's stand-in for the desktop: save and open paths given on the
// command line instead of dialogs, and the system's link handler.
#ifndef QUOTES_CLI_CLI_DESKTOP_H_
#define QUOTES_CLI_CLI_DESKTOP_H_

#include <optional>
#include <string>

#include "core/desktop.h"

namespace quotes::cli {

class CliDesktop : public Desktop {
 public:
  CliDesktop(std::optional<std::string> save_as, std::optional<std::string> open)
      : save_as_(std::move(save_as)), open_(std::move(open)) {}

  // The --save-as path, or nullopt (a cancelled dialog) without one.
  std::optional<std::string> ChooseSavePath(const std::string& proposed_name,
                                            const FileFilter& filter) override;
  // The --open path, or nullopt (a cancelled dialog) without one.
  std::optional<std::string> ChooseOpenPath(const std::string& title,
                                            const FileFilter& filter) override;
  // See OpenWithSystem().
  std::optional<std::string> OpenUrl(const std::string& url) override;

 private:
  std::optional<std::string> save_as_;
  std::optional<std::string> open_;
};

}  // namespace quotes::cli

#endif  // QUOTES_CLI_CLI_DESKTOP_H_
