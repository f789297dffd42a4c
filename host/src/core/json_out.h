// A small, fast JSON text writer for command results.
#ifndef QUOTES_CORE_JSON_OUT_H_
#define QUOTES_CORE_JSON_OUT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace quotes::json_out {

// Appends `s` as a JSON string. `s` must be well-formed UTF-8 (the database
// readers check it); use AppendStringLossy for text of unknown origin.
void AppendString(std::string& out, std::string_view s);
// As AppendString, with ill-formed UTF-8 replaced by U+FFFD.
void AppendStringLossy(std::string& out, std::string_view s);
void AppendInt(std::string& out, int64_t v);
// The shortest text that reads back as `v` ("12.0" for a whole value); a
// value that is not finite is written as null.
void AppendDouble(std::string& out, double v);

// Append `key_fragment` (e.g. ",\"name\":") and then the value.
inline void AppendMember(std::string& out, std::string_view key_fragment, std::string_view value) {
  out.append(key_fragment);
  AppendString(out, value);
}
inline void AppendMember(std::string& out, std::string_view key_fragment, double value) {
  out.append(key_fragment);
  AppendDouble(out, value);
}

inline std::string String(std::string_view s) {
  std::string out;
  AppendStringLossy(out, s);
  return out;
}
inline std::string Int(int64_t v) {
  std::string out;
  AppendInt(out, v);
  return out;
}

}  // namespace quotes::json_out

#endif  // QUOTES_CORE_JSON_OUT_H_
