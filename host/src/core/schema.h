// The schema batch and the seed row, both safe to run at every start, and the
// reads that tell whether either has anything to do.
#ifndef QUOTES_CORE_SCHEMA_H_
#define QUOTES_CORE_SCHEMA_H_

namespace quotes::schema {

// The file shape this program writes (PRAGMA user_version). A file that
// records a higher one was written by a newer release: never restored.
inline constexpr int kUserVersion = 0;

inline constexpr const char* kSchemaBatch = R"sql(
CREATE TABLE IF NOT EXISTS quotes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  quote_number TEXT,
  customer_name TEXT,
  customer_email TEXT,
  customer_phone TEXT,
  customer_address TEXT,
  quote_date TEXT,
  valid_until TEXT,
  items TEXT,
  subtotal REAL,
  tax REAL,
  total REAL,
  notes TEXT,
  currency TEXT DEFAULT 'USD',
  discount_type TEXT DEFAULT 'percent',
  discount_value REAL DEFAULT 0,
  status TEXT DEFAULT 'draft',
  created_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS business (
  id INTEGER PRIMARY KEY,
  name TEXT,
  email TEXT,
  phone TEXT,
  address TEXT,
  logo TEXT,
  currency TEXT DEFAULT 'USD',
  quote_prefix TEXT DEFAULT 'QT-'
);
CREATE TABLE IF NOT EXISTS customers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT,
  email TEXT,
  phone TEXT,
  address TEXT,
  notes TEXT,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
);
CREATE TABLE IF NOT EXISTS catalog (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT,
  price REAL DEFAULT 0,
  created_at TEXT DEFAULT (datetime('now'))
);
)sql";

// True (1) when all four tables exist, whatever their columns.
inline constexpr const char* kHasAllTables =
    "SELECT count(*) = 4 FROM sqlite_master WHERE type='table' "
    "AND name IN ('quotes','business','customers','catalog')";
inline constexpr const char* kHasSeedRow = "SELECT 1 FROM business WHERE id=1";

inline constexpr const char* kSeedRow =
    "INSERT OR IGNORE INTO business (id,name,email,phone,address,currency,quote_prefix) "
    "VALUES (1,'My Business','','','','USD','QT-')";

}  // namespace quotes::schema

#endif  // QUOTES_CORE_SCHEMA_H_
