// Build-time facts about the program, shared by the desktop program and the runner.
#ifndef QUOTES_CORE_APP_CONFIG_H_
#define QUOTES_CORE_APP_CONFIG_H_

#include <string_view>

#include "core/version.h"  // kVersion

namespace quotes::config {

inline constexpr std::string_view kProductName = "Marrowfield Quotes";
// Reverse-domain identifier; also the name of the application-data folder.
inline constexpr std::string_view kIdentifier = "com.marrowfield.quotes";
inline constexpr std::string_view kPackageName = "quotes";
inline constexpr std::string_view kAuthors = "Marrowfield";
inline constexpr std::string_view kDescription = "Marrowfield Quotes \u2014 desktop";
inline constexpr std::string_view kDatabaseFileName = "quotes.db";

}  // namespace quotes::config

#endif  // QUOTES_CORE_APP_CONFIG_H_
