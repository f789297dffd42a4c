// Moving records between statements, rows and JSON text, driven by their
// field lists (records.h). Column i of a row is field i of the list given.
#ifndef QUOTES_CORE_RECORD_ROWS_H_
#define QUOTES_CORE_RECORD_ROWS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/connection.h"
#include "core/field.h"
#include "core/json_out.h"

namespace quotes {

// Binds the record's data fields (not its id, not the columns it does not
// carry, not those named in `skip`) in list order to ?first, ?first+1, ...
// Returns the next free parameter index. Throws DbError like the binders.
template <typename R, size_t N>
int BindFields(Statement& st, const R& record, const std::array<Field<R>, N>& fields,
               std::initializer_list<std::string_view> skip = {}, int first = 1) {
  int index = first;
  for (const Field<R>& f : fields) {
    if (!f.is_bound_data()) continue;
    bool skipped = false;
    for (std::string_view s : skip) skipped = skipped || s == f.key;
    if (skipped) continue;
    if (f.kind == FieldKind::kText) {
      st.BindText(index++, record.*f.text);
    } else {
      st.BindDouble(index++, record.*f.number);
    }
  }
  return index;
}

// The current row as a record, each NULL replaced by its field's read value.
// Throws DbError for a column of the wrong storage class.
template <typename R, size_t N>
R ReadRecord(const Statement& st, const std::array<Field<R>, N>& fields) {
  R record;
  for (int col = 0; col < static_cast<int>(N); ++col) {
    const Field<R>& f = fields[col];
    if (!f.in_record()) continue;
    switch (f.kind) {
      case FieldKind::kId:
        record.*f.id = st.Int(col);
        break;
      case FieldKind::kText:
        record.*f.text = std::string(st.TextOrNull(col).value_or(f.text_if_null));
        break;
      case FieldKind::kNumber:
        record.*f.number = st.DoubleOrNull(col).value_or(0);
        break;
    }
  }
  return record;
}

namespace internal {

inline void AppendKey(std::string& out, bool first, std::string_view key) {
  out.push_back(first ? '{' : ',');
  out.push_back('"');
  out.append(key);
  out.append("\":", 2);
}

// The text before each field's value: {"key": for the first, ,"key": after.
template <typename R, size_t N>
std::array<std::string, N> KeyFragments(const std::array<Field<R>, N>& fields) {
  std::array<std::string, N> fragments;
  for (size_t i = 0; i < N; ++i) AppendKey(fragments[i], i == 0, fields[i].key);
  return fragments;
}

template <typename R, size_t N>
void AppendRow(std::string& out, const Statement& st, const std::array<Field<R>, N>& fields,
               const std::array<std::string, N>& fragments) {
  for (size_t i = 0; i < N; ++i) {
    const int col = static_cast<int>(i);
    out.append(fragments[i]);
    switch (fields[i].kind) {
      case FieldKind::kId:
        json_out::AppendInt(out, st.Int(col));
        break;
      case FieldKind::kText:
        json_out::AppendString(out, st.TextOrNull(col).value_or(fields[i].text_if_null));
        break;
      case FieldKind::kNumber:
        json_out::AppendDouble(out, st.DoubleOrNull(col).value_or(0));
        break;
    }
  }
  out.push_back('}');
}

}  // namespace internal

// Appends the current row as a JSON object with the fields' keys in list
// order, each NULL replaced by its field's read value. Throws DbError for a
// column of the wrong storage class.
template <typename R, size_t N>
void AppendRowJson(std::string& out, const Statement& st, const std::array<Field<R>, N>& fields) {
  internal::AppendRow(out, st, fields, internal::KeyFragments(fields));
}

// Appends a JSON array of every remaining row of `st` (see AppendRowJson).
template <typename R, size_t N>
void AppendRowsJson(std::string& out, Statement& st, const std::array<Field<R>, N>& fields) {
  const std::array<std::string, N> fragments = internal::KeyFragments(fields);
  out.push_back('[');
  for (bool first = true; st.Step(); first = false) {
    if (!first) out.push_back(',');
    internal::AppendRow(out, st, fields, fragments);
  }
  out.push_back(']');
}

namespace internal {
// Lets the distinct-text maps be searched by string_view, so a text already
// seen (most of them) costs no std::string. Not noexcept on purpose: that
// makes libstdc++ keep each node's hash, which a lookup would otherwise
// recompute for every node of the bucket it walks.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace internal

// Appends every remaining row of `st` as one JSON object of columns, under
// each field's key in list order. A number or id column is the array of its
// values. A text column is {"texts":[...],"width":W,"refs":"..."}: each
// distinct text once, in order of first use, and one string of references,
// the index of each row's text in W digits of base64url's alphabet
// (kRefDigits, most significant first; W the fewest that hold the largest
// index, so 1 up to 64 texts, 2 up to 4,096, 3 up to 262,144). Or, once
// nearly all of its texts differ (over 90% of the first 1024, 2048, ... rows:
// quote numbers), the plain array of its texts, as a reference per row would
// only add to the size and to the hashing. NULLs read as their field's
// read value. Far smaller than an array of objects (no key per value, a
// repeated text sent once), and quicker to send and to parse, since a reader
// makes each distinct text once; references as a string because a JSON
// parser reads a string of 50,000 digits many times faster than an array of
// 50,000 numbers. A row that cannot be read throws DbError, and nothing is
// returned for any row.
// `rows_hint`, when known (a page's limit), sizes the buffers up front.
inline constexpr char kRefDigits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

template <typename R, size_t N>
void AppendColumnsJson(std::string& out, Statement& st, const std::array<Field<R>, N>& fields,
                       size_t rows_hint = 0) {
  constexpr size_t kFirstCheck = 1024;
  struct Column {
    std::string values;  // numbers, or a text column's texts once plain
    bool plain = false;
    std::string texts;  // by reference: the distinct texts
    std::vector<uint32_t> refs;
    std::unordered_map<std::string, uint32_t, internal::TextHash, std::equal_to<>> seen;

    // Writes the rows so far as plain texts and drops the references; sizes
    // the buffer for `rows` rows of the average length so far.
    void MakePlain(size_t rows) {
      std::vector<std::string_view> by_ref(seen.size());
      for (const auto& [text, ref] : seen) by_ref[ref] = text;
      values.reserve((texts.size() / std::max<size_t>(seen.size(), 1) + 1) *
                     std::max(rows, refs.size()));
      for (size_t row = 0; row < refs.size(); ++row) {
        if (row > 0) values.push_back(',');
        json_out::AppendString(values, by_ref[refs[row]]);
      }
      plain = true;
      texts.clear();
      texts.shrink_to_fit();
      refs = {};
      seen = {};
    }
  };
  std::array<Column, N> columns;
  for (size_t i = 0; i < N; ++i) {
    if (fields[i].kind == FieldKind::kText) {
      columns[i].refs.reserve(rows_hint);
    } else {
      columns[i].values.reserve(rows_hint * 8);
    }
  }
  size_t rows = 0;
  size_t next_check = kFirstCheck;
  for (bool first = true; st.Step(); first = false) {
    for (size_t i = 0; i < N; ++i) {
      const int col = static_cast<int>(i);
      Column& c = columns[i];
      switch (fields[i].kind) {
        case FieldKind::kId:
          if (!first) c.values.push_back(',');
          json_out::AppendInt(c.values, st.Int(col));
          break;
        case FieldKind::kText: {
          const std::string_view text = st.TextOrNull(col).value_or(fields[i].text_if_null);
          if (c.plain) {
            if (!first) c.values.push_back(',');
            json_out::AppendString(c.values, text);
            break;
          }
          auto it = c.seen.find(text);
          if (it == c.seen.end()) {
            it = c.seen.emplace(std::string(text), static_cast<uint32_t>(c.seen.size())).first;
            if (!c.texts.empty()) c.texts.push_back(',');
            json_out::AppendString(c.texts, text);
          }
          c.refs.push_back(it->second);
          break;
        }
        case FieldKind::kNumber:
          if (!first) c.values.push_back(',');
          json_out::AppendDouble(c.values, st.DoubleOrNull(col).value_or(0));
          break;
      }
    }
    if (++rows == next_check) {
      next_check *= 2;
      for (Column& c : columns) {
        if (!c.plain && c.seen.size() * 10 > rows * 9) c.MakePlain(rows_hint);
      }
    }
  }
  size_t size = out.size() + 2;
  for (size_t i = 0; i < N; ++i) {
    size += fields[i].key.size() + columns[i].values.size() + columns[i].texts.size() +
            columns[i].refs.size() * 3 + 40;
  }
  out.reserve(size);
  for (size_t i = 0; i < N; ++i) {
    const Column& c = columns[i];
    internal::AppendKey(out, i == 0, fields[i].key);
    if (fields[i].kind == FieldKind::kText && !c.plain) {
      int width = 1;
      while ((uint64_t{1} << (6 * width)) < c.seen.size()) ++width;
      out.append("{\"texts\":[");
      out.append(c.texts);
      out.append("],\"width\":");
      json_out::AppendInt(out, width);
      out.append(",\"refs\":\"");
      for (const uint32_t ref : c.refs) {
        for (int digit = width - 1; digit >= 0; --digit)
          out.push_back(kRefDigits[(ref >> (6 * digit)) & 63]);
      }
      out.append("\"}");
    } else {
      out.push_back('[');
      out.append(c.values);
      out.push_back(']');
    }
  }
  out.push_back('}');
}

// Appends the record's fields as a JSON object in list order. The record's
// texts must be well-formed UTF-8 (they come from the database readers).
template <typename R, size_t N>
void AppendRecordJson(std::string& out, const R& record, const std::array<Field<R>, N>& fields) {
  bool first = true;
  for (const Field<R>& f : fields) {
    if (!f.in_record()) continue;
    internal::AppendKey(out, first, f.key);
    first = false;
    switch (f.kind) {
      case FieldKind::kId:
        json_out::AppendInt(out, record.*f.id);
        break;
      case FieldKind::kText:
        json_out::AppendString(out, record.*f.text);
        break;
      case FieldKind::kNumber:
        json_out::AppendDouble(out, record.*f.number);
        break;
    }
  }
  out.push_back('}');
}

}  // namespace quotes

#endif  // QUOTES_CORE_RECORD_ROWS_H_
