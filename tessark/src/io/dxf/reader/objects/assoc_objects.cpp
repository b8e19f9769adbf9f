// The associative objects of the OBJECTS section: networks, actions,
// variables, action bodies, dependencies, action parameters, array
// parameters, dimension associations, the persistent subentity managers
// and the 2D constraint group, read from the object's pairs kept by subclass marker into the
// bodies that the DWG reader fills.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "classes/class_collection.hpp"
#include "document/unicode_upper.hpp"
#include "io/dwg/records/objects/assoc_object_fields.hpp"
#include "io/dwg/records/objects/object_families.hpp"
#include "entities/acis/queries.hpp"
#include "io/dxf/reader/objects/object_readers.hpp"

namespace tessark {

namespace dxf_assoc {

// What a body reader sees: the kept pairs and the drawing's version.
struct AssocSource {
    // A reference, not a copy: the collected object must outlive the source. read_dxf_assoc_object
    // builds the source inside the reader call itself, so it lasts as long as the body is being
    // read.
    const CollectedObject& o;
    DwgVersion version;
    // Tells the two layouts of the parameter-based action bodies apart. The nodes of the
    // constraint group also change at AC1027, but they compare the version themselves.
    bool r2013() const { return version >= DwgVersion::AC1027; }
};

// Besides the action data, the pairs under this marker may hold the fields of a constraint group,
// so read_constraint_group also falls back to it.
constexpr std::string_view kActionMarker = "AcDbAssocAction";

// Matches the handles of lists that mix pointers (330) and owned objects (360). The callers store
// which code matched beside the handle, because the handle alone no longer tells the two apart.
bool is_30_or_360(std::int32_t c) { return c == 330 || c == 360; }

// --- shared parts -----------------------------------------------------------------

AssocValueParam read_value_param(PairCursor& c) {
    // The fields are read in file order from the caller's cursor, so one parameter ends where the
    // next begins and a list of them is read by calling this repeatedly. The text stands between
    // two 90 values, and the third 90 is the entry count.
    AssocValueParam p;
    p.first_number = c.next_int_with_code(90);
    p.text = c.next_text_with_code(1);
    p.second_number = c.next_int_with_code(90);
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    // The count comes from the file, so the loop also ends with the pairs: a count of 3 with pairs
    // for two entries gives two real ones. fill_to_count is then handed the declared 3, not the
    // number read.
    for (std::size_t i = 0; i < n && !c.at_end(); ++i) {
        AssocValueParamEntry e;
        e.value = c.next_typed_value();
        e.handle = c.next_handle_with_code(330);
        p.values.push_back(std::move(e));
    }
    fill_to_count(p.values, n);
    p.handle = c.next_handle_with_code(330);
    return p;
}

// The action data, one walk over the action's pairs; a caller that does not
// keep it reads it all the same and drops it.
AssocActionPart read_action_part(PairCursor& c) {
    AssocActionPart a;
    // Narrowed to 16 bits before the comparison further down, so the stored version and the one
    // that decides on the extra lists are the same value.
    a.class_version = static_cast<std::int16_t>(c.next_int_with_code(90));
    a.status = c.next_int_with_code(90);
    a.soft_pointer = c.next_handle_with_code(330);
    a.owned_object = c.next_handle_with_code(360);
    a.first_number = c.next_int_with_code(90);
    a.second_number = c.next_int_with_code(90);
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < n; ++i) {
        // Both codes are taken in one pass to keep the order of the list. The second member is
        // true for an owned handle (360) and false for a pointer (330).
        const CachedPair* p = c.next_where(is_30_or_360);
        if (!p) break;
        a.handle_entries.push_back({parse_hex_handle(p->text), p->code == 360});
    }
    fill_to_count(a.handle_entries, n);
    // Version 0 or 1 ends here and leaves the later lists empty. The test also matters to
    // read_constraint_group, which goes on with the same cursor: reading these lists when they are
    // absent would use up pairs that belong to the group.
    if (a.class_version > 1) {
        a.owned_handles_short = static_cast<std::int16_t>(c.next_int_with_code(90));
        const std::size_t m = counted_entries(c.next_int_with_code(90));
        for (std::size_t i = 0; i < m; ++i) {
            const CachedPair* p = c.next_with_code(360);
            if (!p) break;
            a.owned_handles.push_back(parse_hex_handle(p->text));
        }
        fill_to_count(a.owned_handles, m);
        // Each of the two later lists has a 16-bit number of its own in front of its count, and
        // both are code 90. Swapping the two reads would take the number as the length of the
        // list.
        a.value_params_short = static_cast<std::int16_t>(c.next_int_with_code(90));
        const std::size_t k = counted_entries(c.next_int_with_code(90));
        for (std::size_t i = 0; i < k && !c.at_end(); ++i) a.value_params.push_back(read_value_param(c));
        fill_to_count(a.value_params, k);
    }
    return a;
}

// Starts a new cursor at the first pair of the action. Callers with a cursor under another marker
// can therefore call it before or after their own reads without losing their place.
AssocActionPart read_action(const AssocSource& s) {
    PairCursor c = pairs_of(s.o, kActionMarker);
    return read_action_part(c);
}

// The common part of the plain, value and geometry dependencies. Several fields share the codes
// 90, 290 and 330, so what tells them apart is their order and not their code.
AssocDependencyPart read_dependency_part(const AssocSource& s) {
    PairCursor c = pairs_of(s.o, "AcDbAssocDependency");
    AssocDependencyPart d;
    d.class_version = static_cast<std::int16_t>(c.next_int_with_code(90));
    d.status = c.next_int_with_code(90);
    // Takes as many 290 values as the array holds. The 290 that announces the text comes later
    // under the same code, so the size of the array decides which flag is which.
    for (bool& f : d.flags) f = c.next_int_with_code(290) != 0;
    d.dependency_number = c.next_int_with_code(90);
    d.soft_pointer = c.next_handle_with_code(330);
    // The text pair belongs to the record when this flag is set. Without it the text stays empty
    // and the reading goes on with the two pointers.
    d.has_text = c.next_int_with_code(290) != 0;
    if (d.has_text) d.dependency_text = c.next_text_with_code(1);
    d.second_pointer = c.next_handle_with_code(330);
    d.third_pointer = c.next_handle_with_code(330);
    d.owned_object = c.next_handle_with_code(360);
    d.last_number = c.next_int_with_code(90);
    return d;
}

AssocParamPart read_param_part(const AssocSource& s) {
    PairCursor c = pairs_of(s.o, "AcDbAssocActionParam");
    AssocParamPart p;
    p.param_version = static_cast<std::int16_t>(c.next_int_with_code(90));
    // The second 90 is optional, so the next pair is looked at before it is taken. Pairs 90=1,
    // 90=7, 1=name give version 1 and number 7; with 90=1, 1=name the number keeps its default.
    if (const CachedPair* next = c.peek(); next && next->code == 90) p.param_number = c.next_int_with_code(90);
    p.param_text = c.next_text_with_code(1);
    return p;
}

// A parameter that depends on one object: the parameter part, the
// dependency's number and handle, and the parameter's own number.
AssocParamLinkPart read_link_part(const AssocSource& s, std::string_view own_marker) {
    // The values come from three markers: the parameter part, the single dependency and the
    // caller's own marker. The first 90 under the own marker goes to link_last, so callers that
    // read more 90 values there start at index 1.
    constexpr std::string_view single = "AcDbAssocSingleDependencyActionParam";
    AssocParamLinkPart l;
    l.param = read_param_part(s);
    l.link_number = int_at(s.o, single, 90, 0);
    l.link_handle = handle_at(s.o, single, 330, 0);
    l.link_last = int_at(s.o, own_marker, 90, 0);
    return l;
}

// The point-reference argument does not change what is read, just whether has_ref_part is set.
// Kinds that always hold the part leave the flag false, and the others set it when pairs remain
// after the handle list.
AssocCompoundParamPart read_compound_part(const AssocSource& s, bool with_point_ref) {
    PairCursor c = pairs_of(s.o, "AcDbAssocCompoundActionParam");
    AssocCompoundParamPart p;
    // Read through a cursor of its own, so the compound cursor opened above still stands at its
    // first 90.
    p.param = read_param_part(s);
    p.compound_short_a = static_cast<std::int16_t>(c.next_int_with_code(90));
    p.compound_short_b = static_cast<std::int16_t>(c.next_int_with_code(90));
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < n; ++i) {
        const CachedPair* h = c.next_with_code(360);
        if (!h) break;
        p.compound_handles.push_back(parse_hex_handle(h->text));
    }
    fill_to_count(p.compound_handles, n);
    // The point-reference part follows in every kind whose pairs go on; the
    // point-reference kinds always hold it, unmarked.
    p.has_ref_part = !with_point_ref && !c.at_end();
    // Nothing follows the handle list, so the reference fields keep their defaults. This applies
    // to the point-reference kinds as well when their pairs end early.
    if (c.at_end()) return p;
    p.ref_short = static_cast<std::int16_t>(c.next_int_with_code(90));
    p.ref_number = c.next_int_with_code(90);
    p.ref_handle = c.next_handle_with_code(330);
    // A zero number means that the reference ends with its first handle. A nonzero one is followed
    // by a handle, a number and another handle, in that order.
    if (p.ref_number != 0) {
        p.ref_second_handle = c.next_handle_with_code(330);
        p.ref_second_number = c.next_int_with_code(90);
        p.ref_third_handle = c.next_handle_with_code(330);
    }
    return p;
}

