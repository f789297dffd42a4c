// Taking a command's arguments out of its JSON argument object.
// Every failure throws CommandError with a text that names the argument key,
// the command and the reason.
#ifndef QUOTES_CORE_ARGS_H_
#define QUOTES_CORE_ARGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/field.h"

namespace quotes::args {

using Json = nlohmann::json;

// Parses `text` as the argument object of `command`.
Json ParseObject(std::string_view command, std::string_view text);

int64_t Id(const Json& args, std::string_view command, const char* key = "id");
// As Id, but an absent key gives nullopt (a present null is still refused).
std::optional<int64_t> OptionalId(const Json& args, std::string_view command, const char* key);
// A required integer from `lo` to `hi`; anything else throws naming the range.
int64_t IntInRange(const Json& args, std::string_view command, const char* key, int64_t lo,
                   int64_t hi);
std::string Text(const Json& args, std::string_view command, const char* key);

// The object under `key`: missing or not an object throws.
const Json& RecordObject(const Json& args, std::string_view command, const char* key);
// Reads `field` of `record` into *out when present; a present field of the
// wrong type (null included) throws. `key` is the record's argument key.
void ReadMember(const Json& record, std::string_view command, const char* key,
                std::string_view field, std::string* out);
void ReadMember(const Json& record, std::string_view command, const char* key,
                std::string_view field, double* out);
void ReadMember(const Json& record, std::string_view command, const char* key,
                std::string_view field, int64_t* out);

// The record under `key`, read by its field list: every field optional (an
// absent one keeps the member's default), typed when present; keys the list
// does not carry are ignored.
template <typename R, size_t N>
R Record(const Json& args, std::string_view command, const char* key,
         const std::array<Field<R>, N>& fields) {
  const Json& object = RecordObject(args, command, key);
  R record;
  for (const Field<R>& f : fields) {
    if (f.id) ReadMember(object, command, key, f.key, &(record.*f.id));
    if (f.text) ReadMember(object, command, key, f.key, &(record.*f.text));
    if (f.number) ReadMember(object, command, key, f.key, &(record.*f.number));
  }
  return record;
}

}  // namespace quotes::args

#endif  // QUOTES_CORE_ARGS_H_
