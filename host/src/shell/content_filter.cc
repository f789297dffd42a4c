#include "content_filter.h"

#include <cassert>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace quotes::shell {

const char kLocalOnlyRules[] = R"JSON([
  {"trigger": {"url-filter": ".*"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^quotes://app/"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^data:"}, "action": {"type": "ignore-previous-rules"}},
  {"trigger": {"url-filter": "^blob:quotes://app/"}, "action": {"type": "ignore-previous-rules"}}
])JSON";

LocalOnlyFilter::~LocalOnlyFilter() {
  if (filter_ != nullptr) webkit_user_content_filter_unref(filter_);
}

void LocalOnlyFilter::Start() {
  assert(scratch_.empty());
  GError* error = nullptr;
  char* scratch = g_dir_make_tmp("quotes-filter-XXXXXX", &error);
  if (scratch == nullptr) {
    std::string text = std::string("cannot make a folder for the content filter: ") + error->message;
    g_error_free(error);
    throw std::runtime_error(text);
  }
  scratch_ = scratch;
  g_free(scratch);
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(scratch_.c_str());
  GBytes* rules = g_bytes_new_static(kLocalOnlyRules, std::strlen(kLocalOnlyRules));
  webkit_user_content_filter_store_save(store, "local-only", rules, nullptr, OnSaved, this);
  g_bytes_unref(rules);
  g_object_unref(store);  // the pending save holds its own reference
}

void LocalOnlyFilter::OnSaved(GObject* store, GAsyncResult* result, gpointer self) {
  auto* filter = static_cast<LocalOnlyFilter*>(self);
  GError* error = nullptr;
  filter->filter_ = webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error);
  if (filter->filter_ == nullptr) {
    filter->error_ = error ? error->message : "unknown error";
    g_clear_error(&error);
  }
  // WebKit keeps the compiled filter mapped; the file itself is not needed.
  std::error_code ignored;
  std::filesystem::remove_all(filter->scratch_, ignored);
  filter->done_ = true;
}

void LocalOnlyFilter::Install(WebKitUserContentManager* manager) {
  assert(manager != nullptr && !scratch_.empty());
  while (!done_) g_main_context_iteration(nullptr, TRUE);
  if (filter_ == nullptr) {
    throw std::runtime_error("cannot compile the content filter in " + scratch_ + ": " + error_);
  }
  webkit_user_content_manager_add_filter(manager, filter_);
}

}  // namespace quotes::shell