// Also serves as a presence test: read_param_based_action_body chooses the older layout when the
// record has pairs under this marker, whatever the drawing's version.
constexpr std::string_view kParamBasedMarker = "AcDbAssocParamBasedActionBody";

// The parameter-based part of the action bodies, read wherever the record
// holds it: the DWG records hold it before AC1027 only, but the DXF form
// is the same in every version, and an AC1027 or later file may carry it.
AssocParamBasedPart read_param_based_part(const AssocSource& s) {
    PairCursor c = pairs_of(s.o, kParamBasedMarker);
    AssocParamBasedPart p;
    p.first_number = c.next_int_with_code(90);
    p.second_number = c.next_int_with_code(90);
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < n; ++i) {
        const CachedPair* h = c.next_with_code(360);
        if (!h) break;
        p.handles.push_back(parse_hex_handle(h->text));
    }
    fill_to_count(p.handles, n);
    p.third_number = c.next_int_with_code(90);
    // Kept as the signed number from the file, because zero and negative values choose the other
    // form. With 0 a number and a handle follow and value_params stays empty; with 2 two value
    // parameters follow.
    const std::int32_t m = c.next_int_with_code(90);
    if (m < 1) {
        p.fallback_number = c.next_int_with_code(90);
        p.fallback_handle = c.next_handle_with_code(330);
        return p;
    }
    const std::size_t k = counted_entries(m);
    for (std::size_t i = 0; i < k && !c.at_end(); ++i) p.value_params.push_back(read_value_param(c));
    fill_to_count(p.value_params, k);
    return p;
}

// The pairs that the action bodies have in common. Their first 90 is the body's version, and one
// form of the parameter-based bodies stores a handle and a second 90 here too.
constexpr std::string_view kActionBodyMarker = "AcDbAssocActionBody";

// --- actions, networks, variables ---------------------------------------------------

AssocBody read_action_body(const AssocSource& s, std::uint8_t) { return AssocActionBody{read_action(s)}; }

// The unnamed argument is the row's place, which every reader receives because they share one
// function type. It has no use here, since the network does not choose a layout by it.
AssocBody read_network(const AssocSource& s, std::uint8_t) {
    AssocNetworkBody n;
    PairCursor c = pairs_of(s.o, "AcDbAssocNetwork");
    n.network_version = static_cast<std::int16_t>(c.next_int_with_code(90));
    // The count of the entries is also a 90 and comes straight after this number, so the two reads
    // cannot change places.
    n.network_number = c.next_int_with_code(90);
    const std::size_t entries = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < entries; ++i) {
        const CachedPair* p = c.next_where(is_30_or_360);
        if (!p) break;
        // Keeps the kind of link with the handle: true when the entry stood under 360, false under
        // 330.
        n.network_entries.push_back({parse_hex_handle(p->text), p->code == 360});
    }
    fill_to_count(n.network_entries, entries);
    const std::size_t handles = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < handles; ++i) {
        // The second list holds 330 handles alone, so unlike the entries above it needs no flag
        // for the code.
        const CachedPair* p = c.next_with_code(330);
        if (!p) break;
        n.network_handles.push_back(parse_hex_handle(p->text));
    }
    fill_to_count(n.network_handles, handles);
    n.action = read_action(s);
    return n;
}

AssocBody read_variable(const AssocSource& s, std::uint8_t) {
    AssocVariableBody v;
    v.action = read_action(s);
    PairCursor c = pairs_of(s.o, "AcDbAssocVariable");
    v.variable_number = c.next_int_with_code(90);
    // Reads one text for each element of the array. The typed value follows directly, so the
    // number of texts must agree with the record for the value to be found in its place.
    for (std::string& t : v.texts) t = c.next_text_with_code(1);
    v.value = c.next_typed_value();
    v.has_extra_text = c.next_int_with_code(290) != 0;
    if (v.has_extra_text) v.extra_text = c.next_text_with_code(1);
    v.flag = c.next_int_with_code(290) != 0;
    // Taken as a pair and not as a number, so that an absent value differs from a stored zero:
    // 90=0 gives has_trailing_number true with the number 0, no pair gives false.
    const CachedPair* last = c.next_with_code(90);
    v.has_trailing_number = last != nullptr;
    if (last) v.trailing_number = i32_of_text(last->text);
    return v;
}

// --- the 2D constraint group -----------------------------------------------------------------

Vector3 next_point(PairCursor& c, std::int32_t code) {
    // Follows the DXF rule that Y and Z stand 10 and 20 above the code of X: code 10 reads 10, 20
    // and 30, code 11 reads 11, 21 and 31.
    Vector3 p;
    p.x = c.next_double_with_code(code);
    p.y = c.next_double_with_code(code + 10);
    p.z = c.next_double_with_code(code + 20);
    return p;
}

// A point becomes three plain numbers in the flat list, with no separator. Whoever reads the list
// back must know the layout of the node's kind.
void append_point(std::vector<double>& values, const Vector3& p) { values.insert(values.end(), {p.x, p.y, p.z}); }

