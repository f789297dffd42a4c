/*
 * Turns one page message into a PageCall: it checks for an array whose first two elements are
 * strings and copies each as UTF-8 bytes at full length.
 */
#include "page_call.h"

namespace quotes::shell {
namespace {

std::string Utf8Of(JSCValue* string) {
  g_autoptr(GBytes) bytes = jsc_value_to_string_as_bytes(string);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // An empty string's bytes may come back with no data pointer; that yields an empty text.
  return std::string(data ? data : "", size);
}

}  // namespace

std::optional<PageCall> ReadPageCall(JSCValue* message) {
  if (!jsc_value_is_array(message)) return std::nullopt;
  g_autoptr(JSCValue) name = jsc_value_object_get_property_at_index(message, 0);
  g_autoptr(JSCValue) argument = jsc_value_object_get_property_at_index(message, 1);
  if (!jsc_value_is_string(name) || !jsc_value_is_string(argument)) return std::nullopt;
  return PageCall{Utf8Of(name), Utf8Of(argument)};
}

}  // namespace quotes::shell
