#include "io/dwg/records/handle_walk.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "entities/entity.hpp"
#include "objects/assoc_object.hpp"

#include "io/dwg/records/codec/handle_codec.hpp"
#include "io/dwg/records/record_dispatch.hpp"
#include "platform/ordered_map.hpp"

namespace tessark {

namespace {

// A description takes branches by version: it is run for each version a
// record may be written for, and every reference met is visited once.
constexpr std::array kWalkedVersions = {DwgVersion::AC1014, DwgVersion::AC1015, DwgVersion::AC1018,
                                        DwgVersion::AC1021, DwgVersion::AC1024, DwgVersion::AC1027,
                                        DwgVersion::AC1032};

template <class Run>
void visit_once(HandleVisitor visit, Run&& run) {
    // A field is visited where it is met (a reference a description works
    // out into a local lives only as long as its step), once: the second
    // time a version's branch names it, it is passed over.
    platform::HashSet<std::uintptr_t> seen;  // only asked, never iterated
    auto once = [&](Handle& h, std::uint8_t code, ReferenceTarget target) {
        if (seen.insert(reinterpret_cast<std::uintptr_t>(&h)).second) visit(h, code, target);
    };
    for (const DwgVersion v : kWalkedVersions) {
        RecordContext ctx = make_record_context(v, Encoding::Windows1252);
        ctx.source_version = v;
        RecordHandleCodec c(ctx, HandleVisitor(once));
        run(c);
    }
}

// --- what only a DXF file gives ------------------------------------------------
// A DXF file gives some records references that no record of theirs stores:
// group pairs kept as read, a registered class's named values, handles a
// kind keeps beside its fields. Each is visited as a reference to an
// object, once.

constexpr std::uint8_t kKeptReferenceCode = 5;

void visit_kept(HandleVisitor visit, Handle& h) { visit(h, kKeptReferenceCode, ReferenceTarget::Object); }
void visit_kept(HandleVisitor visit, std::vector<Handle>& list) {
    for (Handle& h : list) visit_kept(visit, h);
}
void visit_kept(HandleVisitor visit, std::vector<GroupPair>& pairs) {
    for (GroupPair& p : pairs)
        if (auto* h = std::get_if<HandleValue>(&p.value)) visit_kept(visit, h->value);
}
void visit_kept(HandleVisitor visit, std::vector<RegisteredClassItem>& values) {
    for (RegisteredClassItem& v : values)
        if (auto* h = std::get_if<HandleValue>(&v.value)) visit_kept(visit, h->value);
}

// The text of a group-333 pair read as a hexadecimal handle: an optional
// "+" and one or more hexadecimal digits, at most 64 bits.
std::optional<Handle> parse_pair_handle(const std::string& text) {
    std::size_t i = (!text.empty() && text[0] == '+') ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    Handle value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (value >> 60) return std::nullopt;  // a digit beyond 64 bits
        value = (value << 4) | digit;
    }
    return value;
}

// The group-333 pairs a layout keeps unread hold handles as text: each is
// visited as a handle and written back, in upper-case hexadecimal, when the
// visitor changed it.
void visit_layout_pairs(HandleVisitor visit, Layout& l) {
    if (!l.dxf_pairs) return;
    for (auto& [code, text] : *l.dxf_pairs) {
        if (code != 333) continue;
        const auto read = parse_pair_handle(text);
        if (!read) continue;
        Handle h = *read;
        visit_kept(visit, h);
        if (h != *read) text = fmt::format("{:X}", h);
    }
}

void visit_dxf_only(HandleVisitor visit, NonGraphicalObject& object) {
    if (Layout* l = object.get_if<Layout>()) visit_layout_pairs(visit, *l);
    if (LineStyleObject* l = object.get_if<LineStyleObject>()) {
        visit_kept(visit, l->kept_pairs);
        visit_kept(visit, l->handles);
    }
    if (ImageDefinitionReactor* r = object.get_if<ImageDefinitionReactor>()) visit_kept(visit, r->image);
    if (UnderlayDefinition* u = object.get_if<UnderlayDefinition>()) visit_kept(visit, u->handles);
    if (WrappedObject* w = object.get_if<WrappedObject>()) {
        visit_kept(visit, w->kept_pairs);
        visit_kept(visit, w->handles);
        visit_kept(visit, w->values);
    }
    // An array parameter item's own handle, which only a DXF item gives.
    if (AssocObject* a = object.get_if<AssocObject>())
        if (auto* p = std::get_if<ArrayParameters>(&a->body))
            for (ArrayParameterItem& i : p->items) visit_kept(visit, i.own_handle);
}

void visit_dxf_only(HandleVisitor visit, EntityType& entity) {
    if (ExtendedEntity* x = entity.get_if<ExtendedEntity>())
        if (auto* w = std::get_if<WrappedRecord>(&x->data.value)) {
            visit_kept(visit, w->kept_pairs);
            visit_kept(visit, w->values);
        }
}

}  // namespace

void for_each_dxf_only_reference(EntityType& entity, HandleVisitor visit) { visit_dxf_only(visit, entity); }
void for_each_dxf_only_reference(NonGraphicalObject& object, HandleVisitor visit) { visit_dxf_only(visit, object); }

void for_each_entity_reference(EntityType& entity, HandleVisitor visit) {
    const EntityRow* row = entity_writer_row(entity.kind());
    if (row && row->visit) visit_once(visit, [&](RecordHandleCodec& c) { row->visit(c, entity); });
    visit_dxf_only(visit, entity);
}

void for_each_object_reference(NonGraphicalObject& object, HandleVisitor visit) {
    const ObjectRow* row = object_writer_row(object.kind());
    if (row && row->visit) visit_once(visit, [&](RecordHandleCodec& c) { row->visit(c, object); });
    visit_dxf_only(visit, object);
}

const RecordHandleWalk& record_handle_walk() {
    static constexpr RecordHandleWalk walk{&for_each_entity_reference, &for_each_object_reference};
    return walk;
}

}  // namespace tessark