// A counted list of 90 values from the pairs present.
std::vector<std::int32_t> counted_ints(PairCursor& c) {
    // The count, the values and whatever number follows are usually all code 90, so the count
    // alone marks the end of the list. After the call the cursor stands behind the last value
    // taken.
    std::vector<std::int32_t> out;
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < n; ++i) {
        const CachedPair* p = c.next_with_code(90);
        if (!p) break;
        out.push_back(i32_of_text(p->text));
    }
    fill_to_count(out, n);
    return out;
}

// The root node: its id, its links and a 290 flag.
ConstraintNode read_root_constraint_node(PairCursor& c) {
    // Unlike the further nodes, the root has its flag under 290 and after the links in every
    // version, which is why it has a reader of its own.
    ConstraintNode n;
    n.node_id = c.next_int_with_code(90);
    n.connections = counted_ints(c);
    n.node_byte = static_cast<std::uint8_t>(c.next_int_with_code(290));
    return n;
}

// A further node: its id, its links and a 70 flag, which drawings before
// AC1027 write before the links and later ones after them.
ConstraintNode read_constraint_node(PairCursor& c, DwgVersion version) {
    ConstraintNode n;
    n.node_id = c.next_int_with_code(90);
    // The flag moves from one side of the link list to the other, so exactly one of the two reads
    // below takes place. Both store into the same field, and callers need not know the order.
    const bool flag_after = version >= DwgVersion::AC1027;
    if (!flag_after) n.node_byte = static_cast<std::uint8_t>(c.next_int_with_code(70));
    n.connections = counted_ints(c);
    if (flag_after) n.node_byte = static_cast<std::uint8_t>(c.next_int_with_code(70));
    return n;
}

// The constraint's own number and two flags; with `refs` the two geometry
// references after them.
void read_constraint_base(PairCursor& c, ConstraintNodeData& d, bool refs) {
    // The two handles are read on request, as some kinds do not have them. Without the request
    // both keep their defaults and no 340 pair is taken.
    d.constraint_number = c.next_int_with_code(90);
    d.first_flag = c.next_int_with_code(290) != 0;
    d.second_flag = c.next_int_with_code(290) != 0;
    if (!refs) return;
    d.first_handle = c.next_handle_with_code(340);
    d.second_handle = c.next_handle_with_code(340);
}

// The data of a node of the named layout, by its class name (compared
// upper-cased); a class without data of its own, or one not known, reads
// nothing.
ConstraintNodeData read_constrained_geometry(PairCursor& c, std::string_view class_name) {
    // Points and reals all go into one flat list in the order read, so its length depends on the
    // kind. Kind 8 gives two points, 6 values; kind 10 gives three points and four reals, 13
    // values; kind 11 adds two more points for 19.
    ConstraintNodeData d;
    d.kind = constraint_node_kind(class_name);
    const auto geometry = [&] {
        d.geometry_handle = c.next_handle_with_code(330);
        d.geometry_number = c.next_int_with_code(90);
    };
    // Codes may repeat, as each read moves the cursor on: the list 10, 10 takes two successive
    // points with the same codes and does not read one point twice.
    const auto points = [&](std::initializer_list<std::int32_t> codes) {
        for (std::int32_t code : codes) append_point(d.values, next_point(c, code));
    };
    const auto reals = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) d.values.push_back(c.next_double_with_code(40));
    };
    switch (d.kind) {
        case 1: case 14: read_constraint_base(c, d, false); break;
        case 2: case 5:
            read_constraint_base(c, d, true);
            d.kind_byte = static_cast<std::uint8_t>(c.next_int_with_code(280));
            break;
        case 3:
            read_constraint_base(c, d, false);
            // The result is dropped, but the read is needed: the next node starts with an id that
            // is also a 90, and without this step that id would be taken from here.
            c.next_int_with_code(90);  // a further number that the DWG record does not hold
            break;
        case 4:
            read_constraint_base(c, d, true);
            d.kind_byte = static_cast<std::uint8_t>(c.next_int_with_code(280));
            // The byte says whether a point follows. With zero the list of values stays empty and
            // the next pair belongs to the next node.
            if (d.kind_byte != 0) points({10});
            break;
        case 6: case 7: {
            geometry();
            const CachedPair* next = c.peek();
            // The point is optional and has no flag of its own. It is read when the node names a
            // geometry and a code 10 really comes next; otherwise kind 6 goes on with its byte and
            // two numbers, and kind 7 ends.
            if (d.geometry_handle != 0 && next && next->code == 10) points({10});
            if (d.kind == 6) {
                d.kind_byte = static_cast<std::uint8_t>(c.next_int_with_code(280));
                d.point_number_a = c.next_int_with_code(90);
                d.point_number_b = c.next_int_with_code(90);
            }
            break;
        }
        case 8: geometry(); points({10, 10}); break;
        case 9:
            geometry();
            points({10, 10});
            d.bounded_flag = c.next_int_with_code(290) != 0;
            // The second pair of points uses two codes, 10 and then 11, while the pair before the
            // flag uses 10 twice. The four points give 12 values.
            points({10, 11});
            break;
        case 10: case 11:
            geometry();
            points({10, 10, 10});
            reals(4);
            if (d.kind == 11) points({10, 11});
            break;
        case 12: case 13:
            read_constraint_base(c, d, false);
            points({10, 11});
            reals(1);
            // Kind 12 ends with two points and one real, 7 values. Kind 13 carries two more points
            // behind the real, which makes 13.
            if (d.kind == 13) points({10, 11});
            break;
        default: break;
    }
    return d;
}

