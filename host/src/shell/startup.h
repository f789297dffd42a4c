// Opening the program's data before any window exists.
#ifndef QUOTES_SHELL_STARTUP_H_
#define QUOTES_SHELL_STARTUP_H_

#include <filesystem>
#include <memory>

namespace quotes {
class DbState;
}

namespace quotes::shell {

// Finds the application-data folder, creates it with its parents, and opens
// (creating and initialising when needed) the database in it, after
// removing what killed copies left there and, when the database is missing
// but earlier data is not, asking the user (OfferEarlierData); *db_file
// receives the database file's path as soon as it is known. Throws a
// std::exception describing the first step that failed and naming the
// folder or database file it failed on (when it got as far as having one);
// whatever the steps before it created stays.
std::unique_ptr<DbState> OpenProgramData(std::filesystem::path* db_file);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_STARTUP_H_
