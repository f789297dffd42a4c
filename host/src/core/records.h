// The records of the quote, business, customer and catalog commands, each with
// its one field list: keys (= column names) in record order, types, and what a
// NULL column reads as. An absent argument key takes the member's default.
#ifndef QUOTES_CORE_RECORDS_H_
#define QUOTES_CORE_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/field.h"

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

inline constexpr std::array<Field<QuoteInput>, 17> kQuoteFields = {
    IdField("id", &QuoteInput::id),
    TextField("quote_number", &QuoteInput::quote_number),
    TextField("customer_name", &QuoteInput::customer_name),
    TextField("customer_email", &QuoteInput::customer_email),
    TextField("customer_phone", &QuoteInput::customer_phone),
    TextField("customer_address", &QuoteInput::customer_address),
    TextField("quote_date", &QuoteInput::quote_date),
    TextField("valid_until", &QuoteInput::valid_until),
    TextField("items", &QuoteInput::items),
    NumberField("subtotal", &QuoteInput::subtotal),
    NumberField("tax", &QuoteInput::tax),
    NumberField("total", &QuoteInput::total),
    TextField("notes", &QuoteInput::notes),
    TextField("currency", &QuoteInput::currency, "USD"),
    TextField("discount_type", &QuoteInput::discount_type, "percent"),
    NumberField("discount_value", &QuoteInput::discount_value),
    TextField("status", &QuoteInput::status, "draft"),
};

// The short form of a quote in list_quotes' result.
inline constexpr auto kQuoteListFields =
    Pick(kQuoteFields,
         std::array<std::string_view, 8>{"id", "quote_number", "customer_name", "quote_date",
                                         "valid_until", "total", "status", "currency"});

// A name with contact details, as the business and every customer carry them.
struct Contact {
  std::string name;
  std::string email;
  std::string phone;
  std::string address;
};

template <typename R>
constexpr std::array<Field<R>, 4> ContactFields() {
  return {TextField<R>("name", &R::name), TextField<R>("email", &R::email),
          TextField<R>("phone", &R::phone), TextField<R>("address", &R::address)};
}

// save_business's argument. The profile that get_business returns is these
// fields plus the logo, which changes only through save_logo and remove_logo.
struct BusinessInput : Contact {
  std::string currency;
  std::string quote_prefix;
};

inline constexpr std::array<Field<BusinessInput>, 7> kBusinessProfileFields =
    Concat(ContactFields<BusinessInput>(),
           std::array{ColumnOnly<BusinessInput>("logo"),
                      TextField("currency", &BusinessInput::currency, "USD"),
                      TextField("quote_prefix", &BusinessInput::quote_prefix, "QT-")});

struct CustomerInput : Contact {
  int64_t id = 0;
  std::string notes;
};

inline constexpr std::array<Field<CustomerInput>, 6> kCustomerFields =
    Concat(std::array{IdField("id", &CustomerInput::id)}, ContactFields<CustomerInput>(),
           std::array{TextField("notes", &CustomerInput::notes)});

struct CatalogInput {
  int64_t id = 0;
  std::string name;
  double price = 0;
};

inline constexpr std::array<Field<CatalogInput>, 3> kCatalogFields = {
    IdField("id", &CatalogInput::id),
    TextField("name", &CatalogInput::name),
    NumberField("price", &CatalogInput::price),
};

// A catalog item as the editor's suggestions use it.
inline constexpr auto kProductFields =
    Pick(kCatalogFields, std::array<std::string_view, 2>{"name", "price"});

}  // namespace quotes

#endif  // QUOTES_CORE_RECORDS_H_
