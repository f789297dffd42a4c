/*
 * Answers every save or open dialog with the one path fixed at construction, the same on each
 * call, and passes links to OpenWithSystem unchanged.
 */
#include "cli/cli_desktop.h"

#include "core/system_opener.h"

namespace quotes::cli {

std::optional<std::string> CliDesktop::ChooseSavePath(const std::string&, const FileFilter&) {
  return save_as_;
}

std::optional<std::string> CliDesktop::ChooseOpenPath(const std::string&, const FileFilter&) {
  return open_;
}

std::optional<std::string> CliDesktop::OpenUrl(const std::string& url) {
  return OpenWithSystem(url);
}

}  // namespace quotes::cli
