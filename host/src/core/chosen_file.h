// The file the user chose to restore from, between the command that checks
// it and the one that restores it: the page holds only its ticket, never the
// path.
#ifndef QUOTES_CORE_CHOSEN_FILE_H_
#define QUOTES_CORE_CHOSEN_FILE_H_

#include <cstdint>
#include <string>

namespace quotes {

struct ChosenFile {
  int64_t ticket = 0;  // 0: none chosen
  std::string path;
};

}  // namespace quotes

#endif  // QUOTES_CORE_CHOSEN_FILE_H_
