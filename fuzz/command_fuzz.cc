// Feeds arbitrary command names and argument texts to the command table on a
// temporary database. Input: a command name, a line feed, the argument text;
// or one control byte choosing one of the known names, then the arguments.
//
// Every reply must be sane: a success carries valid JSON, a failure a
// non-empty, well-formed UTF-8 text; no command may poison the lock.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "command_table.h"
#include "database.h"
#include "db_state.h"
#include "desktop.h"
#include "text.h"

namespace {

constexpr std::array<const char*, 18> kNames = {
    "list_quotes",    "get_quote",     "save_quote",        "delete_quote",        "duplicate_quote",
    "get_business",   "save_business", "save_logo",         "remove_logo",         "list_customers",
    "save_customer",  "delete_customer", "list_catalog",    "save_catalog_item",   "delete_catalog_item",
    "get_products",   "export_csv",    "open_url"};

// Chooses a path in the temporary folder, or cancels; never shows anything.
class FakeDesktop : public quotes::Desktop {
 public:
  explicit FakeDesktop(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::optional<std::string> ChooseSavePath(const std::string& name,
                                            const quotes::FileFilter&) override {
    ++calls_;
    if (calls_ % 3 == 0) return std::nullopt;
    if (calls_ % 3 == 1) return (dir_ / name).string();
    return dir_.string();  // a folder: the write must fail cleanly
  }
  // Records the link and never launches anything.
  std::optional<std::string> OpenUrl(const std::string& url) override {
    last_url_ = url;
    if (url.size() % 2) return std::string("no handler for this link");
    return std::nullopt;
  }

 private:
  std::filesystem::path dir_;
  unsigned calls_ = 0;
  std::string last_url_;
};

struct World {
  std::filesystem::path dir;
  std::unique_ptr<quotes::DbState> state;
  std::unique_ptr<FakeDesktop> desktop;
  std::unique_ptr<quotes::CommandTable> table;
  unsigned runs = 0;

  void Reset() {
    table.reset();
    state.reset();
    std::filesystem::remove(dir / "fuzz.db");
    state = quotes::OpenDatabase(dir / "fuzz.db");
    table = std::make_unique<quotes::CommandTable>(state.get(), desktop.get());
  }
};

World* world = nullptr;

void Cleanup() {
  if (world == nullptr) return;
  world->table.reset();
  world->state.reset();
  std::error_code ec;
  std::filesystem::remove_all(world->dir, ec);
}

World& GetWorld() {
  if (world) return *world;
  std::string templ = (std::filesystem::temp_directory_path() / "quotes-fuzz-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) std::abort();
  world = new World;
  world->dir = templ;
  world->desktop = std::make_unique<FakeDesktop>(world->dir);
  world->Reset();
  std::atexit(Cleanup);
  return *world;
}

void Check(bool ok, const char* what, std::string_view name, const quotes::Reply& r) {
  if (ok) return;
  std::fprintf(stderr, "FUZZ CHECK FAILED: %s\ncommand: %.*s\nreply ok=%d text=%s\n", what,
               static_cast<int>(name.size()), name.data(), r.ok, r.text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = GetWorld();
  // A fresh database now and then keeps the tables small and the runs fast.
  if (++w.runs % 2000 == 0) w.Reset();

  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view name, args;
  if (!in.empty() && static_cast<unsigned char>(in[0]) < 0x20 && in[0] != '\n') {
    name = kNames[static_cast<unsigned char>(in[0]) % kNames.size()];
    args = in.substr(1);
  } else {
    const size_t nl = in.find('\n');
    name = in.substr(0, nl);
    args = nl == std::string_view::npos ? std::string_view("{}") : in.substr(nl + 1);
  }

  const quotes::Reply r = w.table->Invoke(name, args);
  if (r.ok) {
    Check(nlohmann::json::accept(r.text), "success text is not JSON", name, r);
  } else {
    Check(!r.text.empty(), "empty error text", name, r);
    Check(quotes::text::IsValidUtf8(r.text), "error text is not UTF-8", name, r);
  }
  Check(!w.state->poisoned(), "the lock was poisoned", name, r);
  return 0;
}
