#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "document/document.hpp"
#include "document/handle.hpp"
#include "document/version.hpp"
#include "io/dwg/sections/data_store.hpp"

namespace tessark {

// The search segment over the records' handles (low 32 bits, in record order).
std::vector<std::uint8_t> build_search_segment(std::span<const Handle> handles);

// "AcDb:AcDsPrototype_1b": the source file's section unchanged when the
// document is written in its source version with the modeler data as read;
// otherwise a new store whose main data segment holds an entry table (one
// 20-byte entry per record plus a closing entry) followed by the data, the
// form that the reader's entry-table lookup takes apart by handle.
std::vector<std::uint8_t> build_acds_section(const Document& document, DwgVersion version,
                                             std::span<const DataStoreRecord> records);

}  // namespace tessark
