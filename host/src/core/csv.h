// The CSV export format: RFC 4180 quoting, CR LF line ends.
#ifndef QUOTES_CORE_CSV_H_
#define QUOTES_CORE_CSV_H_

#include <string>
#include <string_view>

namespace quotes::csv {

inline constexpr std::string_view kHeaderLine =
    "Quote #,Date,Valid Until,Status,Customer,Email,Phone,Currency,Subtotal,Discount,Tax %,"
    "Total,Notes\r\n";

// The shortest decimal text that reads back as `v`, in positional notation
// (no exponent); "inf" / "-inf" for infinities.
void AppendNumber(std::string& out, double v);
std::string FormatNumber(double v);

// Appends `field`, between double quotes (inner quotes doubled) when it holds a
// comma, a double quote, a line feed or a carriage return; as it is otherwise.
void AppendField(std::string& out, std::string_view field);

}  // namespace quotes::csv

#endif  // QUOTES_CORE_CSV_H_
