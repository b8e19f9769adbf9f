// Extended records (XRECORD): their typed items in file order and the
// handles among them.
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_xrecord {
namespace {

using ObjectResult = Result<NonGraphicalObject>;

ObjectResult read_xrecord(DxfPairReader& reader, RecordState& state) {
    XRecord x;
    bool after_marker = false;
    auto st = read_object_record(reader, state, [&](const DxfPair& p) -> Result<bool> {
        const bool right_after_marker = after_marker;
        after_marker = false;
        // The handle, the owner and the extended data are the loop's.
        if (p.code == 5 || p.code == 1001) return false;
        if (p.code == 330 && !state.owner) return false;
        if (p.code == 100 && p.text == "AcDbXrecord") {
            after_marker = true;
            return true;
        }
        // The cloning flag is the 280 right after the marker; any later 280
        // is data.
        if (p.code == 280 && right_after_marker) {
            if (const auto v = p.value.as_i16()) x.cloning_flag = *v >= 0 && *v <= 5 ? static_cast<std::uint8_t>(*v) : 0;
            return true;
        }
        auto item = read_typed_item(reader, p);
        if (!item) return fail(item.error());
        if (const auto* h = std::get_if<HandleValue>(&item->value); h && p.code >= 330 && p.code <= 369) {
            x.trailing_handles.push_back(h->value);
            x.trailing_kinds.push_back(reference_kind_of_group_code(p.code));
        }
        x.items.push_back(std::move(*item));
        return true;
    });
    if (!st) return fail(st.error());
    x.changed = true;
    return NonGraphicalObject(std::move(x));
}

constexpr DxfKindReader kXRecordReaders[] = {
    {ObjectKind::XRecord, read_with_pairs<read_xrecord>},
};

}  // namespace
}  // namespace dxf_xrecord

std::span<const DxfKindReader> xrecord_readers() { return dxf_xrecord::kXRecordReaders; }

}  // namespace tessark