AssocBody read_constraint_group(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssoc2dConstraintGroup";
    ConstraintGroup g;
    // The group's fields stand under their own marker, or after the action
    // data under the action's marker; the action data is read (and here
    // dropped) by the one walk that reads it.
    PairCursor c;
    // Tests for the marker itself, since the group may stand under either one. From here on both
    // branches share the same cursor and the same order of fields.
    if (s.o.pairs_of(own)) {
        c = pairs_of(s.o, own);
    } else {
        c = pairs_of(s.o, kActionMarker);
        // Called for its effect on the cursor: it moves past the action data to the group's
        // version. How far that is depends on the action's version and counts, so the full reader
        // is used and not a fixed number of skips.
        read_action_part(c);
    }
    g.group_version = c.next_int_with_code(90);
    g.group_flag = c.next_int_with_code(70) != 0;
    for (Vector3& p : g.plane_values) p = next_point(c, 10);
    g.group_handle = c.next_handle_with_code(360);
    const std::size_t handles = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < handles; ++i) {
        const CachedPair* p = c.next_with_code(360);
        if (!p) break;
        g.group_handles.push_back(parse_hex_handle(p->text));
    }
    fill_to_count(g.group_handles, handles);
    // The count includes the root node. It is kept signed and as read, because a value below 1
    // means no nodes and a wrong count is stored further down.
    const std::int32_t node_count = c.next_int_with_code(90);
    if (node_count >= 1) {
        g.nodes.push_back(read_root_constraint_node(c));
        // The next 90 is either the number of named entries or the id of a further node. The copy
        // lets the reading return to this place when it turns out to be an id.
        const PairCursor before_entries = c;
        const std::int32_t entry_count = c.next_int_with_code(90);
        const CachedPair* next = c.peek();
        // Two conditions must agree before the 90 is taken as an entry count: it is not above the
        // number of nodes, and a text follows. In the unnamed form an id is followed by a flag or
        // a link count, never by a text.
        const bool named = static_cast<std::int64_t>(node_count) >=
                               static_cast<std::int64_t>(counted_entries(entry_count)) &&
                           next && next->code == 1;
        if (named) {
            // The entries name each node's class; the group lists each class
            // once and the nodes refer to it by its place.
            std::vector<std::pair<std::string, std::int32_t>> entries;
            // All names and ids stand together in front of the first further node, so they are
            // gathered first and the nodes are read in a second loop. Reading a node inside this
            // loop would take the next entry's pairs.
            const std::size_t n = counted_entries(entry_count);
            for (std::size_t i = 0; i < n && !c.at_end(); ++i) {
                std::string name = c.next_text_with_code(1);
                const std::int32_t id = c.next_int_with_code(90);
                entries.emplace_back(std::move(name), id);
            }
            std::map<std::string, std::int32_t> class_index;
            for (const auto& [name, id] : entries) {
                ConstraintNode node = read_constraint_node(c, s.version);
                // A node that gives no id of its own takes the id from its entry. The entry's
                // number is stored separately below in either case.
                if (node.node_id == 0) node.node_id = id;
                const auto [at, added] =
                    class_index.emplace(name, static_cast<std::int32_t>(g.class_names.size() + 1));
                // Places count from 1, because the size is taken before the name is added: the
                // names A, B, A give the places 1, 2, 1 and the list A, B. Names are compared
                // exactly here, so two spellings that differ in case get two places.
                if (added) g.class_names.push_back(name);
                node.class_index = at->second;
                node.entry_number = id;
                // The class data follows directly behind its node, so it must be read before the
                // next node. The name comes from the entry list, as the node itself does not carry
                // it.
                node.data = read_constrained_geometry(c, name);
                g.nodes.push_back(std::move(node));
            }
        } else {
            // Nodes without class names: the 90 read as a count is the next
            // node's id.
            c = before_entries;
            // The root is already in the list and counts towards the total: with a count of 4 the
            // loop adds three nodes, or fewer when the pairs end first.
            const std::size_t m = counted_entries(node_count);
            while (g.nodes.size() < m && !c.at_end()) g.nodes.push_back(read_constraint_node(c, s.version));
        }
    }
    // The file's count is kept just when it differs from the nodes read. A count of 4 with the
    // root and three nodes leaves the field alone; the root and two nodes store the 4.
    if (node_count != static_cast<std::int64_t>(g.nodes.size())) g.node_count = node_count;
    // Read again from the start of the action's pairs, independent of where the group's cursor
    // stands and of which marker held the group.
    g.action = read_action(s);
    return g;
}

// --- dependencies ---------------------------------------------------------------------

AssocBody read_dependency(const AssocSource& s, std::uint8_t) { return AssocDependencyBody{read_dependency_part(s)}; }

// The dependency part and the value part stand under different markers and have separate cursors,
// so a short dependency part does not shift the value's fields.
AssocBody read_value_dependency(const AssocSource& s, std::uint8_t) {
    AssocValueDependencyBody d;
    d.dependency = read_dependency_part(s);
    PairCursor c = pairs_of(s.o, "AcDbAssocValueDependency");
    d.value_number = c.next_int_with_code(90);
    d.value_text = c.next_text_with_code(1);
    d.value = c.next_typed_value();
    return d;
}

AssocBody read_geom_dependency(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocGeomDependency";
    AssocGeomDependencyBody d;
    d.dependency = read_dependency_part(s);
    // The fields are fetched by code and index, not with a running cursor, because the same value
    // may stand under different markers and is looked for in turn.
    d.geom_version = static_cast<std::int16_t>(int_at(s.o, own, 90, 0));
    d.geom_flag = int_at(s.o, own, 290, 0) != 0;
    // The subentity's class name and flag: under the dependency's own
    // marker in the drawings, else under the subentity's markers.
    d.geom_text = first_text(s.o, own);
    // The markers are tried in order and the first text that is not empty stays. A text under the
    // dependency's own marker is never replaced.
    for (std::string_view m : {"AcDbAssocPersSubentId", "AcDbAssocAsmBasedEntityPersSubentId"})
        if (d.geom_text.empty()) d.geom_text = first_text(s.o, m);
    if (texts_with_code(s.o, own, 290).size() > 1) {
        // One 290 alone under the own marker is geom_flag, so the second flag is taken from here
        // when there are at least two. Otherwise it is true if either subentity marker has a
        // nonzero first 290.
        d.geom_second_flag = int_at(s.o, own, 290, 1) != 0;
    } else {
        for (std::string_view m : {"AcDbAssocPersSubentId", "AcDbAssocAsmBasedEntityPersSubentId"})
            if (!d.geom_second_flag) d.geom_second_flag = int_at(s.o, m, 290, 0) != 0;
    }
    // The identifier's three numbers follow the class name: the 90s after
    // the dependency's own version, else those under the subentity's marker.
    if (texts_with_code(s.o, own, 90).size() > 1) {
        // Index 0 is the dependency's version, which is why the numbers start at 1: the values 0,
        // 5, 6, 7 give version 0 and the numbers 5, 6, 7.
        for (std::size_t i = 0; i < d.subent_numbers.size(); ++i) d.subent_numbers[i] = int_at(s.o, own, 90, i + 1);
    } else {
        for (std::string_view m : {"AcDbAssocPersSubentId", "AcDbAssocAsmBasedEntityPersSubentId"})
            if (!texts_with_code(s.o, m, 90).empty()) {
                // There is no version in front under these markers, so the index starts at 0. The
                // search ends at the first marker that has any 90, so the three numbers never mix
                // values from both.
                for (std::size_t i = 0; i < d.subent_numbers.size(); ++i) d.subent_numbers[i] = int_at(s.o, m, 90, i);
                break;
            }
    }
    return d;
}

AssocBody read_dim_dependency_body(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view base = "AcDbImpAssocDimDependencyBodyBase";
    AssocDimDependencyBody d;
    // Each class level writes its own 90 under its own marker, so the three numbers are all index
    // 0 and are told apart by the marker.
    d.first_short = static_cast<std::int16_t>(int_at(s.o, "AcDbAssocDependencyBody", 90, 0));
    d.second_short = static_cast<std::int16_t>(int_at(s.o, base, 90, 0));
    d.dim_text = first_text(s.o, base);
    d.third_short = static_cast<std::int16_t>(int_at(s.o, "AcDbAssocDimDependencyBody", 90, 0));
    return d;
}

// --- dimension associations and subentity managers -------------------------------------

