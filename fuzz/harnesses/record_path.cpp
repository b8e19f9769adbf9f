// The record path alone: an objects section with its object map and class
// table (see record_path_input.hpp) fed to the document builder.
#include "harness.hpp"
#include "platform/thread_pool.hpp"
#include "record_path_document.hpp"

TESSARK_FUZZ_ENTRY(record_path) {
    static const bool serial = platform::set_worker_count(1);
    (void)serial;
    (void)tessark_fuzz::build_record_path_document({data, size});
    return 0;
}
