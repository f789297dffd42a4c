// The statement checks of field_sql.h catch what a reviewer looked for by
// hand: a column missing or out of order, parameters swapped or renumbered,
// a value where a literal should be. Checked when this file compiles.
#include "core/field_sql.h"

#include <array>
#include <cstdint>
#include <string>

namespace quotes {
namespace {

struct Thing {
  int64_t id = 0;
  std::string name;
  double price = 0;
  std::string note;
};

// The id and a column the record does not carry are never bound.
constexpr std::array<Field<Thing>, 5> kThingFields = {
    IdField("id", &Thing::id), TextField("name", &Thing::name), ColumnOnly<Thing>("logo"),
    NumberField("price", &Thing::price), TextField("note", &Thing::note)};

constexpr bool Assigns(const char* sql) {
  return AssignsBoundFields(sql, "UPDATE t SET", kThingFields, "WHERE id=?4");
}
static_assert(Assigns("UPDATE t SET name=?1, price=?2, note=?3 WHERE id=?4"));
static_assert(Assigns("UPDATE t\n  SET name = ?1,price=?2,\n  note=?3\n  WHERE id=?4"));
static_assert(!Assigns("UPDATE t SET price=?1, name=?2, note=?3 WHERE id=?4"));
static_assert(!Assigns("UPDATE t SET name=?2, price=?1, note=?3 WHERE id=?4"));
static_assert(!Assigns("UPDATE t SET name=?1, note=?3 WHERE id=?4"));
static_assert(!Assigns("UPDATE t SET name=?1, price=?2, note=?3, logo=?4 WHERE id=?5"));
static_assert(!Assigns("UPDATE t SET name=?1, price=?2, note=?30 WHERE id=?4"));
static_assert(!Assigns("UPDATE t SET name=?1, price=?2, note=?3 WHERE id=?4 OR 1"));
static_assert(!Assigns("UPDATE u SET name=?1, price=?2, note=?3 WHERE id=?4"));

constexpr bool Inserts(const char* sql) {
  return InsertsBoundFields(sql, "INSERT INTO t", kThingFields);
}
static_assert(Inserts("INSERT INTO t (name, price, note) VALUES (?1, ?2, ?3)"));
static_assert(Inserts("INSERT INTO t\n  (name,price,note)\n  VALUES (?1,?2,?3)"));
static_assert(!Inserts("INSERT INTO t (name, note, price) VALUES (?1, ?2, ?3)"));
static_assert(!Inserts("INSERT INTO t (name, price, note) VALUES (?1, ?3, ?2)"));
static_assert(!Inserts("INSERT INTO t (name, price) VALUES (?1, ?2)"));
static_assert(!Inserts("INSERT INTO t (id, name, price, note) VALUES (?4, ?1, ?2, ?3)"));
static_assert(!Inserts("INSERT INTO t (name, price, note) VALUES (?1, ?2, ?3) RETURNING id"));

// A literal takes its field's place, and the parameters after it move up.
constexpr bool InsertsWithLiteral(const char* sql) {
  return InsertsBoundFields(sql, "INSERT INTO t", kThingFields, {{"price", "0"}});
}
static_assert(InsertsWithLiteral("INSERT INTO t (name, price, note) VALUES (?1, 0, ?2)"));
static_assert(!InsertsWithLiteral("INSERT INTO t (name, price, note) VALUES (?1, ?2, ?3)"));
static_assert(!InsertsWithLiteral("INSERT INTO t (name, price, note) VALUES (?1, 0, ?3)"));

}  // namespace
}  // namespace quotes
