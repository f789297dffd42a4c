// Business profile commands: get_business, save_business, save_logo, remove_logo.
#include "commands.h"
#include "db_state.h"
#include "json_out.h"
#include "text.h"

namespace quotes::commands {

std::string GetBusiness(DbState& state) {
  return state.WithConnection([](Connection& conn) {
    Statement st = conn.Prepare(
        "SELECT name,email,phone,address,logo,currency,quote_prefix FROM business WHERE id=1");
    st.StepOneRow();
    std::string out = "{";
    json_out::AppendMember(out, "\"name\":", st.TextOrNull(0).value_or(""));
    json_out::AppendMember(out, ",\"email\":", st.TextOrNull(1).value_or(""));
    json_out::AppendMember(out, ",\"phone\":", st.TextOrNull(2).value_or(""));
    json_out::AppendMember(out, ",\"address\":", st.TextOrNull(3).value_or(""));
    json_out::AppendMember(out, ",\"logo\":", st.TextOrNull(4).value_or(""));
    json_out::AppendMember(out, ",\"currency\":", st.TextOrNull(5).value_or("USD"));
    json_out::AppendMember(out, ",\"quote_prefix\":", st.TextOrNull(6).value_or("QT-"));
    out += '}';
    return out;
  });
}

std::string SaveBusiness(DbState& state, const BusinessInput& b) {
  state.WithConnection([&](Connection& conn) {
    const std::string_view currency =
        text::IsBlank(b.currency) ? std::string_view("USD") : std::string_view(b.currency);
    const std::string_view prefix =
        text::IsBlank(b.quote_prefix) ? std::string_view("QT-") : std::string_view(b.quote_prefix);
    Statement st = conn.Prepare(
        "UPDATE business SET name=?1,email=?2,phone=?3,address=?4,currency=?5,quote_prefix=?6 "
        "WHERE id=1");
    st.BindText(1, b.name);
    st.BindText(2, b.email);
    st.BindText(3, b.phone);
    st.BindText(4, b.address);
    st.BindText(5, currency);
    st.BindText(6, prefix);
    st.Run();
  });
  return "null";
}

std::string SaveLogo(DbState& state, std::string_view logo) {
  state.WithConnection([&](Connection& conn) {
    Statement st = conn.Prepare("UPDATE business SET logo=?1 WHERE id=1");
    st.BindText(1, logo);
    st.Run();
  });
  return "null";
}

std::string RemoveLogo(DbState& state) {
  state.WithConnection(
      [](Connection& conn) { conn.Prepare("UPDATE business SET logo=NULL WHERE id=1").Run(); });
  return "null";
}

}  // namespace quotes::commands
