// Which links open_url hands to the system.
#ifndef QUOTES_CORE_URL_POLICY_H_
#define QUOTES_CORE_URL_POLICY_H_

#include <string_view>

namespace quotes {

inline constexpr const char* kRefusedUrlText =
    "refused to open link: only mailto:, tel:, http: and https: links are allowed";

// True when `url` begins with the scheme mailto:, tel:, http: or https:, in
// any letter case.
bool IsAllowedUrl(std::string_view url);

}  // namespace quotes

#endif  // QUOTES_CORE_URL_POLICY_H_
