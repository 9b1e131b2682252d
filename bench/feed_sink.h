// The main window's side of the feed, as the live-path benchmarks stand it
// in: every mailbox (a file of recorded frames may hold any message), and a
// count of the handlers queued that allocates nothing.
#pragma once

#include <cstring>
#include <functional>

#include "feed/wire/feed_protocol.h"

namespace benchlive {

struct FeedSink : pelamir::FeedTarget {
    pelamir::Mailbox<pelamir::FeedStocksPtr> data;
    pelamir::Mailbox<pelamir::Json> zone, price, support_line, min_chart, today, all_close, index, theme, ds_saved;
    pelamir::Mailbox<pelamir::DsPending> ds;
    pelamir::Mailbox<pelamir::ThemeRatePending> theme_rate_pending;
    pelamir::FeedMailboxes boxes{&data,  &zone,      &ds,    &price,  &support_line, &min_chart,
                                 &today, &all_close, &index, &theme_rate_pending, &theme, &ds_saved};
    int queued = 0;
    int data_lists = 0;  // live lists handed over ("_ws_data_cb" queued)

    bool hand_over(const std::function<void(const pelamir::FeedMailboxes&)>& write, pelamir::FeedHandlers h) override {
        if (write) write(boxes);
        for (const char* name : {h.first, h.second}) {
            if (!name) continue;
            ++queued;
            data_lists += std::strcmp(name, "_ws_data_cb") == 0;
        }
        return true;
    }
    void index_merged(const pelamir::Json&) override {}
};

}  // namespace benchlive
