/*
 * Keeps the editor's unsaved state in one JSON file in the data folder and hands it back at start.
 * Save checks the incoming text's size, nesting and shape, then wraps it with a format number, a
 * UTC time and, through the optional Stamper, the database identity and the quote's version, and
 * replaces the file whole. Load runs the same checks on the file, compares the recorded identity
 * and version with the Stamper's answer, and returns a small JSON result. A file Load cannot
 * accept goes through SetAside, which renames it under a timestamped name instead of deleting it.
 */
#include "core/recovery_store.h"

#include <cassert>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/errors.h"
#include "core/json_out.h"
#include "core/platform_file.h"
#include "core/safe_file.h"

namespace quotes {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Written as "format" by Save; Load sets aside any file whose "format" differs, so changing this
// makes every older file unreadable.
constexpr int kFormat = 1;

// Uses the reentrant gmtime variant of each platform, so the result is UTC.
std::tm UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  return tm;
}

// Forty bytes hold both formats used here; strftime returns 0 when the text does not fit, which
// would give an empty string.
std::string Stamp(const char* format) {
  const std::tm tm = UtcNow();
  char buf[40];
  const size_t n = std::strftime(buf, sizeof buf, format, &tm);
  return std::string(buf, n);
}

// Reads the whole file. False when it cannot be opened or read.
bool ReadAll(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Only badbit is treated as a read failure.
  return !in.bad();
}