AssocBody read_dim_assoc(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbDimAssoc";
    DimAssocBody d;
    // Fetched by index and not through the cursor opened below, so it does not depend on where the
    // 330 stands among the other pairs.
    d.object_handle = handle_at(s.o, own, 330, 0);
    PairCursor c = pairs_of(s.o, own);
    d.associativity = c.next_int_with_code(90);
    d.dim_flag = c.next_int_with_code(70) != 0;
    d.type_byte = static_cast<std::uint8_t>(c.next_int_with_code(71));
    std::size_t total = 0;
    // The low four bits of the associativity say which slots have references: 5 has bits 0 and 2
    // set, so slots 0 and 2 are read and the other two stay empty.
    for (std::size_t slot = 0; slot < 4; ++slot) {
        if ((d.associativity & (1 << slot)) == 0) continue;
        bool next = true;
        while (next) {
            const CachedPair* opening = c.peek();
            // A reference opens with a code 1. If the pairs end, another code comes next or the
            // limit is reached, the whole reading stops and what was read so far is returned. The
            // limit counts the references of all slots together.
            if (!opening || opening->code != 1 || total == kMaxDimAssocPointRefs) return d;
            DimAssocPointRef r;
            r.ref_text = c.next_text_with_code(1);
            r.ref_type = static_cast<std::uint8_t>(c.next_int_with_code(72));
            r.main_handles = c.handle_run(331);
            // Type 0 has no numbers and texts for its main object, so these pairs are read for the
            // other types alone.
            if (r.ref_type != 0) {
                r.main_numbers[0] = c.next_int_with_code(73);
                r.main_numbers[1] = c.next_int_with_code(91);
                r.main_texts = c.text_run(301);
            }
            // The first value is the single 40 and the other three are the X, Y and Z of a point
            // (10, 20, 30), so the point starts at index 1.
            r.ref_values[0] = c.next_double_with_code(40);
            r.ref_values[1] = c.next_double_with_code(10);
            r.ref_values[2] = c.next_double_with_code(20);
            r.ref_values[3] = c.next_double_with_code(30);
            // These two types refer to a second object, with a set built like the first under
            // codes one higher: 332, 74, 92 and 302. The set stands before the 75, so it must be
            // read first.
            if (r.ref_type == 6 || r.ref_type == 11) {
                r.second_handles = c.handle_run(332);
                r.second_numbers[0] = c.next_int_with_code(74);
                r.second_numbers[1] = c.next_int_with_code(92);
                r.second_texts = c.text_run(302);
            }
            // A nonzero 75 says that another reference follows in the same slot. Zero ends the
            // chain and the outer loop moves on to the next bit.
            next = c.next_int_with_code(75) != 0;
            d.point_refs[slot].push_back(std::move(r));
            ++total;
        }
    }
    return d;
}


AssocBody read_pers_subent_manager(const AssocSource& s, std::uint8_t) {
    PersSubentManagerBody m;
    PairCursor c = pairs_of(s.o, "AcDbPersSubentManager");
    for (std::int32_t& n : m.numbers) n = c.next_int_with_code(90);
    m.first_list = counted_ints(c);
    // The second list with its count, when the record holds it.
    m.has_second_list = !c.at_end();
    if (m.has_second_list) m.second_list = counted_ints(c);
    return m;
}

