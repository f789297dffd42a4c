// Moving records between statements, rows and JSON text, driven by their
// field lists (records.h). Column i of a row is field i of the list given.
#ifndef QUOTES_CORE_RECORD_ROWS_H_
#define QUOTES_CORE_RECORD_ROWS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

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
    if (f.kind == FieldKind::kId || !f.in_record()) continue;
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
// values; a text column is {"texts":[...],"refs":[...]}: each distinct text
// once, in order of first use, and per row the index of its text. NULLs read
// as their field's read value. Far smaller than an array of objects (no key
// per value, a repeated text sent once), and quicker to send and to parse,
// since a reader makes each distinct text once. A row that cannot be read
// throws DbError, and nothing is returned for any row.
// `rows_hint`, when known (a page's limit), sizes the buffers up front.
template <typename R, size_t N>
void AppendColumnsJson(std::string& out, Statement& st, const std::array<Field<R>, N>& fields,
                       size_t rows_hint = 0) {
  struct Column {
    std::string values;  // numbers, or a text column's refs
    std::string texts;
    std::unordered_map<std::string, uint32_t, internal::TextHash, std::equal_to<>> seen;
  };
  std::array<Column, N> columns;
  for (Column& c : columns) c.values.reserve(rows_hint * 8);
  for (bool first = true; st.Step(); first = false) {
    for (size_t i = 0; i < N; ++i) {
      const int col = static_cast<int>(i);
      Column& c = columns[i];
      if (!first) c.values.push_back(',');
      switch (fields[i].kind) {
        case FieldKind::kId:
          json_out::AppendInt(c.values, st.Int(col));
          break;
        case FieldKind::kText: {
          const std::string_view text = st.TextOrNull(col).value_or(fields[i].text_if_null);
          auto it = c.seen.find(text);
          if (it == c.seen.end()) {
            it = c.seen.emplace(std::string(text), static_cast<uint32_t>(c.seen.size())).first;
            if (!c.texts.empty()) c.texts.push_back(',');
            json_out::AppendString(c.texts, text);
          }
          json_out::AppendInt(c.values, it->second);
          break;
        }
        case FieldKind::kNumber:
          json_out::AppendDouble(c.values, st.DoubleOrNull(col).value_or(0));
          break;
      }
    }
  }
  size_t size = out.size() + 2;
  for (size_t i = 0; i < N; ++i) size += fields[i].key.size() + columns[i].values.size() + columns[i].texts.size() + 24;
  out.reserve(size);
  for (size_t i = 0; i < N; ++i) {
    internal::AppendKey(out, i == 0, fields[i].key);
    if (fields[i].kind == FieldKind::kText) {
      out.append("{\"texts\":[");
      out.append(columns[i].texts);
      out.append("],\"refs\":[");
      out.append(columns[i].values);
      out.append("]}");
    } else {
      out.push_back('[');
      out.append(columns[i].values);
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