// The deepest nesting of arrays and objects in `text`, counted without
// parsing (the parser and the printer recurse), stopping past `limit`.
int NestingDepth(std::string_view text, int limit) {
  // Brackets inside strings are ignored, and a backslash skips exactly the next character; for
  // {"a":[1,{"b":"]"}]} the depth goes 1, 2, 3, the quoted ] is ignored, and the result is 3.
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Returns as soon as the limit is passed, so the result is then limit+1 and the rest of the
      // text is not scanned.
      if (deepest > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

RecoveryStore::RecoveryStore(fs::path folder)
    : folder_(std::move(folder)), file_(folder_ / platform::PathFromUtf8(kRecoveryFileName)) {}

void RecoveryStore::Save(std::string_view state_json, const Stamper& stamp) {
  // Checked here, not only at the next start: a text the page cannot read
  // back would otherwise replace work that could be.
  if (state_json.size() > kMaxBytes) {
    // The shift rounds down to whole MB, so 70,000,000 bytes reads as 66 MB against 64.
    throw CommandError("recovery state is too large to keep (" +
                       std::to_string(state_json.size() >> 20) + " MB; at most " +
                       std::to_string(kMaxBytes >> 20) + " MB)");
  }
  if (NestingDepth(state_json, kMaxDepth) > kMaxDepth) {
    throw CommandError("recovery state is nested too deeply");
  }
  // With exceptions off, invalid text yields a discarded value, which is not an object, so it gets
  // the same error as valid JSON that is not an object.
  const Json state = Json::parse(state_json, nullptr, /*allow_exceptions=*/false);
  if (!state.is_object()) throw CommandError("recovery state is not a JSON object");
  // The wrapper is built by hand, and the page's text is appended as given rather than re-dumped,
  // so the state is kept byte for byte.
  std::string data = "{\"format\":" + std::to_string(kFormat) + ",\"saved_at\":";
  json_out::AppendString(data, Stamp("%Y-%m-%dT%H:%M:%SZ"));
  std::optional<RecoveryStamp> now;
  std::optional<int64_t> quote_id;
  if (stamp) {
    const auto id = state.find("quote_id");
    // An absent or non-integer quote_id leaves quote_id unset, so no "quote" member is written.
    if (id != state.end() && id->is_number_integer()) quote_id = id->get<int64_t>();
    try {
      now = stamp(quote_id);
    } catch (const CommandError&) {
      // A database that cannot answer (damaged, locked) must not cost the
      // typed work: it is kept without saying where it came from.
    }
  }
  // Without a stamp, or when it threw, neither "database" nor "quote" is written, which Load
  // treats like an earlier release's file.
  if (now) {
    data += ",\"database\":";
    json_out::AppendString(data, now->database);
    if (quote_id) {
      data += ",\"quote\":{\"id\":" + std::to_string(*quote_id) + ",\"version\":";
      if (now->version) {
        json_out::AppendString(data, *now->version);
      } else {
        // A null version means no row had the id; Load later reports "changed" if a row with that
        // id exists, else "gone".
        data += "null";
      }
      data += "}";
    }
  }
  data += ",\"state\":";
  data.append(state_json);
  data += "}\n";
  if (auto error = ReplaceFileContent(platform::PathToUtf8(file_), data)) {
    throw CommandError("cannot write the recovery file " + platform::PathToUtf8(file_) + ": " +
                       *error);
  }
}

std::string RecoveryStore::Load(const Stamper& stamp) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(file_, ec);
  // A missing file means nothing is kept; any other status error sets the file aside.
  if (status.type() == fs::file_type::not_found) return "null";
  if (ec) return SetAside(ec.message());
  std::string text;
  if (!fs::is_regular_file(file_, ec)) return SetAside("it cannot be read");
  const uintmax_t size = fs::file_size(file_, ec);
  // The 4096 bytes allow for the wrapper Save adds around a state of up to kMaxBytes; if the size
  // cannot be read, the check is skipped.
  if (!ec && size > kMaxBytes + 4096) return SetAside("it is too large");
  if (!ReadAll(file_, &text)) return SetAside("it cannot be read");
  // One level more than Save allows, since the wrapper object sits above the state.
  if (NestingDepth(text, kMaxDepth + 1) > kMaxDepth + 1) return SetAside("it is nested too deeply");
  const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return SetAside("it is not a recovery file");
  const auto format = doc.find("format");
  const auto saved_at = doc.find("saved_at");
  const auto state = doc.find("state");
  if (format == doc.end() || *format != kFormat || saved_at == doc.end() ||
      !saved_at->is_string() || state == doc.end() || !state->is_object()) {
    return SetAside("it is not a recovery file");
  }
  std::string row;
  if (stamp) {
    const auto database = doc.find("database");
    const auto quote = doc.find("quote");
    std::optional<int64_t> quote_id;
    if (quote != doc.end() && quote->is_object() && quote->contains("id") &&
        (*quote)["id"].is_number_integer()) {
      quote_id = (*quote)["id"].get<int64_t>();
    }
    const RecoveryStamp now = stamp(quote_id);
    // Files of earlier releases name no database: nothing to hold them to.
    if (database != doc.end() && (!database->is_string() || *database != now.database)) {
      return SetAside("they belong to another database, or to the data before a restore");
    }
    if (quote_id) {
      const Json& version = (*quote)["version"];
      if (!now.version) {
        row = "gone";
      } else {
        // Counts as "same" only when the recorded version is a string equal to the current one.
        row = version.is_string() && version == *now.version ? "same" : "changed";
      }
    }
  }
  std::string out = "{\"saved_at\":";
  json_out::AppendString(out, saved_at->get<std::string>());
  out += ",\"state\":";
  // Re-dumped from the parsed file, so the result is compact whatever whitespace the file holds.
  out += state->dump();
  if (!row.empty()) out += ",\"row\":\"" + row + "\"";
  out += "}";
  return out;
}

void RecoveryStore::Discard() {
  std::error_code ec;
  if (!fs::remove(file_, ec) && ec && ec != std::errc::no_such_file_or_directory) {
    throw CommandError("cannot remove the recovery file " + platform::PathToUtf8(file_) + ": " +
                       ec.message());
  }
}

std::string RecoveryStore::SetAsideAfterRestore() {
  std::error_code ec;
  if (fs::symlink_status(file_, ec).type() == fs::file_type::not_found) return "";
  // The name comes from SetAside's own result and is empty when the rename failed.
  return Json::parse(SetAside("restored data"))["set_aside"].get<std::string>();
}

std::string RecoveryStore::SetAside(const std::string& reason) {
  const std::string base = "recovery.unreadable-" + Stamp("%Y%m%d-%H%M%S");
  std::string name;
  // The first try uses the bare timestamp, then "-2" up to "-99" for names already taken in the
  // same second.
  for (int n = 1; n < 100 && name.empty(); ++n) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "-" + string.
    std::string candidate = base;
    if (n > 1) {
      candidate += '-';
      candidate += std::to_string(n);
    }
    candidate += ".json";
    std::error_code ec;
    const fs::path target = folder_ / platform::PathFromUtf8(candidate);
    // An existing target, even a dangling link, is skipped and never overwritten.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    fs::rename(file_, target, ec);
    // The first failed rename ends the attempts and leaves the name empty.
    if (ec) break;
    name = candidate;
  }
  std::string out = "{\"unreadable\":";
  // The reason can be a system error message, so it goes through the lossy writer.
  json_out::AppendStringLossy(out, reason);
  out += ",\"set_aside\":";
  json_out::AppendString(out, name);
  out += "}";
  return out;
}

}  // namespace quotes