AssocBody read_assoc_pers_subent_manager(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocPersSubentManager";
    AssocPersSubentManagerBody m;
    // Nearly all fields are 90 values, so they are taken as one flat list and handed out with an
    // index. Each step tests the index first and gives 0 when the values have run out.
    const std::vector<std::string_view> texts = texts_with_code(s.o, own, 90);
    const std::vector<std::int32_t> values = texts_to_ints(texts);
    std::size_t at = 0;
    for (std::int32_t& n : m.numbers) n = at < values.size() ? values[at++] : 0;
    const std::size_t counted = at < values.size() ? counted_entries(values[at++]) : 0;
    // For the remaining values 2, 8, 9, 4, 1, 1 the count is 2, this list gets 8 and 9,
    // after_number gets 4 and the tail gets 1, 1.
    for (std::size_t i = 0; i < counted && at < values.size(); ++i) m.first_list.push_back(values[at++]);
    fill_to_count(m.first_list, counted);
    m.after_number = at < values.size() ? values[at++] : 0;
    // The tail has no count and takes whatever is left. The index never passes the number of
    // values, so the range is valid and merely empty when nothing remains.
    m.tail_list.assign(values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    m.last_flag = int_at(s.o, own, 290, 0) != 0;
    return m;
}

// --- action bodies ----------------------------------------------------------------------

// The subclass marker of each row of a body that several rows share, in the
// rows' order.
struct SubKindMarker {
    std::string_view marker;
};

// The position in this table is the kind, counted from 0, and is the index used by
// read_surface_action_body. The order must match the rows of the surface body in
// assoc_object_rows; a row added there needs a marker at the same place here.
constexpr SubKindMarker kSurfaceBodies[] = {
    {"AcDbAssocPlaneSurfaceActionBody"},
    {"AcDbAssocExtendSurfaceActionBody"},
    {"AcDbAssocExtrudedSurfaceActionBody"},
    {"AcDbAssocLoftedSurfaceActionBody"},
    {"AcDbAssocNetworkSurfaceActionBody"},
    {"AcDbAssocOffsetSurfaceActionBody"},
    {"AcDbAssocRevolvedSurfaceActionBody"},
    {"AcDbAssocTrimSurfaceActionBody"},
    {"AcDbAssocBlendSurfaceActionBody"},
    {"AcDbAssocPatchSurfaceActionBody"},
    {"AcDbAssocFilletSurfaceActionBody"},
    {"AcDbAssocSweptSurfaceActionBody"},
    {"AcDbAssocEdgeChamferActionBody"},
    {"AcDbAssocEdgeFilletActionBody"},
};

AssocBody read_surface_action_body(const AssocSource& s, std::uint8_t kind) {
    constexpr std::string_view surface = "AcDbAssocSurfaceActionBody";
    // The kind must be a valid place in the table, as the index is not checked here. It comes from
    // the distance between the object's row and the first row of this body.
    const std::string_view own = kSurfaceBodies[kind].marker;
    SurfaceActionBody b;
    b.kind = kind;
    b.body_version = int_at(s.o, kActionBodyMarker, 90, 0);
    b.param_part = read_param_based_part(s);
    b.surface_number = int_at(s.o, surface, 90, 0);
    b.surface_handle = handle_at(s.o, surface, 330, 0);
    b.surface_flag_a = int_at(s.o, surface, 290, 0) != 0;
    // The index counts within one code and not over all pairs: this is the second 90, and the flag
    // after it the second 290, although the two codes alternate in the record.
    b.surface_number_b = int_at(s.o, surface, 90, 1);
    b.surface_flag_b = int_at(s.o, surface, 290, 1) != 0;
    b.surface_short = static_cast<std::int16_t>(int_at(s.o, surface, 70, 0));
    b.surface_number_c = int_at(s.o, "AcDbAssocPathBasedSurfaceActionBody", 90, 0);
    b.kind_number = int_at(s.o, own, 90, 0);
    const auto flag = [&](std::int32_t code, std::size_t index) { return int_at(s.o, own, code, index) != 0; };
    // The cases are places in kSurfaceBodies: 1 extend, 5 offset, 7 trim, 8 blend and 10 fillet.
    // The remaining kinds store nothing beyond the shared fields and kind_number.
    switch (kind) {
        case 1: b.option_byte = static_cast<std::uint8_t>(int_at(s.o, own, 280, 0)); break;
        case 5: b.flags[0] = flag(290, 0); break;
        case 7:
            b.flags[0] = flag(290, 0);
            b.flags[1] = flag(290, 1);
            b.double_value = double_at(s.o, own, 40, 0);
            break;
        case 8:
            // Five flags under five different codes, 290 to 294, each at index 0. The trim body
            // above instead repeats 290 and uses the index to separate its flags.
            for (std::size_t i = 0; i < 5; ++i) b.flags[i] = flag(290 + static_cast<std::int32_t>(i), 0);
            b.shorts[0] = static_cast<std::int16_t>(int_at(s.o, own, 72, 0));
            b.shorts[1] = static_cast<std::int16_t>(int_at(s.o, own, 73, 0));
            break;
        case 10:
            b.shorts[0] = static_cast<std::int16_t>(int_at(s.o, own, 70, 0));
            // Both points are plane points under the same codes, so the first takes index 0 of 10
            // and 20 and the second takes index 1.
            b.first_point = {double_at(s.o, own, 10, 0), double_at(s.o, own, 20, 0)};
            b.second_point = {double_at(s.o, own, 10, 1), double_at(s.o, own, 20, 1)};
            break;
        default: break;
    }
    return b;
}

// As with the surface bodies, the position is the kind: 0 restores an entity's state, 1 is the
// multileader, 2 to 5 are the dimensions. The spelling differs from row to row and is part of the
// lookup.
constexpr SubKindMarker kParamBasedBodies[] = {
    {"AcDbAssocRestoreEntityStateActionBody"},
    {"AcDbAssocMLeaderActionBody"},
    {"ACDBASSOCALIGNEDDIMACTIONBODY"},
    {"Assoc3PointAngularDimActionBody"},
    {"AssocOrdinatedDimActionBody"},
    {"AssocRotatedDimActionBody"},
};

AssocBody read_param_based_action_body(const AssocSource& s, std::uint8_t kind) {
    const std::string_view own = kParamBasedBodies[kind].marker;
    ParamBasedActionBody b;
    b.kind = kind;
    // The first kind has neither a parameter-based part nor the dimension handles, so it is
    // complete after its number and its handle.
    if (kind == 0) {
        b.first_number = int_at(s.o, kActionBodyMarker, 90, 0);
        b.number = int_at(s.o, own, 90, 0);
        b.state_handle = handle_at(s.o, own, 330, 0);
        return b;
    }
    // The form of the files before AC1027 (the body version and the
    // parameter-based part) wherever the record holds that part.
    if (!s.r2013() || s.o.pairs_of(kParamBasedMarker)) {
        b.body_version = int_at(s.o, kActionBodyMarker, 90, 0);
        b.param_part = read_param_based_part(s);
    } else {
        // The later form has no parameter-based part. Its values stand under the general action
        // body marker: a 16-bit version, a handle, and a second 90 that goes to first_number.
        b.body_short = static_cast<std::int16_t>(int_at(s.o, kActionBodyMarker, 90, 0));
        b.body_handle = handle_at(s.o, kActionBodyMarker, 330, 0);
        b.first_number = int_at(s.o, kActionBodyMarker, 90, 1);
    }
    b.number = int_at(s.o, own, 90, 0);
    // These two kinds hold the number as 16 bits, so a stored 65535 becomes -1. The other kinds
    // keep all 32 bits.
    if (kind == 3 || kind == 5) b.number = static_cast<std::int16_t>(b.number);
    if (kind == 1) {
        // Per entry its handle and the 90 value two places on.
        const std::vector<std::string_view> values = texts_with_code(s.o, own, 90);
        const std::vector<std::string_view> handles = texts_with_code(s.o, own, 330);
        // The first 90 is the body's number and the second the entry count, so the entries' own
        // values begin at index 2. The 90 values 1, 2, 10, 11 with handles A and B give the
        // entries (10, A) and (11, B).
        const std::size_t n = counted_entries(int_at(s.o, own, 90, 1));
        // Runs while either list still has something for the entry, and a missing half becomes 0.
        // When both lists have ended the loop stops, however large the count is.
        for (std::size_t i = 0; i < n && (i < handles.size() || i + 2 < values.size()); ++i)
            b.leader_entries.emplace_back(i + 2 < values.size() ? i32_of_text(values[i + 2]) : 0,
                                          i < handles.size() ? parse_hex_handle(handles[i]) : 0);
        fill_to_count(b.leader_entries, n);
        return b;
    }
    for (std::size_t i = 0; i < 3; ++i) b.handles[i] = handle_at(s.o, own, 330, i);
    return b;
}

ArrayActionBody read_array_part(const AssocSource& s) {
    constexpr std::string_view own = "AcDbAssocArrayActionBody";
    ArrayActionBody b;
    const std::vector<std::string_view> matrix = texts_with_code(s.o, own, 40);
    // Bounded by both sizes: surplus 40 values are ignored, and when there are too few the rest of
    // the matrix keeps its defaults.
    for (std::size_t i = 0; i < b.matrix_values.size() && i < matrix.size(); ++i) b.matrix_values[i] = f64_of_text(matrix[i]);
    b.body_version = int_at(s.o, kActionBodyMarker, 90, 0);
    b.param_part = read_param_based_part(s);
    b.array_number = int_at(s.o, own, 90, 0);
    b.array_text = first_text(s.o, own);
    return b;
}

// The plain array body and the modifying one share read_array_part. The second adds the pairs of
// one more marker to the result.
AssocBody read_array_action_body(const AssocSource& s, std::uint8_t) { return read_array_part(s); }

AssocBody read_array_modify_action_body(const AssocSource& s, std::uint8_t) {
    ArrayModifyActionBody b;
    b.array = read_array_part(s);
    PairCursor c = pairs_of(s.o, "AcDbAssocArrayModifyActionBody");
    b.modify_short = static_cast<std::int16_t>(c.next_int_with_code(70));
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < n && !c.at_end(); ++i) {
        // An entry is three 90 values without a separator, so entries are told apart by position
        // alone. Missing numbers at the end of the pairs do not shift the earlier entries.
        std::array<std::int32_t, 3> e{};
        for (std::int32_t& x : e) x = c.next_int_with_code(90);
        b.modify_entries.push_back(e);
    }
    fill_to_count(b.modify_entries, n);
    return b;
}

