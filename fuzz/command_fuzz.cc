// Feeds arbitrary command names and argument texts to the command table on a
// temporary database. Input: a command name, a line feed, the argument text;
// or one control byte choosing one of the table's names, then the arguments.
//
// Every reply must be sane: a success carries valid JSON, a failure a
// non-empty, well-formed UTF-8 text; no command may poison the lock.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_table.h"
#include "core/db_state.h"
#include "core/desktop.h"
#include "core/open_database.h"
#include "core/text.h"

namespace {

// The names of the command table, taken from the table itself.
const std::vector<std::string_view>& Names() {
  static const std::vector<std::string_view> names = quotes::CommandTable::Names();
  return names;
}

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
  // A file that does not exist, a folder, or a cancel: opening must fail cleanly.
  std::optional<std::string> ChooseOpenPath(const std::string&,
                                            const quotes::FileFilter&) override {
    ++calls_;
    if (calls_ % 3 == 0) return std::nullopt;
    if (calls_ % 3 == 1) return (dir_ / "missing.db").string();
    return dir_.string();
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

// `command_fuzz --print-command-dict` prints the command names as libFuzzer
// dictionary entries and exits; run.sh adds them to fuzz/command.dict.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::string_view((*argv)[i]) != "--print-command-dict") continue;
    for (std::string_view name : Names()) {
      std::printf("\"%.*s\"\n", static_cast<int>(name.size()), name.data());
    }
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = GetWorld();
  // A fresh database now and then keeps the tables small and the runs fast.
  if (++w.runs % 2000 == 0) w.Reset();

  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view name, args;
  if (!in.empty() && static_cast<unsigned char>(in[0]) < 0x20 && in[0] != '\n') {
    name = Names()[static_cast<unsigned char>(in[0]) % Names().size()];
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
