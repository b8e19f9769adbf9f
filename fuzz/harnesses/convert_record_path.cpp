// The conversion from the record path: the document that an objects section
// builds is written as every target and each output is checked read back.
#include "conversion_check.hpp"
#include "harness.hpp"
#include "platform/thread_pool.hpp"
#include "record_path_document.hpp"

TESSARK_FUZZ_ENTRY(convert_record_path) {
    static const bool serial = platform::set_worker_count(1);
    (void)serial;
    if (auto doc = tessark_fuzz::build_record_path_document({data, size}))
        tessark_fuzz::check_conversion("convert_record_path", *doc);
    return 0;
}