AssocBody read_array_parameters(const AssocSource& s, std::uint8_t) {
    ArrayParameters a;
    PairCursor c = pairs_of(s.o, "AcDbAssocArrayCommonParameters");
    a.parameters_version = c.next_int_with_code(90);
    // The count stands before the text although the items come after it, so it is kept until the
    // text has been read.
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    a.parameters_text = c.next_text_with_code(1);
    for (std::size_t i = 0; i < n && !c.at_end(); ++i) {
        ArrayParameterItem item;
        for (std::int32_t& x : item.numbers) x = c.next_int_with_code(90);
        item.item_flags = c.next_int_with_code(90);
        // Two forms exist and the next code decides: a code 11 opens a position with its Y and Z
        // under 21 and 31, anything else means that the values are a run of 40s. The flag records
        // which form was found.
        if (const CachedPair* p = c.peek(); p && p->code == 11) {
            item.has_position = true;
            item.values[0] = c.next_double_with_code(11);
            item.values[1] = c.next_double_with_code(21);
            item.values[2] = c.next_double_with_code(31);
        } else {
            for (double& v : item.values) v = c.next_double_with_code(40);
        }
        // Bit 2 of the flags announces a matrix. It is made of 40s like the values before it, so
        // without this test the boundary between the two could not be seen.
        if (item.item_flags & 2)
            for (double& v : item.matrix) v = c.next_double_with_code(40);
        // A handle of the item's own stands before the flagged one.
        std::size_t run = 0;
        // Counts the 330 pairs ahead on a copy, so the real cursor does not move. The next item
        // starts with a 90, which ends the run, so handles of a later item are not counted.
        for (PairCursor look = c; const CachedPair* p = look.peek(); look.next_where([](std::int32_t) { return true; })) {
            if (p->code != 330) break;
            ++run;
        }
        // Bit 16 accounts for one handle, and any further one is the item's own and comes first.
        // Flags 16 with one 330 fill item_handle alone, with two they fill own_handle and then
        // item_handle; without the bit a single 330 is the own handle.
        const std::size_t flagged = (item.item_flags & 16) ? 1 : 0;
        if (run > flagged) {
            item.has_own_handle = true;
            item.own_handle = c.next_handle_with_code(330);
        }
        if (flagged) item.item_handle = c.next_handle_with_code(330);
        a.items.push_back(item);
    }
    fill_to_count(a.items, n);
    for (std::int32_t& x : a.trailing_numbers) x = c.next_int_with_code(90);
    return a;
}

AssocBody read_view_rep_action_body(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocViewRepActionBody";
    ViewRepActionBody b;
    b.body_version = int_at(s.o, kActionBodyMarker, 90, 0);
    b.view_short = static_cast<std::int16_t>(int_at(s.o, own, 70, 0));
    // Read under 360, the code of an owned object, while most other handles of the action bodies
    // are 330 pointers.
    b.view_handle = handle_at(s.o, own, 360, 0);
    b.view_number = int_at(s.o, own, 90, 0);
    b.view_double = double_at(s.o, own, 40, 0);
    return b;
}

AssocBody read_view_rep_hatch_manager(const AssocSource& s, std::uint8_t) {
    ViewRepHatchManager m;
    PairCursor c = pairs_of(s.o, "AcDbAssocViewRepHatchManager");
    m.manager_short = static_cast<std::int16_t>(c.next_int_with_code(70));
    const std::size_t n = counted_entries(c.next_int_with_code(90));
    for (std::size_t i = 0; i < n && !c.at_end(); ++i) {
        ViewRepHatchManagerEntry e;
        // Code 160 holds 64-bit integers, so it needs the wide read. Both numbers use the same
        // code and are told apart by their order; the cast keeps the bits of a negative value.
        e.first_long = static_cast<std::uint64_t>(c.next_int64_with_code(160));
        e.second_long = static_cast<std::uint64_t>(c.next_int64_with_code(160));
        e.entry_number = c.next_int_with_code(90);
        e.entry_handle = c.next_handle_with_code(330);
        m.manager_entries.push_back(e);
    }
    fill_to_count(m.manager_entries, n);
    // The compound part has its own marker and cursor, so it can be read after the entries. The
    // false argument makes it record whether a point reference follows.
    m.compound = read_compound_part(s, false);
    return m;
}

// --- action parameters -------------------------------------------------------------------

AssocBody read_action_param(const AssocSource& s, std::uint8_t) { return ActionParam{read_param_part(s)}; }
AssocBody read_compound_action_param(const AssocSource& s, std::uint8_t) {
    return CompoundActionParam{read_compound_part(s, false)};
}
AssocBody read_point_ref_action_param(const AssocSource& s, std::uint8_t) {
    return PointRefActionParam{read_compound_part(s, true)};
}

AssocBody read_osnap_point_ref_action_param(const AssocSource& s, std::uint8_t) {
    // The own values stand under the marker spelt in capitals.
    constexpr std::string_view own = "ACDBASSOCOSNAPPOINTREFACTIONPARAM";
    OsnapPointRefActionParam p;
    p.compound = read_compound_part(s, true);
    // Two 90 values under one marker, stored in different widths: the first as a signed 16-bit
    // number, the second as an unsigned byte.
    p.osnap_short = static_cast<std::int16_t>(int_at(s.o, own, 90, 0));
    p.osnap_byte = static_cast<std::uint8_t>(int_at(s.o, own, 90, 1));
    p.osnap_double = double_at(s.o, own, 40, 0);
    return p;
}

AssocBody read_path_action_param(const AssocSource& s, std::uint8_t) {
    PathActionParam p;
    p.compound = read_compound_part(s, false);
    p.path_number = int_at(s.o, "AcDbAssocPathActionParam", 90, 0);
    return p;
}

AssocBody read_object_action_param(const AssocSource& s, std::uint8_t) {
    // An object parameter has no fields beyond the link part; its own 90 ends up as link_last.
    return ObjectActionParam{read_link_part(s, "AcDbAssocObjectActionParam")};
}

AssocBody read_edge_action_param(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocEdgeActionParam";
    EdgeActionParam p;
    p.link = read_link_part(s, own);
    // Index 1, because index 0 under this marker has already gone to link_last in read_link_part.
    p.curve_type = int_at(s.o, own, 90, 1);
    p.edge_handle = handle_at(s.o, own, 330, 0);
    p.edge_flag = int_at(s.o, own, 290, 0) != 0;
    return p;
}

AssocBody read_face_action_param(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocFaceActionParam";
    FaceActionParam p;
    p.link = read_link_part(s, own);
    p.face_number = int_at(s.o, own, 90, 1);
    return p;
}

AssocBody read_vertex_action_param(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocVertexActionParam";
    VertexActionParam p;
    p.link = read_link_part(s, own);
    // The point is the one field of its own beyond the link, taken from the code 10 group under
    // the vertex marker.
    p.vertex_point = first_point(s.o, own, 10);
    return p;
}

// The ACIS-body parameter's body: the SAT text of its modeler-geometry
// pairs, the code-1 lines and then the code-3 ones, one line feed between
// neighbours, the stored characters decoded when its 70 says so.
AssocBody read_asm_body_action_param(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view geometry = "AcDbModelerGeometry";
    AsmBodyActionParam p;
    p.link = read_link_part(s, "AcDbAssocAsmbodyActionParam");
    std::string text;
    // A flag, and not a test for empty text, decides on the line feed, so an empty first line
    // still counts: the lines "" and "a" give a line feed followed by "a".
    bool first = true;
    // Lines are gathered by code and not in file order: a code 1 line, a code 3 line and another
    // code 1 line come out as first, third, second.
    for (const std::int32_t code : {1, 3})
        for (std::string_view line : texts_with_code(s.o, geometry, code)) {
            if (!first) text.push_back('\n');
            text.append(line);
            first = false;
        }
    // Decoding comes before the terminator is stripped, so the strip works on the decoded text.
    // With any other value in the 70 the characters are used as stored.
    if (static_cast<std::int16_t>(int_at(s.o, geometry, 70, 0)) == 1 && !text.empty()) text = decode_sat_chars(text);
    p.body.modeler_data.sat_text = strip_acis_terminator(text);
    return p;
}

// The position is the view_kind stored in the body, so the order must match the rows that share
// this body, as with the other marker tables.
constexpr SubKindMarker kViewParams[] = {
    {"AcDbAssocViewBorderActionParam"},
    {"AcDbAssocViewRepActionParam"},
    {"AcDbAssocViewSymbolActionParam"},
    {"AcDbAssocViewStyleActionParam"},
};

