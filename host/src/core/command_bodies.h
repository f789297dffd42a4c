// Bodies shared by the simple commands: one statement under the lock, with a
// row id as its only parameter or its rows as the JSON result.
#ifndef QUOTES_CORE_COMMAND_BODIES_H_
#define QUOTES_CORE_COMMAND_BODIES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/db_state.h"
#include "core/field.h"
#include "core/record_rows.h"

namespace quotes::commands {

// Runs `sql` under the lock with ?1 bound to `id` as an integer and returns
// JSON null. The number of changed rows is not looked at. Throws the database
// layer's error (or the poisoned-lock error) on failure.
inline std::string RunWithId(DbState& state, const char* sql, int64_t id) {
  state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare(sql);
    st.BindInt(1, id);
    st.Run();
  });
  return "null";
}

// Runs `sql` (no parameters) under the lock and returns its rows as a JSON
// array of objects, column i under the key of field i; a row that cannot be
// read fails the whole command (no partial list).
template <typename R, size_t N>
std::string RowsAsJson(DbState& state, const char* sql, const std::array<Field<R>, N>& fields) {
  return state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare(sql);
    std::string out;
    AppendRowsJson(out, st, fields);
    return out;
  });
}

// As RowsAsJson for the first row alone, as one object; no row fails with
// "Query returned no rows".
template <typename R, size_t N>
std::string FirstRowAsJson(DbState& state, const char* sql, const std::array<Field<R>, N>& fields) {
  return state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare(sql);
    st.StepOneRow();
    std::string out;
    AppendRowJson(out, st, fields);
    return out;
  });
}

}  // namespace quotes::commands

#endif  // QUOTES_CORE_COMMAND_BODIES_H_
