// The file an import previewed, kept by the command table until the import is
// applied, so that the page can confirm a preview without ever naming a path.
#ifndef QUOTES_CORE_PENDING_IMPORT_H_
#define QUOTES_CORE_PENDING_IMPORT_H_

#include <string>

namespace quotes {

struct PendingImport {
  std::string command;  // "import_customers" or "import_catalog"; empty: none
  std::string path;     // the file the open dialog gave
  std::string token;    // Fingerprint() of the content previewed

  void Clear() { *this = PendingImport(); }
};

}  // namespace quotes

#endif  // QUOTES_CORE_PENDING_IMPORT_H_
