// open_url: handing a link to the system.
#include "core/commands.h"
#include "core/desktop.h"
#include "core/errors.h"
#include "core/url_policy.h"

namespace quotes::commands {

std::string OpenUrl(Desktop& desktop, const std::string& url) {
  if (!IsAllowedUrl(url)) throw CommandError(kRefusedUrlText);
  // The system takes a C string: it would open only the part before the NUL.
  if (url.find('\0') != std::string::npos) throw CommandError(kNulInUrlText);
  if (auto error = desktop.OpenUrl(url)) {
    throw CommandError(error->empty() ? std::string(kLinkNotOpenedText) : *error);
  }
  return "null";
}

}  // namespace quotes::commands
