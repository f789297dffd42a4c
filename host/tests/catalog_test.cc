// Customer and catalog commands.
#include "test_util.h"

namespace quotes::testing {
namespace {

using CatalogTest = DbTest;

// Empty tables come back as [] rather than null.
TEST_F(CatalogTest, EmptyListsAreEmptyArrays) {
  EXPECT_EQ(Call("list_customers").text, "[]");
  EXPECT_EQ(Call("list_catalog").text, "[]");
  EXPECT_EQ(Call("get_products").text, "[]");
}

// The cases are an empty name, ASCII whitespace, Unicode spaces (no-break, thin and ideographic)
// and a missing name, and every one is refused with the same message.
TEST_F(CatalogTest, BlankNamesAreRefusedBeforeTheDatabase) {
  for (const Json& name : {Json(""), Json("   "), Json("\t\n\u00A0\u2009\u3000"), Json()}) {
    Json customer = {{"email", "x@y.z"}};
    Json item = {{"price", 3}};
    if (!name.is_null()) customer["name"] = item["name"] = name;
    EXPECT_EQ(Err("save_customer", {{"customer", customer}}), "name required");
    EXPECT_EQ(Err("save_catalog_item", {{"item", item}}), "name required");
  }
  // Joining both counts into "00" confirms that neither table got a row.
  EXPECT_EQ(One("SELECT count(*) FROM customers") + One("SELECT count(*) FROM catalog"), "00");
}

TEST_F(CatalogTest, SaveCustomerInsertsOrUpdates) {
  // The name is stored with its surrounding spaces, and fields that are not sent come back as
  // empty strings.
  const Json id =
      Ok("save_customer",
         {{"customer", {{"name", "  Harbor Bakery "}, {"address", "1 Quay St\nPortside"}}}});
  ASSERT_TRUE(id.is_number_integer());
  EXPECT_EQ(Ok("list_customers"),
            Json::parse(R"([{"id":)" + id.dump() +
                        R"(,"name":"  Harbor Bakery ","email":"",)"
                        R"("phone":"","address":"1 Quay St\nPortside","notes":""}])"));
  // A fresh insert gives created_at and updated_at the same value.
  EXPECT_EQ(Rows("SELECT created_at=updated_at FROM customers")[0][0], "1");

  // Negative id inserts; positive unknown id changes nothing but is returned.
  const Json other = Ok("save_customer", {{"customer", {{"id", -3}, {"name", "B"}}}});
  EXPECT_NE(other, id);
  // No row has id 4242, yet the call returns that id and the count stays at two.
  EXPECT_EQ(Ok("save_customer", {{"customer", {{"id", 4242}, {"name", "C"}}}}), 4242);
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "2");

  // Update: every field rewritten, updated_at set to now (UTC), created_at kept.
  Sql("UPDATE customers SET created_at='2000-01-01 00:00:00', updated_at='2000-01-01 00:00:00'");
  EXPECT_EQ(Ok("save_customer", {{"customer", {{"id", id}, {"name", "Harbor"}, {"notes", "vip"}}}}),
            id);
  // The query checks that updated_at is within 60 seconds of now and has the YYYY-MM-DD HH:MM:SS
  // shape, and it shows that the omitted address was cleared.
  auto row = Rows(
      "SELECT name,address,notes,created_at,"
      "abs(strftime('%s',updated_at)-strftime('%s','now'))<60,"
      "updated_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
      "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' FROM customers WHERE id=" +
      id.dump())[0];
  EXPECT_EQ(row, (std::vector<std::string>{"Harbor", "", "vip", "2000-01-01 00:00:00", "1", "1"}));

