/*
 * Compiles the local-only content-blocker rules asynchronously in a scratch folder and installs
 * the result. Start begins the save; OnSaved records the filter or the error, removes the folder
 * and sets done_; Install runs the main loop until done_ is set. Start must come before Install.
 */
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

void LocalOnlyFilter::Start() {
  assert(scratch_.empty());
  g_autoptr(GError) error = nullptr;
  g_autofree char* scratch = g_dir_make_tmp("quotes-filter-XXXXXX", &error);
  if (scratch == nullptr) {
    throw std::runtime_error(std::string("cannot make a folder for the content filter: ") +
                             error->message);
  }
  scratch_ = scratch;
  // The pending save holds its own reference to the store.
  g_autoptr(WebKitUserContentFilterStore) store =
      webkit_user_content_filter_store_new(scratch_.c_str());
  g_autoptr(GBytes) rules = g_bytes_new_static(kLocalOnlyRules, std::strlen(kLocalOnlyRules));
  webkit_user_content_filter_store_save(store, "local-only", rules, nullptr, OnSaved, this);
}

void LocalOnlyFilter::OnSaved(GObject* store, GAsyncResult* result, gpointer self) {
  auto* filter = static_cast<LocalOnlyFilter*>(self);
  g_autoptr(GError) error = nullptr;
  filter->filter_.reset(webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error));
  if (filter->filter_ == nullptr) filter->error_ = error ? error->message : "unknown error";
  // WebKit keeps the compiled filter mapped; the file itself is not needed.
  std::error_code ignored;
  // The folder is removed whether or not compiling succeeded, and errors from the removal are
  // dropped.
  std::filesystem::remove_all(filter->scratch_, ignored);
  filter->done_ = true;
}

void LocalOnlyFilter::Install(WebKitUserContentManager* manager) {
  assert(manager != nullptr && !scratch_.empty());
  while (!done_) g_main_context_iteration(nullptr, TRUE);
  if (filter_ == nullptr) {
    throw std::runtime_error("cannot compile the content filter in " + scratch_ + ": " + error_);
  }
  webkit_user_content_manager_add_filter(manager, filter_.get());
}

}  // namespace quotes::shell
