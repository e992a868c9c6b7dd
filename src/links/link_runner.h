#pragma once

#include <glib.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "links/printer_link.h"

namespace trolvin::links {

// The links of every stored printer on the thread's GLib loop. The printer
// list is read again every few seconds: a printer added, changed or deleted
// (in the window, by `trolvin call`) gets its link started, restarted or ended.
class LinkRunner {
public:
    LinkRunner(AppContext& app, EventLine say);
    ~LinkRunner();
    LinkRunner(const LinkRunner&) = delete;
    LinkRunner& operator=(const LinkRunner&) = delete;

    std::size_t running() const { return links_.size(); }

private:
    void refresh();
    static gboolean on_refresh(gpointer data);

    AppContext& app_;
    EventLine say_;
    std::map<std::uint64_t, std::pair<StoredPrinter, std::unique_ptr<PrinterLink>>> links_;
    guint timer_ = 0;
};

}  // namespace trolvin::links
