// One message from the page on a page channel (page_channel.h).
#ifndef QUOTES_SHELL_PAGE_CALL_H_
#define QUOTES_SHELL_PAGE_CALL_H_

#include <jsc/jsc.h>

#include <optional>
#include <string>

namespace quotes::shell {

// A call's name and argument, both UTF-8 texts read whole.
struct PageCall {
  std::string name;
  std::string argument;
};

// Reads `message` as a [name, argument] pair of strings (further elements
// are ignored). Both are copied at full length, NUL characters included: a
// C string would end at the first one and hand on a shortened name or
// argument. Returns nullopt when the message is not such a pair.
std::optional<PageCall> ReadPageCall(JSCValue* message);

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_PAGE_CALL_H_
