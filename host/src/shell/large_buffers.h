// Memory settings for a process that moves command results of many
// megabytes between buffers.
#ifndef QUOTES_SHELL_LARGE_BUFFERS_H_
#define QUOTES_SHELL_LARGE_BUFFERS_H_

namespace quotes::shell {

// Makes the C library serve large blocks from its heap and keep freed heap
// memory, so the next large reply reuses pages already mapped. Call once,
// first thing in main(). Never fails; a setting the library refuses is left
// at its default.
void KeepLargeBuffersMapped();

}  // namespace quotes::shell

#endif  // QUOTES_SHELL_LARGE_BUFFERS_H_
