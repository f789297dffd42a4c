#include "args.h"

#include <cmath>
#include <limits>

#include "errors.h"

namespace quotes::args {
namespace {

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
      if (!std::isfinite(v.get<double>())) return "a number beyond the range of a double";
      return "the number " + v.dump();
    default:
      return std::string("a value of type ") + v.type_name();
  }
}

// The reason `v` is not a signed 64-bit integer, or empty when it is one.
std::string IntegerProblem(const Json& v, int64_t* out) {
  if (v.is_number_integer() && !v.is_number_unsigned()) {
    *out = v.get<int64_t>();
    return {};
  }
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      *out = static_cast<int64_t>(u);
      return {};
    }
    return "expected a signed 64-bit integer, found the integer " + v.dump() +
           ", which is out of range";
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) >= 9223372036854775808.0) {
      return "expected a signed 64-bit integer, found the number " + v.dump() +
             ", which is out of range";
    }
    return "expected a signed 64-bit integer, found " + Describe(v) +
           " (a number with a fraction or an exponent is not an integer)";
  }
  return "expected a signed 64-bit integer, found " + Describe(v);
}

// Record reading: each field optional, typed when present.
class RecordReader {
 public:
  RecordReader(const Json& args, std::string_view command, const char* key)
      : command_(command), key_(key) {
    auto it = args.find(key);
    if (it == args.end()) Fail(command_, key_, std::string("missing required key ") + key);
    if (!it->is_object()) Fail(command_, key_, "expected an object, found " + Describe(*it));
    obj_ = &*it;
  }

  void Text(const char* field, std::string* out) {
    auto it = obj_->find(field);
    if (it == obj_->end()) return;
    if (!it->is_string()) FieldFail(field, "expected a string, found " + Describe(*it));
    *out = it->get_ref<const std::string&>();
  }

  void Number(const char* field, double* out) {
    auto it = obj_->find(field);
    if (it == obj_->end()) return;
    if (!it->is_number()) FieldFail(field, "expected a number, found " + Describe(*it));
    *out = it->get<double>();
  }

  void Id(const char* field, int64_t* out) {
    auto it = obj_->find(field);
    if (it == obj_->end()) return;
    std::string problem = IntegerProblem(*it, out);
    if (!problem.empty()) FieldFail(field, problem);
  }

 private:
  [[noreturn]] void FieldFail(const char* field, const std::string& reason) {
    Fail(command_, key_, std::string("field `") + field + "`: " + reason);
  }
  std::string_view command_;
  const char* key_;
  const Json* obj_ = nullptr;
};

}  // namespace

Json ParseObject(std::string_view command, std::string_view text) {
  Json parsed;
  try {
    parsed = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw CommandError("invalid args for command `" + std::string(command) +
                       "`: the arguments are not valid JSON: " + e.what());
  }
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

std::string Text(const Json& args, std::string_view command, const char* key) {
  auto it = args.find(key);
  if (it == args.end()) Fail(command, key, std::string("missing required key ") + key);
  if (!it->is_string()) Fail(command, key, "expected a string, found " + Describe(*it));
  return it->get<std::string>();
}

QuoteInput Quote(const Json& args, std::string_view command) {
  RecordReader r(args, command, "quote");
  QuoteInput q;
  r.Id("id", &q.id);
  r.Text("quote_number", &q.quote_number);
  r.Text("customer_name", &q.customer_name);
  r.Text("customer_email", &q.customer_email);
  r.Text("customer_phone", &q.customer_phone);
  r.Text("customer_address", &q.customer_address);
  r.Text("quote_date", &q.quote_date);
  r.Text("valid_until", &q.valid_until);
  r.Text("items", &q.items);
  r.Number("subtotal", &q.subtotal);
  r.Number("tax", &q.tax);
  r.Number("total", &q.total);
  r.Text("notes", &q.notes);
  r.Text("currency", &q.currency);
  r.Text("discount_type", &q.discount_type);
  r.Number("discount_value", &q.discount_value);
  r.Text("status", &q.status);
  return q;
}

BusinessInput Business(const Json& args, std::string_view command) {
  RecordReader r(args, command, "business");
  BusinessInput b;
  r.Text("name", &b.name);
  r.Text("email", &b.email);
  r.Text("phone", &b.phone);
  r.Text("address", &b.address);
  r.Text("currency", &b.currency);
  r.Text("quote_prefix", &b.quote_prefix);
  return b;
}

CustomerInput Customer(const Json& args, std::string_view command) {
  RecordReader r(args, command, "customer");
  CustomerInput c;
  r.Id("id", &c.id);
  r.Text("name", &c.name);
  r.Text("email", &c.email);
  r.Text("phone", &c.phone);
  r.Text("address", &c.address);
  r.Text("notes", &c.notes);
  return c;
}

CatalogInput Catalog(const Json& args, std::string_view command) {
  RecordReader r(args, command, "item");
  CatalogInput c;
  r.Id("id", &c.id);
  r.Text("name", &c.name);
  r.Number("price", &c.price);
  return c;
}

}  // namespace quotes::args
