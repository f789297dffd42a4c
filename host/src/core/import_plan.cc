#include "core/import_plan.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/csv_reader.h"
#include "core/errors.h"
#include "core/records.h"
#include "core/text.h"

namespace quotes::import {
namespace {

enum Column { kName, kEmail, kPhone, kAddress, kNotes, kPrice, kColumnCount };
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {"name",    "email", "phone",
                                                                     "address", "notes", "price"};
constexpr int kAbsent = -1;

constexpr bool Uses(Kind kind, int column) {
  if (kind == Kind::kCustomers) return column != kPrice;
  return column == kName || column == kPrice;
}

// The header names a kind reads are its record's stored field keys, in the
// order of its field list: what the file calls "email" is what the table does.
template <typename R, size_t N>
constexpr bool ReadsTheFields(Kind kind, const std::array<Field<R>, N>& fields) {
  int c = 0;
  for (const Field<R>& f : fields) {
    if (!f.is_bound_data()) continue;
    while (c < kColumnCount && !Uses(kind, c)) ++c;
    if (c == kColumnCount || kColumnNames[c] != f.key) return false;
    ++c;
  }
  while (c < kColumnCount && !Uses(kind, c)) ++c;
  return c == kColumnCount;
}
static_assert(ReadsTheFields(Kind::kCustomers, kCustomerFields));
static_assert(ReadsTheFields(Kind::kCatalog, kCatalogFields));

// For each column the kind uses, its index in the file's records (kAbsent
// when the header does not name it).
std::array<int, kColumnCount> MapColumns(Kind kind, const std::vector<std::string>& header) {
  std::array<int, kColumnCount> at;
  at.fill(kAbsent);
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string key = NameKey(header[i]);
    for (int c = 0; c < kColumnCount; ++c) {
      if (Uses(kind, c) && at[c] == kAbsent && key == kColumnNames[c]) at[c] = static_cast<int>(i);
    }
  }
  if (at[kName] == kAbsent) {
    throw CommandError(
        std::string("The first line of the file names no \"name\" column. It must "
                    "name the columns, such as ") +
        (kind == Kind::kCustomers ? "name,email,phone,address,notes" : "name,price") + ".");
  }
  return at;
}

// The value of a plain decimal number (digits with an optional decimal point,
// no sign, exponent, grouping or currency), or false.
bool ParsePlainNumber(std::string_view s, double* out) {
  bool digit = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digit) return false;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), *out, std::chars_format::fixed);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(*out);
}

// `s` cut to about `max` bytes on a character boundary, for a message.
std::string Excerpt(std::string_view s, size_t max = 30) {
  if (s.size() <= max) return std::string(s);
  size_t cut = max;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return std::string(s.substr(0, cut)) + "\xE2\x80\xA6";
}

}  // namespace

std::string NameKey(std::string_view name) {
  std::string key(text::TrimWhiteSpace(name));
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

Plan PlanImport(Kind kind, std::string_view data,
                const std::unordered_set<std::string>& saved_keys) {
  csv::Reader reader(data);
  std::vector<std::string> fields;
  int64_t line = 0;
  // The reader does not return an empty file, so there is a first record.
  [[maybe_unused]] const bool has_header = reader.Next(&fields, &line);
  assert(has_header);
  const std::array<int, kColumnCount> at = MapColumns(kind, fields);

  Plan plan;
  std::unordered_map<std::string, int64_t> first_line_of;  // name key -> line
  int64_t rows = 0;
  while (reader.Next(&fields, &line)) {
    if (++rows > kMaxRows) {
      throw CommandError("The file has more than " + std::to_string(kMaxRows / 1000) +
                         ",000 rows: import it in parts.");
    }
    auto field = [&](int column) -> std::string_view {
      const int i = at[column];
      return i != kAbsent && static_cast<size_t>(i) < fields.size() ? fields[i]
                                                                    : std::string_view();
    };
    Row row;
    row.line = line;
    row.name = std::string(text::TrimWhiteSpace(field(kName)));
    if (row.name.empty()) {
      plan.skips.push_back({line, "blank name"});
      continue;
    }
    if (kind == Kind::kCatalog) {
      const std::string_view price = text::TrimWhiteSpace(field(kPrice));
      if (!price.empty() && !ParsePlainNumber(price, &row.price)) {
        plan.skips.push_back({line, "price \"" + Excerpt(price) + "\" is not a plain number"});
        continue;
      }
    }
    std::string key = NameKey(row.name);
    if (saved_keys.count(key) != 0) {
      plan.skips.push_back({line, "name already saved"});
      continue;
    }
    const auto [it, fresh] = first_line_of.emplace(std::move(key), line);
    if (!fresh) {
      plan.skips.push_back({line, "same name as line " + std::to_string(it->second)});
      continue;
    }
    if (kind == Kind::kCustomers) {
      row.email = std::string(field(kEmail));
      row.phone = std::string(field(kPhone));
      row.address = std::string(field(kAddress));
      row.notes = std::string(field(kNotes));
    }
    plan.add.push_back(std::move(row));
  }
  return plan;
}

}  // namespace quotes::import
