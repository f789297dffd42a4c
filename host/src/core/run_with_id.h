// The body shared by the delete commands: one statement whose only
// parameter is a row id.
#ifndef QUOTES_CORE_RUN_WITH_ID_H_
#define QUOTES_CORE_RUN_WITH_ID_H_

#include <cstdint>
#include <string>

#include "db_state.h"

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

}  // namespace quotes::commands

#endif  // QUOTES_CORE_RUN_WITH_ID_H_
