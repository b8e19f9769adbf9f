#pragma once
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <vector>

#include "document/cad_error.hpp"
#include "document/notifications.hpp"

namespace tessark {

// A progress sink taking thousandths (0 to 1000); shared, so that the reader
// top can hand a second reference to the document builder.
using ProgressCallback = std::shared_ptr<std::function<void(std::uint16_t)>>;

// The input of a DWG read. The caller builds it and owns the open file before
// and after the read; the readers position the file themselves and never
// close it.
struct DwgReader {
    NotificationList notifications;
    std::istream* file = nullptr;
    std::optional<ProgressCallback> progress;
    bool failsafe = false;
    // The workers the document builder plans its record batches for; 0 takes
    // the pool's (a small drawing then decodes serially), 1 decodes serially.
    std::size_t workers = 0;
};

// Calls the progress sink when there is one.
void report_progress(const DwgReader& reader, std::uint16_t thousandths);

// Seeks to `offset` and reads exactly `count` bytes. A missing file, a failed
// seek or a short read is an Io error; the stream's error state is cleared so
// that later reads of the same file can go on.
Result<std::vector<std::uint8_t>> read_exact_at(std::istream& file, std::uint64_t offset, std::size_t count);
Result<std::vector<std::uint8_t>> read_exact_at(DwgReader& reader, std::uint64_t offset, std::size_t count);

// The length of the file in bytes.
Result<std::uint64_t> file_length(std::istream& file);

}  // namespace tessark
