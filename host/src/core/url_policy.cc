/*
 * Decides by prefix alone whether a link may go to the system, matching the lowercase scheme list
 * against the link's start and folding only ASCII capitals in the link.
 */
#include "core/url_policy.h"

namespace quotes {
namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsAllowedUrl(std::string_view url) {
  for (std::string_view scheme : {"mailto:", "tel:", "http:", "https:"}) {
    if (StartsWithNoCase(url, scheme)) return true;
  }
  return false;
}

}  // namespace quotes
