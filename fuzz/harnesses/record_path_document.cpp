/*
 * Turns packed bytes into a document in three steps: parse the input, create a new document around
 * its classes, then let the builder decode the section into it.
 */
#include "record_path_document.hpp"

#include "document/default_content.hpp"
#include "io/dwg/dwg_document_builder/dwg_document_builder.hpp"
#include "record_path_input.hpp"

namespace tessark_fuzz {

std::optional<tessark::Document> build_record_path_document(std::span<const std::uint8_t> bytes) {
    auto input = parse_record_path_input(bytes);
    if (!input) return std::nullopt;
    tessark::ClassCollection classes;
    for (tessark::ClassRecord& c : input->classes) classes.insert(std::move(c));
    tessark::Document doc = tessark::new_document_with_classes(std::move(classes));
    doc.version = input->version;
    doc.source_version = static_cast<std::uint8_t>(input->version);
    const auto family = tessark::format_family_of(input->version);
    if (!family) return std::nullopt;
    tessark::ObjectSectionInput in;
    in.bytes = tessark::share_bytes(std::move(input->section));
    in.handle_map.reserve(input->entries.size());
    // When a handle occurs twice the last offset wins: entries (5, 0) and (5, 40) leave 5 at 40.
    for (const auto& [handle, offset] : input->entries) in.handle_map.insert_or_assign(handle, offset);
    in.family = *family;
    in.version = input->version;
    in.encoding = input->encoding;
    in.workers = 1;
    (void)tessark::build_dwg_document(std::move(in), doc);
    // The builder's result is ignored, so a document comes back even after a failed build.
    return doc;
}

}  // namespace tessark_fuzz
