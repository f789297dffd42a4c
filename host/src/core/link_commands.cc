// open_url: handing a link to the system.
#include "core/commands.h"
#include "core/desktop.h"
#include "core/errors.h"
#include "core/url_policy.h"

namespace quotes::commands {

std::string OpenUrl(Desktop& desktop, const std::string& url) {
  if (!IsAllowedUrl(url)) throw CommandError(kRefusedUrlText);
  if (auto error = desktop.OpenUrl(url)) {
    throw CommandError(error->empty() ? std::string(kLinkNotOpenedText) : *error);
  }
  return "null";
}

}  // namespace quotes::commands
