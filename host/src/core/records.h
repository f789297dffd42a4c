// The input records of the quote, business, customer and catalog commands, with their defaults.
#ifndef QUOTES_CORE_RECORDS_H_
#define QUOTES_CORE_RECORDS_H_

#include <cstdint>
#include <string>

namespace quotes {

struct QuoteInput {
  int64_t id = 0;
  std::string quote_number;
  std::string customer_name;
  std::string customer_email;
  std::string customer_phone;
  std::string customer_address;
  std::string quote_date;
  std::string valid_until;
  std::string items;
  double subtotal = 0;
  double tax = 0;
  double total = 0;
  std::string notes;
  std::string currency;
  std::string discount_type;
  double discount_value = 0;
  std::string status;
};

struct BusinessInput {
  std::string name;
  std::string email;
  std::string phone;
  std::string address;
  std::string currency;
  std::string quote_prefix;
};

struct CustomerInput {
  int64_t id = 0;
  std::string name;
  std::string email;
  std::string phone;
  std::string address;
  std::string notes;
};

struct CatalogInput {
  int64_t id = 0;
  std::string name;
  double price = 0;
};

}  // namespace quotes

#endif  // QUOTES_CORE_RECORDS_H_
