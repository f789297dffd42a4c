// DbState: the one connection of the run behind a non-recursive lock.
#ifndef QUOTES_CORE_DB_STATE_H_
#define QUOTES_CORE_DB_STATE_H_

#include <mutex>
#include <type_traits>
#include <utility>

#include "core/connection.h"
#include "core/errors.h"

namespace quotes {

class DbState {
 public:
  explicit DbState(Connection conn) : conn_(std::move(conn)) {}
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Runs `body(Connection&)` while holding the lock and returns its result.
  // A poisoned lock throws CommandError(kPoisonedText) without running it.
  // When `body` throws anything but a CommandError (DbError included), the
  // lock becomes poisoned for good and the exception goes on.
  template <typename Body>
  auto WithConnection(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
    std::lock_guard<std::mutex> lock(mu_);
    if (poisoned_) throw CommandError(kPoisonedText);
    try {
      return body(conn_);
    } catch (const CommandError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() {
    std::lock_guard<std::mutex> lock(mu_);
    return poisoned_;
  }

 private:
  std::mutex mu_;
  bool poisoned_ = false;
  Connection conn_;
};

}  // namespace quotes

#endif  // QUOTES_CORE_DB_STATE_H_
