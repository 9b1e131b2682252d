// A stand-in for the main window's side of the feed: mailboxes of its own and
// a record of the handlers queued, in order.
#pragma once

#include <QStringList>
#include <mutex>

#include "feed/wire/feed_protocol.h"

struct FeedBoxes : pelamir::FeedTarget {
    pelamir::Mailbox<pelamir::FeedStocksPtr> data;
    pelamir::Mailbox<pelamir::DsPending> ds;
    pelamir::Mailbox<pelamir::Json> zone, price, support_line, min_chart, today, all_close, index, theme, ds_saved;
    pelamir::Mailbox<pelamir::ThemeRatePending> theme_rate_pending;
    pelamir::FeedMailboxes boxes{&data,      &zone, &ds,    &price, &support_line,       &min_chart,
                                 &today,     &all_close, &index, &theme_rate_pending, &theme, &ds_saved};
    QStringList queued;
    QList<pelamir::Json> cache_writes;
    bool gone = false;

    bool hand_over(const std::function<void(const pelamir::FeedMailboxes&)>& write,
                   pelamir::FeedHandlers handlers) override {
        if (gone) return false;
        if (write) write(boxes);
        for (const char* h : {handlers.first, handlers.second})
            if (h) queued << h;
        return true;
    }
    void index_merged(const pelamir::Json& merged) override { cache_writes << merged; }
};
