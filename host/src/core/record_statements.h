// The statements that file a new customer or catalog item, shared by the
// save commands and the import, each tied to its field list at compile time
// (field_sql.h): a column added to the record but not here stops the build.
#ifndef QUOTES_CORE_RECORD_STATEMENTS_H_
#define QUOTES_CORE_RECORD_STATEMENTS_H_

#include "core/field_sql.h"
#include "core/records.h"

namespace quotes {

// Bound with BindFields(st, customer, kCustomerFields).
inline constexpr const char* kInsertCustomerSql =
    "INSERT INTO customers (name,email,phone,address,notes) VALUES (?1,?2,?3,?4,?5)";
static_assert(InsertsBoundFields(kInsertCustomerSql, "INSERT INTO customers", kCustomerFields));

// Bound with BindFields(st, item, kCatalogFields).
inline constexpr const char* kInsertCatalogSql =
    "INSERT INTO catalog (name, price) VALUES (?1, ?2)";
static_assert(InsertsBoundFields(kInsertCatalogSql, "INSERT INTO catalog", kCatalogFields));

}  // namespace quotes

#endif  // QUOTES_CORE_RECORD_STATEMENTS_H_
