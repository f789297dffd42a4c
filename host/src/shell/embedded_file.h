// A file built into the executable by embed_tool.
#ifndef QUOTES_SHELL_EMBEDDED_FILE_H_
#define QUOTES_SHELL_EMBEDDED_FILE_H_

#include <cstddef>

namespace quotes::shell {

struct EmbeddedFile {
  const char* name;           // path without the leading "/", e.g. "app.js"
  const unsigned char* data;  // stored bytes
  size_t size;                // stored size
  size_t plain_size;          // size once decompressed
  bool compressed;            // data is a Brotli stream
};

// The page documents (Brotli-compressed) and the window icons (PNG, stored
// as they are). Defined in generated sources.
extern const EmbeddedFile kPageFiles[];
extern const size_t kPageFiles_count;
extern const EmbeddedFile kIconFiles[];
extern const size_t kIconFiles_count;
// The scripts the shell puts into the page (shell_scripts.h), stored as they are.
extern const EmbeddedFile kShellScripts[];
extern const size_t kShellScripts_count;

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_EMBEDDED_FILE_H_
