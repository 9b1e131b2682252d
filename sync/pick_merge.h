// Brings the local pick store in line with the data server's pick records:
// the server is the reference for save days, codes and day-1/day-2 results.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "app/json.h"
#include "store/pick_store.h"
#include "sync/data_server.h"

namespace pelamir {

struct MergeResult {
    int count = 0;        // rows added plus rows updated
    QString message;
    bool failed = false;  // the request, the store or a record failed; the store is untouched
};

struct MergeCounts {
    int added = 0, filled = 0, removed = 0;
};

// A record of an unexpected shape (not an object, a key member not a text).
class MergeShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string make_key(const PickRow& row);
std::string make_name_key(const PickRow& row);

// The merge of `records` into `local`, in memory. Printed lines go to
// `printed`. Throws MergeShapeError for a record of the wrong shape. Rows
// saved on `today` ("YYYY-MM-DD") survive the clean-up of days the server
// does not know: the server learns of today's picks only later.
MergeCounts merge_pick_records(const Json& records, std::vector<PickRow>& local, std::vector<std::string>& printed,
                               const std::string& today);

// The whole merge for an already fetched reply, against the store at `path`;
// today is the local date unless given. More than kMaxPickRows records fail
// the merge as a whole ("TooManyRecords"), the store untouched.
MergeResult merge_reply_into_store(const ApiReply& reply, const QString& path, const std::string& today = {});

// Fetches "/data" and merges it into the pick store. GUI thread; blocks.
MergeResult fetch_close_data_from_ubuntu(int timeout_s = 8);

}  // namespace pelamir
