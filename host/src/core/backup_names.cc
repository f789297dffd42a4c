/*
 * Builds and parses backup copy names: a fixed prefix, an optional before-restore marker, a
 * local-time stamp, an optional serial and the .db suffix. ParseCopyName accepts exactly the
 * spellings MakeCopyName writes, which the assert in MakeCopyName checks. FreeCopyPath combines
 * LocalStamp and MakeCopyName, raising the serial until the name is unused in the folder.
 */
#include "core/backup_names.h"

#include <cassert>
#include <cstdio>
#include <system_error>

namespace quotes::backup {
namespace {

constexpr std::string_view kPrefix = "quotes-";
constexpr std::string_view kBeforeRestore = "before-restore-";
constexpr std::string_view kSuffix = ".db";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// YYYY-MM-DDTHHMMSS, digits where digits belong.
bool IsStamp(std::string_view s) {
  // 'd' marks a digit position and every other character must match exactly, so
  // "2026-12-16T093012" passes.
  constexpr std::string_view kShape = "dddd-dd-ddTdddddd";
  if (s.size() != kShape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (kShape[i] == 'd' ? !IsDigit(s[i]) : s[i] != kShape[i]) return false;
  }
  return true;
}

// Fills `out` with `when` broken into local time; returns false when the conversion fails.
bool LocalParts(std::time_t when, std::tm* out) {
#ifdef _WIN32
  // The Windows C runtime keeps localtime's result per thread.
  const std::tm* parts = std::localtime(&when);
  if (parts == nullptr) return false;
  *out = *parts;
  return true;
#else
  return localtime_r(&when, out) != nullptr;
#endif
}

}  // namespace

bool CopyName::NewerThan(const CopyName& other) const {
  // Stamps compare as strings; their fixed width and zero padding make that match time order, e.g.
  // "2026-09-30T235959" < "2026-10-01T000000".
  if (stamp != other.stamp) return stamp > other.stamp;
  return serial > other.serial;
}

std::string CopyName::Time() const {
  assert(IsStamp(stamp));
  // Characters 0..12 hold date, T and hour, 13..14 minutes, 15..16 seconds: "2026-12-16T093012"
  // becomes "2026-12-16T09:30:12".
  return stamp.substr(0, 13) + ":" + stamp.substr(13, 2) + ":" + stamp.substr(15, 2);
}

std::optional<CopyName> ParseCopyName(std::string_view name) {
  if (name.size() < kPrefix.size() + kSuffix.size() || name.substr(0, kPrefix.size()) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  // Starts as automatic with serial 1, the value a name without a serial part stands for.
  CopyName parsed{CopyKind::kAutomatic, "", 1};
  if (name.substr(0, kBeforeRestore.size()) == kBeforeRestore) {
    parsed.kind = CopyKind::kBeforeRestore;
    name.remove_prefix(kBeforeRestore.size());
  }
  constexpr size_t kStampSize = 17;
  // substr tolerates a shorter remainder, and IsStamp then rejects it by its length.
  if (!IsStamp(name.substr(0, kStampSize))) return std::nullopt;
  parsed.stamp = std::string(name.substr(0, kStampSize));
  name.remove_prefix(kStampSize);
  if (!name.empty()) {
    // "-2" .. "-999", no leading zero: one spelling per serial.
    if (name.size() < 2 || name.size() > 4 || name[0] != '-' || name[1] == '0') return std::nullopt;
    int serial = 0;
    for (char c : name.substr(1)) {
      if (!IsDigit(c)) return std::nullopt;
      serial = serial * 10 + (c - '0');
    }
    // "-1" passes the digit checks but is refused, since serial 1 is spelled with no suffix.
    if (serial < 2) return std::nullopt;
    parsed.serial = serial;
  }
  return parsed;
}

std::string MakeCopyName(const CopyName& name) {
  std::string out(kPrefix);
  if (name.kind == CopyKind::kBeforeRestore) out += kBeforeRestore;
  out += name.stamp;
  if (name.serial > 1) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "-" + string.
    out += '-';
    out += std::to_string(name.serial);
  }
  out += kSuffix;
  assert(ParseCopyName(out).has_value());
  return out;
}

std::string LocalStamp(std::time_t when) {
  std::tm parts{};
  // A failed conversion leaves an all-zero tm, which prints as "1900-01-00T000000", a string
  // IsStamp still accepts.
  if (!LocalParts(when, &parts)) parts = std::tm{};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d%02d%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string LocalTime(std::time_t when) {
  return CopyName{CopyKind::kAutomatic, LocalStamp(when), 1}.Time();
}

std::filesystem::path FolderFor(const std::filesystem::path& db_file) {
  // Example: /data/quotes.db gives /data/backups.
  return db_file.parent_path() / "backups";
}

std::filesystem::path FreeCopyPath(const std::filesystem::path& folder, CopyKind kind,
                                   std::time_t when) {
  CopyName name{kind, LocalStamp(when), 1};
  std::filesystem::path path = folder / MakeCopyName(name);
  std::error_code ec;
  // symlink_status counts a dangling link as taken. At serial 999 the loop stops and returns that
  // name whether or not it exists.
  while (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && name.serial < 999) {
    ++name.serial;
    path = folder / MakeCopyName(name);
  }
  return path;
}

}  // namespace quotes::backup