AssocBody read_view_action_param(const AssocSource& s, std::uint8_t kind) {
    ViewActionParam p;
    // The link's own number comes from the object parameter's marker, shared by all the view
    // kinds. The row's marker is used for the 70 value alone.
    p.link = read_link_part(s, "AcDbAssocObjectActionParam");
    p.view_kind = kind;
    p.view_short = static_cast<std::int16_t>(int_at(s.o, kViewParams[kind].marker, 70, 0));
    return p;
}

AssocBody read_view_rep_hatch_action_param(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocViewRepHatchActionParam";
    ViewRepHatchActionParam p;
    p.link = read_link_part(s, "AcDbAssocObjectActionParam");
    p.hatch_short = static_cast<std::int16_t>(int_at(s.o, own, 70, 0));
    p.hatch_point = first_point(s.o, own, 210);
    p.hatch_number_a = int_at(s.o, own, 90, 0);
    p.hatch_number_b = int_at(s.o, own, 90, 1);
    return p;
}

AssocBody read_view_label_action_param(const AssocSource& s, std::uint8_t) {
    constexpr std::string_view own = "AcDbAssocViewLabelActionParam";
    ViewLabelActionParam p;
    p.link = read_link_part(s, "AcDbAssocObjectActionParam");
    p.label_short_a = static_cast<std::int16_t>(int_at(s.o, own, 70, 0));
    p.label_short_b = static_cast<std::int16_t>(int_at(s.o, own, 70, 1));
    // Two coordinates are read, 210 and 220, while the hatch parameter takes its point through
    // first_point with the same starting code.
    p.label_point = {double_at(s.o, own, 210, 0), double_at(s.o, own, 220, 0)};
    p.label_byte = static_cast<std::uint8_t>(int_at(s.o, own, 280, 0));
    return p;
}

// --- the kinds by canonical name ------------------------------------------------------------

using AssocBodyReader = AssocBody (*)(const AssocSource&, std::uint8_t);

// The place of a body among the associative bodies (its family member).
template <class B>
inline constexpr std::size_t assoc_member = family_detail::AlternativeIndex<B, AssocBody>::value;

// The reader of each body, by the body it reads. A body that several family
// rows share (the surface and parameter-based action bodies, the view
// action parameters) is told the row's place among them.
struct AssocKindEntry {
    // The index of the body type within the AssocBody variant, worked out at compile time. It
    // links a family row to its reader without a name or a marker.
    std::size_t alternative;
    AssocBodyReader read;
};

// Looked up by the alternative, so the order of the entries is free. A new body type needs an
// entry here, or its objects are returned with a default body.
constexpr AssocKindEntry kAssocKinds[] = {
    {assoc_member<AssocActionBody>, read_action_body},
    {assoc_member<AssocNetworkBody>, read_network},
    {assoc_member<AssocVariableBody>, read_variable},
    {assoc_member<ConstraintGroup>, read_constraint_group},
    {assoc_member<AssocDependencyBody>, read_dependency},
    {assoc_member<AssocValueDependencyBody>, read_value_dependency},
    {assoc_member<AssocGeomDependencyBody>, read_geom_dependency},
    {assoc_member<AssocDimDependencyBody>, read_dim_dependency_body},
    {assoc_member<DimAssocBody>, read_dim_assoc},
    {assoc_member<PersSubentManagerBody>, read_pers_subent_manager},
    {assoc_member<AssocPersSubentManagerBody>, read_assoc_pers_subent_manager},
    {assoc_member<SurfaceActionBody>, read_surface_action_body},
    {assoc_member<ParamBasedActionBody>, read_param_based_action_body},
    {assoc_member<ArrayActionBody>, read_array_action_body},
    {assoc_member<ArrayModifyActionBody>, read_array_modify_action_body},
    {assoc_member<ArrayParameters>, read_array_parameters},
    {assoc_member<ViewRepActionBody>, read_view_rep_action_body},
    {assoc_member<ViewRepHatchManager>, read_view_rep_hatch_manager},
    {assoc_member<ActionParam>, read_action_param},
    {assoc_member<CompoundActionParam>, read_compound_action_param},
    {assoc_member<PointRefActionParam>, read_point_ref_action_param},
    {assoc_member<OsnapPointRefActionParam>, read_osnap_point_ref_action_param},
    {assoc_member<ObjectActionParam>, read_object_action_param},
    {assoc_member<PathActionParam>, read_path_action_param},
    {assoc_member<EdgeActionParam>, read_edge_action_param},
    {assoc_member<FaceActionParam>, read_face_action_param},
    {assoc_member<VertexActionParam>, read_vertex_action_param},
    {assoc_member<ViewActionParam>, read_view_action_param},
    {assoc_member<ViewRepHatchActionParam>, read_view_rep_hatch_action_param},
    {assoc_member<ViewLabelActionParam>, read_view_label_action_param},
    {assoc_member<AsmBodyActionParam>, read_asm_body_action_param},
};

// A plain search through the table. The pointer leads into constant storage and stays valid; null
// means that no reader is known for the alternative.
const AssocKindEntry* assoc_kind_of(std::size_t alternative) {
    for (const AssocKindEntry& e : kAssocKinds)
        if (e.alternative == alternative) return &e;
    return nullptr;
}

Result<NonGraphicalObject> read_dxf_assoc_object(DxfObjectCall& call) {
    auto pairs = collect_object_pairs(call);
    if (!pairs) return fail(pairs.error());
    const auto rows = assoc_object_rows();
    // A member outside the rows gives a null entry instead of reading past them. The object is
    // still built, with its common data and without a body read from the pairs.
    const AssocKindEntry* entry = call.member < rows.size() ? assoc_kind_of(rows[call.member].alternative) : nullptr;
    // The row's place among the rows of its body.
    std::size_t first = call.member;
    while (entry && first > 0 && rows[first - 1].alternative == rows[call.member].alternative) --first;
    AssocObject o;
    o.dxf_name = to_upper_ascii(call.name);
    // The program class name the drawing's class gives, as the DWG reader
    // keeps it.
    const ClassRecord* cls = find_class(call.doc.classes, call.name);
    // Falls back to the base class name when the drawing has no such class or gives it an empty
    // name, so the marker is not left empty.
    o.subclass_marker = cls && !cls->class_name.empty() ? cls->class_name : std::string("AcDbObject");
    // Not read from a DWG record: the writer knows the fields alone.
    o.source_version = kNoDwgVersion;
    take_record_common(o, call.state);
    // The row's place is its distance from the first neighbouring row with the same body: if rows
    // 20 to 23 share one and the member is 22, the reader gets 2. This needs the rows of a shared
    // body to stand side by side.
    if (entry) o.body = entry->read(AssocSource{*pairs, call.doc.version}, static_cast<std::uint8_t>(call.member - first));
    return NonGraphicalObject(std::move(o));
}

}  // namespace dxf_assoc

// Gives out the one entry point for all the associative objects; which body is read is settled per
// call from its member.
DxfObjectReaderFn assoc_object_reader() { return dxf_assoc::read_dxf_assoc_object; }

}  // namespace tessark