  EXPECT_TRUE(Ok("delete_customer", {{"id", id}}).is_null());
  // Deleting the same id twice succeeds both times.
  EXPECT_TRUE(Ok("delete_customer", {{"id", id}}).is_null());
  EXPECT_EQ(One("SELECT count(*) FROM customers"), "1");
}

TEST_F(CatalogTest, CatalogItemsPricesAndProducts) {
  EXPECT_TRUE(
      Ok("save_catalog_item", {{"item", {{"name", "Oak plank"}, {"price", 12}}}}).is_null());
  Ok("save_catalog_item", {{"item", {{"name", "Glue"}}}});
  // An integer price is stored as REAL, and a missing price is stored as 0.0.
  EXPECT_EQ(One("SELECT typeof(price) || ':' || price FROM catalog WHERE name='Oak plank'"),
            "real:12.0");
  EXPECT_EQ(One("SELECT price FROM catalog WHERE name='Glue'"), "0.0");
  // Raw rows with a blank name, an empty name and a NULL name test how listing handles each one.
  Sql("INSERT INTO catalog (name, price) VALUES (' ', NULL), ('', 1), (NULL, 2)");
  const Json list = Ok("list_catalog");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0]["name"], "");  // the NULL name sorts first, read as ""
  EXPECT_EQ(list[0]["price"], 2.0);
  // get_products leaves out the rows with an empty or NULL name but keeps the single space, and it
  // reads the NULL price as 0.
  EXPECT_EQ(Ok("get_products"), Json::parse(R"([{"name":" ","price":0},{"name":"Glue","price":0},
                                             {"name":"Oak plank","price":12}])"));
  // Update by id; the update never inserts.
  const int64_t glue = std::stoll(One("SELECT id FROM catalog WHERE name='Glue'"));
  Ok("save_catalog_item", {{"item", {{"id", glue}, {"name", "Wood glue"}, {"price", 4.25}}}});
  // An unknown id neither updates nor inserts anything, so the count stays at five.
  Ok("save_catalog_item", {{"item", {{"id", 9999}, {"name", "Ghost"}}}});
  EXPECT_EQ(One("SELECT name || ':' || price FROM catalog WHERE id=" + std::to_string(glue)),
            "Wood glue:4.25");
  EXPECT_EQ(One("SELECT count(*) FROM catalog"), "5");
  EXPECT_TRUE(Ok("delete_catalog_item", {{"id", glue}}).is_null());
  EXPECT_TRUE(Ok("delete_catalog_item", {{"id", glue}}).is_null());
  EXPECT_EQ(One("SELECT count(*) FROM catalog"), "4");
}

TEST_F(CatalogTest, OrderingIsBytewise) {
  for (const char* name : {"banana", "apple", "Banana", "Zed"}) {
    Ok("save_catalog_item", {{"item", {{"name", name}}}});
    Ok("save_customer", {{"customer", {{"name", name}}}});
  }
  Sql("INSERT INTO customers (name) VALUES (NULL)");
  std::vector<std::string> items, customers;
  for (const auto& i : Ok("list_catalog")) items.push_back(i["name"]);
  for (const auto& c : Ok("list_customers")) customers.push_back(c["name"]);
  // Sorting is by byte value, so uppercase names come before lowercase ones, and the NULL customer
  // name sorts first and reads back as empty.
  EXPECT_EQ(items, (std::vector<std::string>{"Banana", "Zed", "apple", "banana"}));
  EXPECT_EQ(customers, (std::vector<std::string>{"", "Banana", "Zed", "apple", "banana"}));
}

// Text in the price column is not converted, so each listing fails outright. The index in the
// error follows the column's position in its own query: price is third in list_catalog and second
// in get_products.
TEST_F(CatalogTest, TextInPriceColumnFailsTheWholeList) {
  Ok("save_catalog_item", {{"item", {{"name", "A"}}}});
  Sql("UPDATE catalog SET price='cheap'");
  EXPECT_EQ(Err("list_catalog"), "Invalid column type Text at index: 2, name: price");
  EXPECT_EQ(Err("get_products"), "Invalid column type Text at index: 1, name: price");
}

}  // namespace
}  // namespace quotes::testing
