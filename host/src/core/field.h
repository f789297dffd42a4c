// Field: one entry of a record's field list. A record's field list is the one
// place that names its JSON keys (which equal its column names), their types
// and the value a NULL column reads as; argument reading, statement binding,
// row reading and JSON writing all walk it.
#ifndef QUOTES_CORE_FIELD_H_
#define QUOTES_CORE_FIELD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quotes {

enum class FieldKind { kId, kText, kNumber };

template <typename Record>
struct Field {
  std::string_view key;  // JSON key and column name
  FieldKind kind;
  // What a NULL text column reads as (numbers read as 0).
  std::string_view text_if_null = {};
  // The record's member; all null for a column the record does not carry
  // (it is read and written out, never taken from arguments or bound).
  int64_t Record::*id = nullptr;
  std::string Record::*text = nullptr;
  double Record::*number = nullptr;

  constexpr bool in_record() const { return id || text || number; }
  // A value BindFields binds: carried by the record, and not its id.
  constexpr bool is_bound_data() const { return kind != FieldKind::kId && in_record(); }
};

template <typename R>
constexpr Field<R> IdField(std::string_view key, int64_t R::*member) {
  return {key, FieldKind::kId, {}, member, nullptr, nullptr};
}
template <typename R>
constexpr Field<R> TextField(std::string_view key, std::string R::*member,
                             std::string_view if_null = {}) {
  return {key, FieldKind::kText, if_null, nullptr, member, nullptr};
}
template <typename R>
constexpr Field<R> NumberField(std::string_view key, double R::*member) {
  return {key, FieldKind::kNumber, {}, nullptr, nullptr, member};
}
// A text column that the record does not carry.
template <typename R>
constexpr Field<R> ColumnOnly(std::string_view key) {
  return {key, FieldKind::kText, {}, nullptr, nullptr, nullptr};
}

// The fields of `all` named in `keys`, in the order of `keys`. Every key must
// name a field (checked at compile time when used in a constant expression).
template <typename R, size_t N, size_t M>
constexpr std::array<Field<R>, M> Pick(const std::array<Field<R>, N>& all,
                                       const std::array<std::string_view, M>& keys) {
  std::array<Field<R>, M> out{};
  for (size_t i = 0; i < M; ++i) {
    size_t j = 0;
    while (j < N && all[j].key != keys[i]) ++j;
    if (j == N) throw "Pick: no field of that name";  // not a constant expression: fails the build
    out[i] = all[j];
  }
  return out;
}

namespace internal {
template <typename R, size_t N>
constexpr void Append(Field<R>* out, size_t& i, const std::array<Field<R>, N>& list) {
  for (const Field<R>& f : list) out[i++] = f;
}
}  // namespace internal

// The fields of `lists`, one list after the other.
template <typename R, size_t... N>
constexpr std::array<Field<R>, (N + ...)> Concat(const std::array<Field<R>, N>&... lists) {
  std::array<Field<R>, (N + ...)> out{};
  size_t i = 0;
  (internal::Append(out.data(), i, lists), ...);
  return out;
}

}  // namespace quotes

#endif  // QUOTES_CORE_FIELD_H_
