// Taking a command's arguments out of its JSON argument object.
// Every failure throws CommandError with a text that names the argument key,
// the command and the reason.
#ifndef QUOTES_CORE_ARGS_H_
#define QUOTES_CORE_ARGS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records.h"

namespace quotes::args {

using Json = nlohmann::json;

// Parses `text` as the argument object of `command`.
Json ParseObject(std::string_view command, std::string_view text);

int64_t Id(const Json& args, std::string_view command, const char* key = "id");
std::string Text(const Json& args, std::string_view command, const char* key);
QuoteInput Quote(const Json& args, std::string_view command);
BusinessInput Business(const Json& args, std::string_view command);
CustomerInput Customer(const Json& args, std::string_view command);
CatalogInput Catalog(const Json& args, std::string_view command);

}  // namespace quotes::args

#endif  // QUOTES_CORE_ARGS_H_
