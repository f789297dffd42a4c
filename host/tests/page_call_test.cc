// Reading the page's calls as the shell's channels see them, in a real
// JavaScriptCore context (no window needed).
#include "page_call.h"

#include "handler_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quotes::shell {
namespace {

class PageCallTest : public ::testing::Test {
 protected:
  void TearDown() override { g_object_unref(context_); }

  std::optional<PageCall> Read(const char* script) {
    g_autoptr(JSCValue) message = jsc_context_evaluate(context_, script, -1);
    return ReadPageCall(message);
  }

  JSCContext* context_ = jsc_context_new();
};

TEST_F(PageCallTest, ReadsNameAndArgumentWhole) {
  struct Case {
    const char* script;
    std::string name, argument;
  };
  const Case cases[] = {
      {"['pageSize', '']", "pageSize", ""},
      // A NUL must not end the name early: "pageSize\0x" is no known call.
      {"['pageSize\\0x', 'a\\0b']", std::string("pageSize\0x", 10), std::string("a\0b", 3)},
      {"['\\0', '\\0\\0']", std::string("\0", 1), std::string("\0\0", 2)},
      {"['savePdf', 'Caf\\u00e9 \\u20ac \\ud83d\\ude00.pdf']", "savePdf",
       "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.pdf"},
      {"['list_quotes', '{}', 'ignored']", "list_quotes", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::optional<PageCall> call = Read(c.script);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->name, c.name);
    EXPECT_EQ(call->argument, c.argument);
  }
}

TEST_F(PageCallTest, RefusesWhatIsNotAPairOfStrings) {
  for (const char* script :
       {"'pageSize'", "''", "({0: 'a', 1: 'b', length: 2})", "[]", "['pageSize']", "[1, '']",
        "['a', null]", "['a', {}]", "[new String('a'), 'b']", "null", "undefined"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(Read(script).has_value());
  }
}

// The channel's check of its script: the handler's own name, whatever
// follows it in the script, and never a longer name that begins with it.
TEST(ScriptNamesHandlerTest, FindsTheWholeName) {
  struct Case {
    const char* script;
    bool names;
  };
  const Case cases[] = {
      {"const h = window.webkit.messageHandlers.marrowfieldPrint;", true},
      {"window.webkit.messageHandlers.marrowfieldPrint.postMessage(x)", true},
      {"f(window.webkit.messageHandlers.marrowfieldPrint)", true},
      {"window.webkit.messageHandlers.marrowfieldPrint", true},
      {"window.webkit.messageHandlers.marrowfieldPrint\n", true},
      {"window.webkit.messageHandlers.marrowfieldPrintX;", false},
      {"window.webkit.messageHandlers.marrowfieldPrint_2;", false},
      {"window.webkit.messageHandlers.marrowfieldPrint$;", false},
      {"window.webkit.messageHandlers.marrowfieldPrintX; messageHandlers.marrowfieldPrint;", true},
      {"window.webkit.messageHandlers.marrowfieldInvoke;", false},
      {"marrowfieldPrint;", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(ScriptNamesHandler(c.script, "marrowfieldPrint"), c.names);
  }
}

}  // namespace
}  // namespace quotes::shell
