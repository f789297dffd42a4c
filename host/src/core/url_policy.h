// Which links leave the program for the system's handlers: the one allow-list,
// used by open_url and by the window's navigation policy.
#ifndef QUOTES_CORE_URL_POLICY_H_
#define QUOTES_CORE_URL_POLICY_H_

#include <string_view>

namespace quotes {

inline constexpr const char* kRefusedUrlText =
    "refused to open link: only mailto:, tel:, http: and https: links are allowed";
inline constexpr const char* kNulInUrlText = "refused to open link: it contains a NUL character";
// When the system refused a link without saying why.
inline constexpr const char* kLinkNotOpenedText = "the system could not open the link";

// True when `url` begins with the scheme mailto:, tel:, http: or https:, in
// any letter case.
bool IsAllowedUrl(std::string_view url);

}  // namespace quotes

#endif  // QUOTES_CORE_URL_POLICY_H_
