// The OBJECTS section: each record is read by the reader its name selects
// and stored under its handle; records without a reader are kept with their
// pairs.
#include <optional>
#include <string>
#include <utility>

#include "document/root_dictionary.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace tessark {

Status read_objects_section(SectionReadContext& ctx, Document& doc) {
    DxfPairReader& reader = ctx.reader;
    ObjectSectionState section;
    // The file's objects take the place of the new document's; a section
    // without a record leaves those, so the document keeps its root
    // dictionary and layouts.
    bool cleared = false;
    const auto finish = [&]() -> Status {
        settle_object_handles(doc, ctx, section);
        if (cleared) {
            if (section.root_dictionary != 0) doc.header.named_objects_dictionary_handle = section.root_dictionary;
            std::optional<platform::HashSet<Handle>> used;
            repair_root_dictionary(doc, [&]() -> platform::HashSet<Handle>& {
                if (!used) used = document_handles_in_use(doc);
                return *used;
            });
            add_missing_layouts(doc);
        }
        attach_layout_viewports(doc);
        return {};
    };
    for (;;) {
        auto p = next_section_record(reader);
        if (!p) return fail(p.error());
        if (!*p) return finish();
        if ((*p)->text == "SECTION" || (*p)->text == "EOF") {
            // The section was not closed: what follows belongs to the
            // section loop.
            const bool next_section = (*p)->text == "SECTION";
            reader.push_back(std::move(**p));
            if (next_section) ctx.ended_by_next_section = true;
            return finish();
        }
        if (!cleared) {
            // The links of the objects dropped go with them; those of the
            // table records stay.
            for (const auto& [h, o] : doc.objects) {
                doc.object_reactors.erase(h);
                doc.object_xdictionaries.erase(h);
                doc.object_xdata.erase(h);
            }
            doc.objects.clear();
            cleared = true;
        }
        std::string name = std::move((*p)->text);
        RecordState state;
        Result<NonGraphicalObject> object = [&]() -> Result<NonGraphicalObject> {
            if (const DxfObjectReading found = dxf_object_reader(name); found.read) {
                DxfObjectCall call{reader, state, ctx, doc, name, found.row, found.member};
                return found.read(call);
            }
            push_notification(doc.notifications, NotificationKind::NotSupported,
                              "Object not supported, read as Unknown: " + name);
            return read_unknown_object(reader, state, name, ctx);
        }();
        if (!object) return fail(object.error());
        store_object(doc, ctx, section, std::move(*object), state);
    }
}

}  // namespace tessark
