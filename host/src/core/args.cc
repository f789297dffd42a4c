/*
 * Validates a command's JSON argument text and reads typed values out of the parsed object.
 * ParseObject comes first; Id, Text, RecordObject and the ReadMember overloads then look keys up
 * in its result and throw CommandError through Fail. IntegerProblem is the one integer check
 * shared by Id and the integer ReadMember: it accepts signed values and unsigned ones that fit
 * int64_t, and explains why anything else does not. Describe puts the offending value into words
 * for those texts, and FieldFail prefixes a field name so that a bad member is reported under its
 * record's key.
 */
#include "core/args.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "core/errors.h"

namespace quotes::args {
namespace {

// For key id of restore_database the text begins "invalid args `id` for command
// `restore_database`: ". Being noreturn, callers need no return after it.
[[noreturn]] void Fail(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  throw CommandError(text);
}

std::string Describe(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("the boolean ") + (v.get<bool>() ? "true" : "false");
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "the number " + v.dump();
    case Json::value_t::number_float:
      // A float that is not finite is named by its range rather than dumped.
      if (!std::isfinite(v.get<double>())) return "a number beyond the range of a double";
      return "the number " + v.dump();
    default:
      return std::string("a value of type ") + v.type_name();
  }
}

// The reason `v` is not a signed 64-bit integer, or empty when it is one.
std::string IntegerProblem(const Json& v, int64_t* out) {
  // nlohmann stores non-negative integer literals as number_unsigned, which also answers
  // is_number_integer, so here only negative integers pass and 5 takes the next branch.
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    *out = v.get<int64_t>();
    return {};
  }
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    // 9223372036854775807 fits; 9223372036854775808 is refused as out of range.
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      *out = static_cast<int64_t>(u);
      return {};
    }
    return "expected a signed 64-bit integer, found the integer " + v.dump() +
           ", which is out of range";
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 9223372036854775808.0 is 2^63: a whole float at or beyond it, such as 1e19, is out of range,
    // while 1.5 or a whole number written with an exponent such as 1e3 gets the
    // fraction-or-exponent text below.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) >= 9223372036854775808.0) {
      return "expected a signed 64-bit integer, found the number " + v.dump() +
             ", which is out of range";
    }
    return "expected a signed 64-bit integer, found " + Describe(v) +
           " (a number with a fraction or an exponent is not an integer)";
  }
  // Strings, booleans, null, arrays and objects all end here.
  return "expected a signed 64-bit integer, found " + Describe(v);
}

[[noreturn]] void FieldFail(std::string_view command, const char* key, std::string_view field,
                            const std::string& reason) {
  // A member gives a reason such as "field `name`: expected a string, found null" under the
  // record's key.
  Fail(command, key, "field `" + std::string(field) + "`: " + reason);
}

}  // namespace

Json ParseObject(std::string_view command, std::string_view text) {
  Json parsed;
  try {
    // A syntax error becomes a CommandError carrying the library's own message.
    parsed = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw CommandError("invalid args for command `" + std::string(command) +
                       "`: the arguments are not valid JSON: " + e.what());
  }
  // Valid JSON that is not an object, such as [1] or 5, is refused here.
  if (!parsed.is_object()) {
    throw CommandError("invalid args for command `" + std::string(command) +
                       "`: the arguments must be a JSON object, found " + Describe(parsed));
  }
  return parsed;
}

int64_t Id(const Json& args, std::string_view command, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) Fail(command, key, std::string("missing required key ") + key);
  int64_t value = 0;
  std::string problem = IntegerProblem(*it, &value);
  if (!problem.empty()) Fail(command, key, problem);
  return value;
}

std::optional<int64_t> OptionalId(const Json& args, std::string_view command, const char* key) {
  // Presence alone decides here; every check on the value is left to Id.
  if (args.find(key) == args.end()) return std::nullopt;
  return Id(args, command, key);
}

int64_t IntInRange(const Json& args, std::string_view command, const char* key, int64_t lo,
                   int64_t hi) {
  // The assert is checked only in builds without NDEBUG.
  assert(lo <= hi);
  // A value that is not an integer fails with Id's text, before the range is looked at.
  const int64_t value = Id(args, command, key);
  if (value < lo || value > hi) {
    Fail(command, key,
         "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi) +
             ", found " + std::to_string(value));
  }
  return value;
}

std::string Text(const Json& args, std::string_view command, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) Fail(command, key, std::string("missing required key ") + key);
  // No conversion is tried: 5 is refused with "expected a string, found the number 5".
  if (!it->is_string()) Fail(command, key, "expected a string, found " + Describe(*it));
  return it->get<std::string>();
}

// The returned reference points into `args` and is valid only while `args` lives.
const Json& RecordObject(const Json& args, std::string_view command, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) Fail(command, key, std::string("missing required key ") + key);
  if (!it->is_object()) Fail(command, key, "expected an object, found " + Describe(*it));
  return *it;
}

void ReadMember(const Json& record, std::string_view command, const char* key,
                std::string_view field, std::string* out) {
  auto it = record.find(field);
  if (it == record.end()) return;
  if (!it->is_string()) FieldFail(command, key, field, "expected a string, found " + Describe(*it));
  *out = it->get_ref<const std::string&>();
}

void ReadMember(const Json& record, std::string_view command, const char* key,
                std::string_view field, double* out) {
  auto it = record.find(field);
  if (it == record.end()) return;
  // Any JSON number passes, so integers are converted to double as well.
  if (!it->is_number()) FieldFail(command, key, field, "expected a number, found " + Describe(*it));
  *out = it->get<double>();
}

void ReadMember(const Json& record, std::string_view command, const char* key,
                std::string_view field, int64_t* out) {
  auto it = record.find(field);
  if (it == record.end()) return;
  // IntegerProblem writes *out only when the value fits, so a failed read leaves the member
  // untouched.
  std::string problem = IntegerProblem(*it, out);
  if (!problem.empty()) FieldFail(command, key, field, problem);
}

}  // namespace quotes::args
