// The failures a command reports as its error text.
#ifndef QUOTES_CORE_ERRORS_H_
#define QUOTES_CORE_ERRORS_H_

#include <stdexcept>
#include <string>

namespace quotes {

// A failure a command reports normally: its what() is the error text sent back
// to the caller. Throwing one while holding the DbState lock does not poison it.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure of the database layer: SQLite's own message, "Query returned no
// rows", or an "Invalid column type ..." text.
class DbError : public CommandError {
 public:
  using CommandError::CommandError;
};

inline constexpr const char* kPoisonedText = "poisoned lock: another task failed inside";
inline constexpr const char* kNoRowsText = "Query returned no rows";
inline constexpr const char* kNameRequiredText = "name required";

}  // namespace quotes

#endif  // QUOTES_CORE_ERRORS_H_
