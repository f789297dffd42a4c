// Compile-time checks that a statement's text agrees with a field list
// (field.h): the columns it names, in the order and with the parameter
// numbers that the row readers and BindFields (record_rows.h) rely on. Used
// in static_assert beside each statement, so a column added to a record but
// not to its SQL, or two parameters swapped, stops the build.
#ifndef QUOTES_CORE_FIELD_SQL_H_
#define QUOTES_CORE_FIELD_SQL_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/field.h"

namespace quotes {

// True when `sql` begins with `head`, then the keys of `fields` joined by
// commas, then `tail`: ties a statement's column list to its field list.
template <typename R, size_t N>
constexpr bool ListsColumns(std::string_view sql, std::string_view head,
                            const std::array<Field<R>, N>& fields, std::string_view tail) {
  if (sql.substr(0, head.size()) != head) return false;
  sql.remove_prefix(head.size());
  for (size_t i = 0; i < N; ++i) {
    if (i > 0) {
      if (sql.empty() || sql[0] != ',') return false;
      sql.remove_prefix(1);
    }
    if (sql.substr(0, fields[i].key.size()) != fields[i].key) return false;
    sql.remove_prefix(fields[i].key.size());
  }
  return sql.substr(0, tail.size()) == tail;
}

namespace internal {

constexpr bool IsSqlSpace(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// Reads a statement from the front, whitespace aside (so a statement may be
// laid out over lines as it reads best).
class SqlCursor {
 public:
  constexpr explicit SqlCursor(std::string_view sql) : rest_(sql) {}

  // Consumes `text`, whitespace in either ignored. False when the statement
  // does not go on with it.
  constexpr bool Take(std::string_view text) {
    for (char c : text) {
      if (IsSqlSpace(c)) continue;
      SkipSpace();
      if (rest_.empty() || rest_[0] != c) return false;
      rest_.remove_prefix(1);
    }
    return true;
  }

  // Consumes the parameter ?n, and not the start of a longer one (?1 of ?10).
  constexpr bool TakeParameter(int n) {
    char digits[12] = {};
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    if (!Take("?")) return false;
    while (count > 0) {
      if (rest_.empty() || rest_[0] != digits[--count]) return false;
      rest_.remove_prefix(1);
    }
    return rest_.empty() || rest_[0] < '0' || rest_[0] > '9';
  }

  constexpr bool AtEnd() {
    SkipSpace();
    return rest_.empty();
  }

 private:
  constexpr void SkipSpace() {
    while (!rest_.empty() && IsSqlSpace(rest_[0])) rest_.remove_prefix(1);
  }

  std::string_view rest_;
};

// The literal given for `f`, if any.
template <typename R>
constexpr std::pair<bool, std::string_view> FindLiteral(
    const Field<R>& f,
    std::initializer_list<std::pair<std::string_view, std::string_view>> literals) {
  for (const auto& literal : literals) {
    if (literal.first == f.key) return {true, literal.second};
  }
  return {false, {}};
}

}  // namespace internal

// True when `sql` is, whitespace aside, `head`, then `key=?i` for each field
// BindFields binds (?1 first, in list order) joined by commas, then `tail`
// and nothing more. Ties an UPDATE's assignments to the field list and to the
// parameters BindFields gives them (the tail names what follows, e.g. the id
// bound after them).
template <typename R, size_t N>
constexpr bool AssignsBoundFields(std::string_view sql, std::string_view head,
                                  const std::array<Field<R>, N>& fields, std::string_view tail) {
  internal::SqlCursor cursor(sql);
  if (!cursor.Take(head)) return false;
  int parameter = 1;
  for (const Field<R>& f : fields) {
    if (!f.is_bound_data()) continue;
    if (parameter > 1 && !cursor.Take(",")) return false;
    if (!cursor.Take(f.key) || !cursor.Take("=") || !cursor.TakeParameter(parameter++)) {
      return false;
    }
  }
  return cursor.Take(tail) && cursor.AtEnd();
}

// True when `sql` is, whitespace aside, `head`, then "(" the keys of every
// field BindFields binds, in list order, joined by commas, ") VALUES (" and
// their values ")", and nothing more. Each value is the next parameter, ?1
// first, except for a field named in `literals`, whose value is the literal
// given there (BindFields then skips it). Ties an INSERT to the field list.
template <typename R, size_t N>
constexpr bool InsertsBoundFields(
    std::string_view sql, std::string_view head, const std::array<Field<R>, N>& fields,
    std::initializer_list<std::pair<std::string_view, std::string_view>> literals = {}) {
  internal::SqlCursor cursor(sql);
  if (!cursor.Take(head) || !cursor.Take("(")) return false;
  bool first = true;
  for (const Field<R>& f : fields) {
    if (!f.is_bound_data()) continue;
    if (!first && !cursor.Take(",")) return false;
    if (!cursor.Take(f.key)) return false;
    first = false;
  }
  if (!cursor.Take(") VALUES (")) return false;
  int parameter = 1;
  first = true;
  for (const Field<R>& f : fields) {
    if (!f.is_bound_data()) continue;
    if (!first && !cursor.Take(",")) return false;
    first = false;
    if (const auto [given, literal] = internal::FindLiteral(f, literals); given) {
      if (!cursor.Take(literal)) return false;
    } else if (!cursor.TakeParameter(parameter++)) {
      return false;
    }
  }
  return cursor.Take(")") && cursor.AtEnd();
}

}  // namespace quotes

#endif  // QUOTES_CORE_FIELD_SQL_H_
