#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "document/cad_error.hpp"
#include "document/document.hpp"
#include "document/geometry.hpp"
#include "io/dwg/sections/data_store.hpp"
#include "io/dwg/sections/handle_writer.hpp"

namespace tessark {

// What writing the object records yields: the objects section, where each
// record starts, the drawing extents and the modeler data for the data store.
struct WrittenObjects {
    std::optional<BoundingBox> extents;
    std::vector<std::uint8_t> objects;
    std::vector<ObjectMapEntry> object_offsets;  // writing order
    std::vector<DataStoreRecord> data_store_records;
    // Records that the target could not take, counted by kind.
    std::map<std::string, std::size_t> not_written;
    // References to records not in the output, written null or left out of
    // their lists.
    std::uint64_t references_dropped = 0;
    // Entities other than block-begin and block-end records written.
    std::uint64_t entities_written = 0;
    // Conditions of the document met while writing.
    std::vector<std::string> notes;
};

// What a write works out from the document alone, whatever the target:
// worked out once (`shared_write_work`) and handed to the writes of several
// targets of one document that does not change meanwhile, it spares each
// of them the work. The bytes written are the same either way.
struct ObjectWriterBase;
struct SharedWriteWork {
    std::optional<BoundingBox> extents;  // `drawing_extents` of the document
    // The first free handle and the writer's indexes (`object_writer_base`).
    std::shared_ptr<const ObjectWriterBase> writer_base;
};
SharedWriteWork shared_write_work(const Document& document);

// The objects section of the document's version: every record the target
// can take, in the object writer's fixed order.
WrittenObjects write_objects_section(const Document& document);
// The same for the given target version (the document's version field is
// not read), with the document's shared work done already (none: done here).
WrittenObjects write_objects_section(const Document& document, DwgVersion target,
                                     const SharedWriteWork* shared = nullptr);

// Writes the document as a DWG file of its `version` into `out`, which must
// be empty, seekable and positioned at 0: the flat layout for AC1012 to
// AC1015, the AC21 layout for AC1021, the paged layout otherwise. The
// document is only read. Flushes the stream at the end; a failed write,
// flush or seek is an Io error.
Status write_dwg(std::ostream& out, const Document& document);
// The same as a file of the given target version: the document is only read
// (its version field too is left alone), so one document can be written as
// several targets at the same time.
Status write_dwg(std::ostream& out, const Document& document, DwgVersion target);
Status write_dwg(std::ostream& out, const Document& document, DwgVersion target, const SharedWriteWork* shared);

// What a written file holds, told by the write that made it.
struct WriteReport {
    std::uint64_t entities = 0;  // entities other than block-begin and block-end records
    std::uint64_t records = 0;   // records of the object map
};
// The same, filling `report` (when not null) once the records are written.
Status write_dwg(std::ostream& out, const Document& document, DwgVersion target, const SharedWriteWork* shared,
                 WriteReport* report);

// Writes the DWG file at `path` through an 8,192-byte buffer. The file is
// written under a temporary name beside the target and renamed when it is
// complete, so that a failed write never leaves a partial file under the
// target's name (an earlier file of that name stays as it was).
Status write_dwg_file(const std::string& path, const Document& document);
Status write_dwg_file(const std::string& path, const Document& document, DwgVersion target);
Status write_dwg_file(const std::string& path, const Document& document, DwgVersion target,
                      const SharedWriteWork* shared);
Status write_dwg_file(const std::string& path, const Document& document, DwgVersion target,
                      const SharedWriteWork* shared, WriteReport* report);

}  // namespace tessark
