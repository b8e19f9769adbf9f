// The associative, dynamic-block and solid-history objects of the OBJECTS
// section: the twins' DXF and DWG read the same bodies, the values of the
// real records, the cursor and lookup rules, hostile records, and converted
// drawings that keep them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "dxf/support/dxf_fixtures.hpp"
#include "dxf/support/dxf_support.hpp"
#include "io/dwg/dwg_reader.hpp"
#include "io/dwg/dwg_writer.hpp"
#include "io/dwg/records/entities/embedded_entity_fields.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "io/dxf/reader/section_reader.hpp"
#include "io/dxf/reader/loop/object_records.hpp"
#include "document/root_dictionary.hpp"
#include "dxf/support/twin_compare.hpp"

using namespace tessark;
using namespace dxf_test;

namespace {

using KindOfSweep = std::variant_alternative_t<74 - kFirstEvalGraphTag, EvalGraphKind>;
using KindOfHistory = std::variant_alternative_t<73 - kFirstEvalGraphTag, EvalGraphKind>;

// --- readable texts of the bodies, for the messages of failed comparisons -----------

struct Text {
    // Reals go out at the stream's default six significant digits, so two bodies that differ only
    // further down give the same text although operator== tells them apart. The text helps to read
    // a failure; it doesn't decide one.
    std::ostringstream s;
    // Fallback for whatever has no overload of its own: the value goes to the stream as it is,
    // with a space behind it. A std::uint8_t would come out as a character here, which is why byte
    // fields are wrapped in int() before they are passed. A type that has neither an overload nor
    // a stream operator fails to compile.
    template <typename T>
    Text& operator<<(const T& v) {
        s << v << ' ';
        return *this;
    }
    Text& operator<<(const Vector3& v) { return *this << v.x << v.y << v.z; }
    Text& operator<<(const Vector2& v) { return *this << v.x << v.y; }
    template <typename T>
    Text& operator<<(const std::vector<T>& v) {
        // Each element goes back through this struct's operator<<, so lists of parts and lists
        // within lists unfold by themselves. Overloads declared further down are found too,
        // because member bodies are compiled against the complete class. An empty list prints as a
        // bare pair of brackets and so stays visible.
        s << '[';
        for (const T& x : v) *this << x;
        s << "] ";
        return *this;
    }
    template <typename T, std::size_t N>
    Text& operator<<(const std::array<T, N>& v) {
        s << '(';
        for (const T& x : v) *this << x;
        s << ") ";
        return *this;
    }
    Text& operator<<(const AssocHandleEntry& e) { return *this << e.handle << e.owned; }
    // All value fields are printed whichever one the code selects, so a value stored in the wrong
    // field shows up beside the expected one.
    Text& operator<<(const AssocTypedValue& v) { return *this << "v" << v.code << v.real << v.integer << v.text << v.handle; }
    Text& operator<<(const AssocValueParamEntry& e) { return *this << e.value << e.handle; }
    // The nested values unfold through the AssocValueParamEntry overload and from there through
    // the AssocTypedValue one. The entries' own handles therefore stand inside the brackets, and
    // the parameter's handle stands behind them.
    Text& operator<<(const AssocValueParam& p) {
        return *this << "param" << p.first_number << p.text << p.second_number << p.values << p.handle;
    }
    Text& operator<<(const AssocActionPart& a) {
        return *this << "action" << a.class_version << a.status << a.soft_pointer << a.owned_object << a.first_number
                     << a.second_number << a.handle_entries << a.owned_handles_short << a.owned_handles
                     << a.value_params_short << a.value_params;
    }
    Text& operator<<(const AssocDependencyPart& d) {
        return *this << "dependency" << d.class_version << d.status << d.flags << d.dependency_number << d.soft_pointer
                     << d.has_text << d.dependency_text << d.second_pointer << d.third_pointer << d.owned_object
                     << d.last_number;
    }
    Text& operator<<(const AssocParamBasedPart& p) {
        return *this << "param-based" << p.first_number << p.second_number << p.handles << p.third_number
                     << p.value_params << p.fallback_number << p.fallback_handle;
    }
    Text& operator<<(const AssocParamPart& p) { return *this << "param" << p.param_version << p.param_number << p.param_text; }
    Text& operator<<(const AssocParamLinkPart& l) { return *this << l.param << l.link_number << l.link_handle << l.link_last; }
    Text& operator<<(const AssocCompoundParamPart& p) {
        return *this << "compound" << p.param << p.compound_short_a << p.compound_short_b << p.compound_handles
                     << p.has_ref_part << p.ref_short << p.ref_number << p.ref_handle << p.ref_second_handle << p.ref_second_number
                     << p.ref_third_handle;
    }
    Text& operator<<(const DimAssocPointRef& r) {
        return *this << "ref" << r.ref_text << int(r.ref_type) << r.main_handles << r.main_numbers << r.main_texts
                     << r.ref_values << r.second_handles << r.second_numbers << r.second_texts;
    }
    Text& operator<<(const EvalExpr& e) {
        *this << "expr" << e.value.index() << e.leading_int << e.int_98 << e.int_99 << e.int_90 << e.value_type;
        // Only a 32-bit integer value is spelled out. For the other alternatives the text shows
        // just the variant index printed above, so two expressions with different reals or strings
        // of the same alternative look alike in the message.
        if (const auto* i = std::get_if<std::int32_t>(&e.value)) *this << *i;
        return *this;
    }
    Text& operator<<(const Color& c) { return *this << "colour" << int(c.tag) << int(c.v0) << int(c.v1) << int(c.v2); }
    std::string str() const { return s.str(); }
};

// Builds the message text for an associative body. The variant index comes first, so a mismatch of
// type is visible at once; then each part or concrete type known here adds its fields. A type with
// fields that no branch covers shows less than operator== compares, so a new field needs a line
// here if failures are to show it.
std::string describe(const AssocBody& body) {
    Text t;
    t << body.index();
    std::visit(
        [&](const auto& b) {
            using B = std::remove_cvref_t<decltype(b)>;
            // The visitor is a generic lambda, so this test is dependent: for a body without such
            // a member it is false instead of an error, and the branch is dropped. Bodies of
            // different types that share a part are served by one line this way.
            if constexpr (requires { b.action; }) {
                // The name alone is not enough: the member is printed just when its type is
                // AssocActionPart. A body using the same name for something else is passed over
                // rather than sent to an overload that doesn't exist.
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(b.action)>, AssocActionPart>) t << b.action;
            }
            if constexpr (std::is_same_v<B, AssocNetworkBody>)
                t << b.network_version << b.network_number << b.network_entries << b.network_handles;
            if constexpr (requires { b.dependency; }) t << b.dependency;
            if constexpr (std::is_same_v<B, AssocGeomDependencyBody>)
                t << b.geom_version << b.geom_flag << b.geom_text << b.subent_numbers << b.geom_second_flag;
            if constexpr (std::is_same_v<B, DimAssocBody>) {
                t << b.associativity << b.dim_flag << int(b.type_byte) << b.object_handle;
                // The label is written for empty slots as well, so the position of a reference
                // among the slots can be told from the text.
                for (const auto& slot : b.point_refs) t << "slot" << slot;
            }
            if constexpr (std::is_same_v<B, PersSubentManagerBody>)
                t << b.numbers << b.first_list << b.has_second_list << b.second_list;
            if constexpr (std::is_same_v<B, AssocPersSubentManagerBody>)
                t << b.numbers << b.first_list << b.after_number << b.tail_list << b.last_flag;
            if constexpr (std::is_same_v<B, ParamBasedActionBody>)
                t << int(b.kind) << b.body_version << b.param_part << b.body_short << b.body_handle << b.first_number
                  << b.number << b.state_handle << b.handles;
            if constexpr (requires { b.compound; }) t << b.compound;
            if constexpr (std::is_same_v<B, OsnapPointRefActionParam>)
                t << b.osnap_short << int(b.osnap_byte) << b.osnap_double;
            if constexpr (requires { b.link; }) t << b.link;
            if constexpr (std::is_same_v<B, VertexActionParam>) t << b.vertex_point;
        },
        body);
    return t.str();
}

// Builds the message text for an evaluation-graph kind, with the tag number first. The branches
// test for a base class rather than an exact type because the alternatives are distinct types
// built on shared bodies; a kind with none of the three bases tested here prints its tag alone.
std::string describe(const EvalGraphKind& kind) {
    Text t;
    t << int(eval_graph_tag(kind));
    std::visit(
        [&](const auto& k) {
            using K = std::remove_cvref_t<decltype(k)>;
            if constexpr (std::is_base_of_v<EvalGraphBody, K>) {
                t << k.value_1 << k.value_2;
                for (const auto& n : k.nodes) t << "node" << n.leading << n.expression << n.trailing;
                for (const auto& e : k.edges) t << "edge" << e.values;
            }
            if constexpr (std::is_base_of_v<SolidHistoryBody, K>)
                t << k.first_number << k.second_number << k.history_handle << k.third_number << k.first_flag
                  << k.second_flag;
            if constexpr (std::is_base_of_v<SolidHistoryNodeBody, K>) {
                t << int(k.node_kind) << k.header.expr << k.header.value_1 << k.header.value_2 << k.header.matrix
                  << k.header.color << k.header.value_3 << k.header.handle << k.first_number << k.second_number
                  << k.integers << k.reals << int(k.byte_value) << k.integer_list;
                // For a curve only its presence and the index of its type are shown, not its
                // coordinates. An absent curve prints 0 twice, so the first number has to be read
                // to tell it from a present curve of type index 0.
                for (const auto& c : k.curves) t << "curve" << c.has_value() << (c ? c->curve.index() : 0);
                const SweepOptions& o = k.sweep_options;
                t << "options" << o.draft_angle << o.draft_start_distance << o.draft_end_distance << o.twist_angle
                  << o.scale_factor << o.align_angle << o.is_solid << o.sweep_alignment << o.alignment_option_2
                  << o.align_start << o.bank << o.base_point_set << o.reference_vector << o.sweep_transform_computed
                  << o.path_transform_computed << o.sweep_entity_transform.m << o.path_entity_transform.m
                  << "curve bits" << k.curve_bits.total_bits;
            }
        },
        kind);
    return t.str();
}

// DXF texts carry reals to about sixteen digits: the reals of a DXF-read
// body that are near the DWG-read ones take those, so that the bodies then
// compare whole.
void take_near(double& x, double w) {
    // The value is replaced only when it is already within the tolerance of near. A larger
    // difference stays in place and makes the later whole-body comparison fail, so this step
    // cannot hide a real mismatch.
    if (near(x, w)) x = w;
}
void take_near(Vector3& x, const Vector3& w) {
    take_near(x.x, w.x), take_near(x.y, w.y), take_near(x.z, w.z);
}
// Evens out the reals of the two associative bodies that need it: the point references of a
// dimension association and the point of a vertex parameter. Other bodies are left alone and must
// match exactly. If the two sides hold different alternatives nothing is changed, and where the
// lists differ in length the loops stop at the shorter one; in both cases the comparison that
// follows reports the difference.
void take_near_reals(AssocBody& x, const AssocBody& w) {
    if (auto* a = std::get_if<DimAssocBody>(&x))
        if (const auto* b = std::get_if<DimAssocBody>(&w))
            for (std::size_t s = 0; s < 4; ++s)
                for (std::size_t i = 0; i < a->point_refs[s].size() && i < b->point_refs[s].size(); ++i)
                    for (std::size_t k = 0; k < 4; ++k)
                        take_near(a->point_refs[s][i].ref_values[k], b->point_refs[s][i].ref_values[k]);
    if (auto* a = std::get_if<VertexActionParam>(&x))
        if (const auto* b = std::get_if<VertexActionParam>(&w)) take_near(a->vertex_point, b->vertex_point);
}
void take_near_reals(EvalGraphKind& x, const EvalGraphKind& w) {
    using Node = std::variant_alternative_t<74 - kFirstEvalGraphTag, EvalGraphKind>;
    // One alternative serves all the solid-history steps, told apart by node_kind, so this single
    // branch covers sweeps, boxes, spheres and the rest. Graphs and other kinds pass through
    // unchanged.
    if (auto* a = std::get_if<Node>(&x))
        if (const auto* b = std::get_if<Node>(&w)) {
            for (std::size_t k = 0; k < 16; ++k) take_near(a->header.matrix[k], b->header.matrix[k]);
            // The bound on both lists keeps the loop inside the shorter one. A missing or surplus
            // real stays as it is and is caught by the comparison of the whole kind.
            for (std::size_t k = 0; k < a->reals.size() && k < b->reals.size(); ++k) take_near(a->reals[k], b->reals[k]);
            SweepOptions& o = a->sweep_options;
            const SweepOptions& p = b->sweep_options;
            for (std::size_t k = 0; k < 16; ++k) {
                take_near(o.sweep_entity_transform.m[k], p.sweep_entity_transform.m[k]);
                take_near(o.path_entity_transform.m[k], p.path_entity_transform.m[k]);
            }
            // The first element names std::pair so that the list's type can be deduced, and the
            // braces after it convert to that type. Inside the loop x is a pointer into the
            // options of the body being changed and w a copy of the wanted value; both hide the
            // function's parameters of the same names.
            for (auto [x, w] : {std::pair{&o.draft_angle, p.draft_angle}, {&o.draft_start_distance, p.draft_start_distance},
                                {&o.draft_end_distance, p.draft_end_distance}, {&o.twist_angle, p.twist_angle},
                                {&o.scale_factor, p.scale_factor}, {&o.align_angle, p.align_angle}})
                take_near(*x, w);
            // The curves are not evened out at all: they have to be equal as read, because the DXF
            // carries them as bytes and not as decimal text.
            take_near(o.reference_vector, p.reference_vector);
        }
}

// Reads the DWG twin of a fixture, given the name without its extension. Binary mode matters on
// Windows, where text mode would alter bytes that look like line ends. A file that cannot be
// opened is noted as a failure, yet the read still runs, so callers have to check the result as
// well.
Result<DwgReadResult> read_dwg_fixture(const std::string& base) {
    std::ifstream in(kFixtures / "dwg" / (base + ".dwg"), std::ios::binary);
    EXPECT_TRUE(in.is_open());
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// Reads a DWG held in memory, such as the output of write_dwg. The reader holds a pointer to the
// local stream, so the stream has to outlive the read_dwg call, which it does here.
Result<DwgReadResult> read_dwg_text(const std::string& bytes) {
    std::istringstream in(bytes);
    DwgReader reader;
    reader.file = &in;
    return read_dwg(reader);
}

// The objects of the two families by the name they were read under.
Counts family_objects(const Document& doc) {
    // An object holds one type at a time, so at most one of the two tests counts it. Objects of
    // other families leave no entry, which lets the result be compared with a plain list of
    // expected names and numbers.
    Counts out;
    for (const auto& [h, o] : doc.objects) {
        if (const auto* a = o.get_if<AssocObject>()) ++out[a->dxf_name];
        if (const auto* e = o.get_if<EvalGraphObject>()) ++out[e->dxf_name];
    }
    return out;
}

// Looks up an object and its type in one step. Null means either that the handle is absent or that
// the object there is of another type. The pointer leads into the document, so it is valid while
// that document lives and the object stays in it.
template <typename K>
const K* object_at(const Document& doc, Handle h) {
    const auto it = doc.objects.find(h);
    return it == doc.objects.end() ? nullptr : it->second.get_if<K>();
}

Document read_objects(const std::vector<std::pair<int, std::string>>& pairs) {
    // The pairs become the OBJECTS section of a drawing without a HEADER section, so a test that
    // depends on the file's version builds its drawing itself.
    auto doc = read_text(drawing({{"OBJECTS", pairs}}));
    EXPECT_TRUE(doc) << doc.error().to_string();
    // A failed read gives an empty document, so later lookups return null and their own checks
    // report it. The error text above is asked for only in that case, because gtest evaluates what
    // is streamed to a check only when the check fails.
    return doc ? std::move(*doc) : Document{};
}

}  // namespace

// The twins' DXF and DWG files hold the same objects of the two families,
// with the same bodies.
TEST(DxfFamilyObjects, TwinsAgreeWithTheirDwg) {
    // The expected numbers per name also drive the total at the end. The first ten names add up to
    // 18 objects in either drawing, and the three solid-history and graph names of the AC1032 one
    // raise its total to 21.
    const std::map<std::string, Counts> want = {
        {"ac1015_example",
         {{"DIMASSOC", 8}, {"ACDBASSOCNETWORK", 2}, {"ACDBASSOCPERSSUBENTMANAGER", 1}, {"ACDBPERSSUBENTMANAGER", 1},
          {"ACDBASSOCACTION", 1}, {"ACDBASSOCALIGNEDDIMACTIONBODY", 1}, {"ACDBASSOCGEOMDEPENDENCY", 1},
          {"ACDBASSOCDEPENDENCY", 1}, {"ACDBASSOCOSNAPPOINTREFACTIONPARAM", 1}, {"ACDBASSOCVERTEXACTIONPARAM", 1}}},
        {"ac1032_example",
         {{"DIMASSOC", 8}, {"ACDBASSOCNETWORK", 2}, {"ACDBASSOCPERSSUBENTMANAGER", 1}, {"ACDBPERSSUBENTMANAGER", 1},
          {"ACDBASSOCACTION", 1}, {"ACDBASSOCALIGNEDDIMACTIONBODY", 1}, {"ACDBASSOCGEOMDEPENDENCY", 1},
          {"ACDBASSOCDEPENDENCY", 1}, {"ACDBASSOCOSNAPPOINTREFACTIONPARAM", 1}, {"ACDBASSOCVERTEXACTIONPARAM", 1},
          {"ACAD_EVALUATION_GRAPH", 1}, {"ACSH_HISTORY_CLASS", 1}, {"ACSH_SWEEP_CLASS", 1}}},
    };
    for (const auto& [base, counts] : want) {
        SCOPED_TRACE(base);
        auto dxf = read_fixture(base + ".dxf");
        ASSERT_TRUE(dxf) << dxf.error().to_string();
        auto dwg = read_dwg_fixture(base);
        ASSERT_TRUE(dwg) << dwg.error().to_string();
        const Document& x = *dxf;
        const Document& w = dwg->document;
        EXPECT_EQ(family_objects(x), counts);
        std::size_t compared = 0;
        // The walk goes over the DXF's objects and finds each partner by handle, which relies on
        // the twins using the same handles. Names are counted on the DXF side, and the DWG side is
        // reached through these lookups.
        for (const auto& [h, o] : x.objects) {
            if (const auto* a = o.get_if<AssocObject>()) {
                const AssocObject* b = object_at<AssocObject>(w, h);
                // A missing partner is noted and the walk goes on, so one run lists them all.
                // Since compared isn't raised for it, the total at the end fails too.
                if (!b) ADD_FAILURE() << "not in the DWG " << a->dxf_name << " " << std::hex << h;
                if (!b) continue;
                ++compared;
                EXPECT_EQ(a->dxf_name, b->dxf_name);
                EXPECT_EQ(a->owner_handle, b->owner_handle) << a->dxf_name;
                EXPECT_EQ(a->links, b->links) << a->dxf_name;
                // The evening out needs something to change, and the document is const, so it
                // works on a copy. The message prints the original body, which keeps the values as
                // the DXF gave them.
                AssocBody body = a->body;
                take_near_reals(body, b->body);
                EXPECT_TRUE(body == b->body) << a->dxf_name << " " << std::hex << h << "\n  dxf "
                                                 << describe(a->body) << "\n  dwg " << describe(b->body);
            }
            if (const auto* e = o.get_if<EvalGraphObject>()) {
                const EvalGraphObject* f = object_at<EvalGraphObject>(w, h);
                if (!f) ADD_FAILURE() << "not in the DWG " << e->dxf_name << " " << std::hex << h;
                if (!f) continue;
                ++compared;
                EXPECT_EQ(e->dxf_name, f->dxf_name);
                EXPECT_EQ(e->class_name, f->class_name);
                EXPECT_EQ(e->owner_handle, f->owner_handle) << e->dxf_name;
                // Same scheme as for the associative bodies: copy, take over the near reals, then
                // compare the whole kind at once so that no field is left out.
                EvalGraphKind kind = e->kind;
                take_near_reals(kind, f->kind);
                // A sweep's options and curves read alike from both (each
                // curve's bytes from its own 310 values).
                using Node = std::variant_alternative_t<74 - kFirstEvalGraphTag, EvalGraphKind>;
                // Equality alone would pass if both readers had left the curves empty, so their
                // presence is checked separately for sweep steps, which have node kind 12.
                if (const auto* n = std::get_if<Node>(&kind); n && n->node_kind == 12)
                    EXPECT_TRUE(n->curves[0] && n->curves[1]);
                EXPECT_TRUE(kind == f->kind) << e->dxf_name << " " << std::hex << h << "\n  dxf "
                                                 << describe(e->kind) << "\n  dwg " << describe(f->kind);
            }
        }
        std::uint64_t in_dxf = 0;
        for (const auto& [name, n] : counts) in_dxf += n;
        // Guards against a loop that compares too little: without it, a reader that produced none
        // of these objects would get through the walk unchecked. The totals are 18 and 21 for the
        // two drawings.
        EXPECT_EQ(compared, in_dxf);
    }
}

// The values of real records.
TEST(DxfFamilyObjects, FixtureValues) {
    auto doc = read_fixture("ac1015_example.dxf");
    ASSERT_TRUE(doc) << doc.error().to_string();
    const AssocObject* dim = object_at<AssocObject>(*doc, 0x3B4);
    ASSERT_NE(dim, nullptr);
    const auto& d = std::get<DimAssocBody>(dim->body);
    EXPECT_EQ(d.object_handle, 0x399u);
    // The 7 has three bits set, and the slots together hold three references, as the list of types
    // collected below confirms.
    EXPECT_EQ(d.associativity, 7);
    // Types are gathered slot by slot, so the expected list checks the order of the references as
    // well as their number.
    std::vector<std::uint8_t> types;
    for (const auto& slot : d.point_refs)
        for (const DimAssocPointRef& r : slot) {
            EXPECT_EQ(r.ref_text, "AcDbOsnapPointRef");
            EXPECT_EQ(r.main_handles, std::vector<Handle>{0x398});
            types.push_back(r.ref_type);
        }
    EXPECT_EQ(types, (std::vector<std::uint8_t>{13, 1, 3}));
    EXPECT_EQ(dim->owner_handle, 0x3A8u);
    // The same handle stands as owner and as the single reactor. The reader has to keep the two
    // apart: one goes to owner_handle and the other to the links.
    EXPECT_EQ(dim->links.reactors, std::vector<Handle>{0x3A8});

    // Right-aligned numbers read as numbers.
    const AssocObject* manager = object_at<AssocObject>(*doc, 0x2DF);
    ASSERT_NE(manager, nullptr);
    const auto& m = std::get<AssocPersSubentManagerBody>(manager->body);
    EXPECT_EQ(m.numbers, (std::array<std::int32_t, 4>{1, 3, 0, 2}));
    EXPECT_EQ(m.first_list, (std::vector<std::int32_t>{1, 5, 0}));
    EXPECT_EQ(m.after_number, 4);
    // The two manager names differ by one syllable but lead to different body types; this check
    // makes sure that the name without ASSOC is not read with the other one's layout.
    const AssocObject* old_manager = object_at<AssocObject>(*doc, 0x2E0);
    ASSERT_NE(old_manager, nullptr);
    EXPECT_TRUE(std::holds_alternative<PersSubentManagerBody>(old_manager->body));

    // The sweep step holds its two curves, decoded.
    auto later = read_fixture("ac1032_example.dxf");
    ASSERT_TRUE(later) << later.error().to_string();
    const EvalGraphObject* sweep = object_at<EvalGraphObject>(*later, 0x2E2);
    ASSERT_NE(sweep, nullptr);
    const auto& k = std::get<KindOfSweep>(sweep->kind);
    EXPECT_EQ(k.node_kind, 12);
    for (const auto& c : k.curves) {
        ASSERT_TRUE(c.has_value());
        // RawEmbeddedCurve is the alternative for bytes that were not decoded, so a curve being
        // present is not enough here.
        EXPECT_FALSE(std::holds_alternative<RawEmbeddedCurve>(c->curve));
    }
    EXPECT_EQ(k.header.handle, 0x269u);
    EXPECT_EQ(k.header.matrix[0], 1.0);
    // This element is compared with a tolerance because it need not come out as exactly 1, unlike
    // the first one, which is compared exactly above.
    EXPECT_NEAR(k.header.matrix[10], 1.0, 1e-12);
    EXPECT_EQ(k.header.color, Color::by_layer());
}

// The cursor's reads: numbers trimmed and read whole, every code of a typed
// value used up.
TEST(DxfFamilyObjects, CursorReads) {
    struct IntCase {
        std::string text;
        std::int32_t want;
    };
    // Blanks in front are trimmed and a sign is accepted, but what remains must be one whole
    // number that fits 32 bits. "4 2" stops at the inner blank and gives 0; 2147483648 is one
    // above the largest value and also gives 0, neither wrapped nor cut to the limit.
    for (const IntCase& c : {IntCase{"  42", 42}, {"+7", 7}, {"-0", 0}, {"4 2", 0}, {"2147483648", 0}, {"   12", 12}}) {
        const std::vector<CachedPair> pairs = {{90, c.text}};
        // The cursor is given a pointer to the list and not the list itself, so the list must stay
        // alive and in place while the cursor is used. Declaring it first in the same scope
        // ensures that.
        PairCursor cursor(&pairs);
        EXPECT_EQ(cursor.next_int_with_code(90), c.want) << c.text;
        // The pair is used up even when its text gave 0. An unreadable number thus costs its own
        // value but doesn't shift the reads behind it.
        EXPECT_TRUE(cursor.at_end());
    }
    {
        const std::vector<CachedPair> pairs = {{70, "40"}, {40, "2.5"}, {90, "3"}};
        // Here the 70 says which code comes next: its text 40 matches the code of the following
        // pair, so both are taken as one Double of 2.5. The 90 behind them must still be there for
        // the next read.
        PairCursor cursor(&pairs);
        const AssocTypedValue v = cursor.next_typed_value();
        EXPECT_EQ(v.code, 40);
        EXPECT_EQ(v.kind(), AssocValueKind::Double);
        EXPECT_EQ(v.real, 2.5);
        EXPECT_EQ(cursor.next_int_with_code(90), 3);
    }
    {
        // A 70 that names no following code is an Int16 value itself.
        const std::vector<CachedPair> pairs = {{70, "7"}, {90, "5"}};
        PairCursor cursor(&pairs);
        const AssocTypedValue v = cursor.next_typed_value();
        EXPECT_EQ(v.code, 70);
        EXPECT_EQ(v.integer, 7);
        EXPECT_EQ(cursor.next_int_with_code(90), 5);
    }
    {
        // A typed value under 340 is used up with its handle; the next 330
        // search finds the 330 behind it.
        const std::vector<CachedPair> pairs = {{340, "1F"}, {330, "2A"}};
        PairCursor cursor(&pairs);
        const AssocTypedValue v = cursor.next_typed_value();
        EXPECT_EQ(v.code, 340);
        EXPECT_EQ(v.handle, 0x1Fu);
        EXPECT_EQ(cursor.next_handle_with_code(330), 0x2Au);
    }
    {
        // A cursor made without a list counts as one that has nothing left: the typed value comes
        // back with code 0 and empty fields, and nothing is dereferenced.
        PairCursor empty;
        const AssocTypedValue v = empty.next_typed_value();
        EXPECT_EQ(v.code, 0);
        EXPECT_TRUE(v.text.empty());
    }
    const std::vector<std::string_view> texts = {"  42", "x", "-3"};
    // A text that is no number becomes 0 and keeps its place, so the result is as long as the
    // input and later positions still match.
    EXPECT_EQ(texts_to_ints(texts), (std::vector<std::int32_t>{42, 0, -3}));
}

// The known values of single records read from DXF pairs.
TEST(DxfFamilyObjects, RecordValues) {
    // Each pair with code 0 starts a new record, and within a record the position decides what a
    // repeated code such as 90 means. Adding or dropping one pair therefore moves every later
    // value of that record.
    const Document doc = read_objects({
        // A version-2 action with one value parameter (Double 1.5, handle 7F).
        {0, "ACDBASSOCACTION"}, {5, "A1"}, {330, "A0"}, {100, "AcDbAssocAction"},
        {90, "2"}, {90, "0"}, {330, "0"}, {360, "0"}, {90, "0"}, {90, "0"}, {90, "3"},
        {330, "A1"}, {360, "B2"}, {330, "C3"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "1"},
        {90, "4"}, {1, "name"}, {90, "5"}, {90, "1"}, {70, "40"}, {40, "1.5"}, {330, "7F"}, {330, "80"},
        // A multi-leader body: 90s 3, 2, 7, 9 and 330s A, B.
        {0, "ACDBASSOCMLEADERACTIONBODY"}, {5, "A2"}, {100, "AcDbAssocActionBody"}, {90, "1"},
        {100, "AcDbAssocMLeaderActionBody"}, {90, "3"}, {90, "2"}, {330, "A"}, {90, "7"}, {330, "B"}, {90, "9"},
        // The associative subentity manager's list of numbers.
        {0, "ACDBASSOCPERSSUBENTMANAGER"}, {5, "A3"}, {100, "AcDbAssocPersSubentManager"},
        {90, "1"}, {90, "2"}, {90, "3"}, {90, "4"}, {90, "2"}, {90, "7"}, {90, "8"}, {90, "9"}, {90, "10"}, {90, "11"},
        {290, "1"},
        // History steps: the true colour wins in either order; colour numbers.
        {0, "ACSH_BOOLEAN_CLASS"}, {5, "A4"}, {100, "AcDbEvalExpr"}, {90, "1"}, {100, "AcDbShHistoryNode"},
        {420, "16711680"}, {62, "5"}, {100, "AcDbShBoolean"}, {280, "300"},
        {0, "ACSH_BOX_CLASS"}, {5, "A5"}, {100, "AcDbShHistoryNode"}, {62, "-3"}, {40, "2"}, {100, "AcDbShBox"},
        {40, "1.5"},
        {0, "ACSH_BOX_CLASS"}, {5, "A6"}, {100, "AcDbShHistoryNode"}, {62, "-300"},
        {0, "ACSH_BOX_CLASS"}, {5, "A7"}, {100, "AcDbShHistoryNode"}, {62, "300"},
        {0, "ACSH_HISTORY_CLASS"}, {5, "A8"}, {100, "AcDbShHistory"}, {280, "0"}, {281, "3"},
        // An expression value written right-aligned.
        {0, "ACSH_SPHERE_CLASS"}, {5, "A9"}, {100, "AcDbEvalExpr"}, {90, "   12"}, {70, "90"}, {90, "   13"},
    });
    const auto* action = object_at<AssocObject>(doc, 0xA1);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->owner_handle, 0xA0u);
    const auto& a = std::get<AssocActionBody>(action->body).action;
    // The 90 with text 3 is the count of the entries. Whether an entry is owned comes from the
    // code of its pair: the 360 gives true for B2, and the 330s give false for A1 and C3.
    EXPECT_EQ(a.handle_entries, (std::vector<AssocHandleEntry>{{0xA1, false}, {0xB2, true}, {0xC3, false}}));
    ASSERT_EQ(a.value_params.size(), 1u);
    const AssocValueParam& p = a.value_params[0];
    EXPECT_EQ(p.first_number, 4);
    EXPECT_EQ(p.text, "name");
    ASSERT_EQ(p.values.size(), 1u);
    EXPECT_EQ(p.values[0].value.code, 40);
    EXPECT_EQ(p.values[0].value.real, 1.5);
    // Two 330s follow the value. The first belongs to the value entry, the second to the parameter
    // as a whole; swapping their reads would exchange 7F and 80.
    EXPECT_EQ(p.values[0].handle, 0x7Fu);
    EXPECT_EQ(p.handle, 0x80u);

    const auto* leader = object_at<AssocObject>(doc, 0xA2);
    ASSERT_NE(leader, nullptr);
    const auto& l = std::get<ParamBasedActionBody>(leader->body);
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.number, 3);
    // The first 90 after the marker is the number 3, the next is the count 2. In the record each
    // handle comes before its number, A then 7 and B then 9, whereas the stored pair has the
    // number first.
    EXPECT_EQ(l.leader_entries, (std::vector<std::pair<std::int32_t, Handle>>{{7, 0xA}, {9, 0xB}}));

    const auto* manager = object_at<AssocObject>(doc, 0xA3);
    ASSERT_NE(manager, nullptr);
    const auto& m = std::get<AssocPersSubentManagerBody>(manager->body);
    EXPECT_EQ(m.numbers, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    // After the four leading numbers the 2 is the length of the list, so 7 and 8 are its entries.
    // The 9 behind them is a number of its own, and 10 and 11 go to the tail list.
    EXPECT_EQ(m.first_list, (std::vector<std::int32_t>{7, 8}));
    EXPECT_EQ(m.after_number, 9);
    EXPECT_EQ(m.tail_list, (std::vector<std::int32_t>{10, 11}));
    EXPECT_TRUE(m.last_flag);

    // Fetches a history step by handle. If the object is missing, the failure is noted and a
    // static default step is returned, so the checks that use it can go on. The return type is
    // spelled out as a reference because a deduced one would copy the step.
    const auto step = [&](Handle h) -> const KindOfSweep& {
        static const KindOfSweep none;
        const auto* o = object_at<EvalGraphObject>(doc, h);
        EXPECT_NE(o, nullptr) << h;
        return o ? std::get<KindOfSweep>(o->kind) : none;
    };
    // 16711680 is 255 × 65536, that is red 255 with green and blue 0. The colour number 5 comes
    // after it in the record and must not replace it.
    EXPECT_EQ(step(0xA4).header.color, Color::rgb(255, 0, 0));
    // The record gives 300, which doesn't fit a byte. The result is held at 255 instead of
    // wrapping to 44.
    EXPECT_EQ(step(0xA4).byte_value, 255);
    // The sign of a colour number is dropped, so -3 reads as colour 3.
    EXPECT_EQ(step(0xA5).header.color, Color::index(3));
    // The marker in front decides where a 40 goes. The 2 stands under the history node and becomes
    // the first matrix element, with the other fifteen zero; the 1.5 stands under the box and
    // becomes its first real, with the two missing ones filled with zero.
    EXPECT_EQ(step(0xA5).header.matrix, (std::array<double, 16>{2.0}));
    EXPECT_EQ(step(0xA5).reals, (std::vector<double>{1.5, 0.0, 0.0}));
    // Out-of-range colour numbers end differently by sign: -300 gives 255, while 300 in the next
    // record gives 7.
    EXPECT_EQ(step(0xA6).header.color, Color::index(255));
    EXPECT_EQ(step(0xA7).header.color, Color::index(7));
    EXPECT_EQ(step(0xA9).header.expr.int_90, 12);
    // The 70 names code 90 as the value's code, so the 90 behind it is the value 13 and not a
    // second int_90. Both numbers are padded with blanks and must still read as numbers.
    EXPECT_EQ(step(0xA9).header.expr.value, EvalExprValue(std::int32_t{13}));
    const auto* history = object_at<EvalGraphObject>(doc, 0xA8);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->class_name, "AcDbShHistory");
    const auto& hb = std::get<KindOfHistory>(history->kind);
    EXPECT_FALSE(hb.first_flag);
    // The record gives 281 the text 3, so a number other than 0 and 1 counts as set.
    EXPECT_TRUE(hb.second_flag);
}

// Counts that name more entries than the record holds cost nothing: lists
// hold the entries present.
TEST(DxfFamilyObjects, HostileCountsReadInBoundedTime) {
    // A steady clock is used because it cannot be set back or forward during the measurement, as a
    // wall clock can.
    const auto start = std::chrono::steady_clock::now();
    const Document doc = read_objects({
        {0, "ACDBASSOCACTION"}, {5, "B1"}, {100, "AcDbAssocAction"}, {90, "2"}, {90, "0"}, {330, "0"}, {360, "0"},
        {90, "0"}, {90, "0"}, {90, "2147483647"}, {330, "5"}, {90, "0"}, {90, "2147483647"}, {90, "0"},
        {90, "2147483647"},
        {0, "ACDBASSOCPERSSUBENTMANAGER"}, {5, "B2"}, {100, "AcDbAssocPersSubentManager"}, {90, "1"}, {90, "2"},
        {90, "3"}, {90, "4"}, {90, "100000"}, {90, "6"},
        {0, "ACDBPERSSUBENTMANAGER"}, {5, "B3"}, {100, "AcDbPersSubentManager"}, {90, "1"}, {90, "2"}, {90, "3"},
        {90, "4"}, {90, "5"}, {90, "100000"},
        {0, "ACDBASSOCARRAYPATHPARAMETERS"}, {5, "B4"}, {100, "AcDbAssocArrayCommonParameters"}, {90, "0"},
        {90, "100000"},
        {0, "DIMASSOC"}, {5, "B5"}, {100, "AcDbDimAssoc"}, {90, "15"},
    });
    // The limit is wide on purpose: a slow machine stays well below it, while loops or allocations
    // that follow a count of 2147483647 would not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const auto& a = std::get<AssocActionBody>(object_at<AssocObject>(doc, 0xB1)->body).action;
    // One reference follows the count of 2147483647, so one entry is kept. A count that is only
    // slightly too high is treated differently: the list is then filled up with zero entries, as
    // CountedListsFilledToTheirCount shows.
    EXPECT_EQ(a.handle_entries, (std::vector<AssocHandleEntry>{{0x5, false}}));
    EXPECT_TRUE(a.owned_handles.empty());
    EXPECT_TRUE(a.value_params.empty());
    const auto& m = std::get<AssocPersSubentManagerBody>(object_at<AssocObject>(doc, 0xB2)->body);
    EXPECT_EQ(m.first_list, std::vector<std::int32_t>{6});
    const auto& p = std::get<PersSubentManagerBody>(object_at<AssocObject>(doc, 0xB3)->body);
    EXPECT_TRUE(p.first_list.empty());
    EXPECT_TRUE(std::get<ArrayParameters>(object_at<AssocObject>(doc, 0xB4)->body).items.empty());
    // The flag value 15 has four bits set, but no reference follows in the record. The slots stay
    // empty rather than getting invented references.
    for (const auto& slot : std::get<DimAssocBody>(object_at<AssocObject>(doc, 0xB5)->body).point_refs)
        EXPECT_TRUE(slot.empty());
}

// Converted to each target and read back, the drawings keep these objects
// where the target holds their classes, and every handle they hold resolves.
// The geometry dependency is written where its
// subentity identifier's class has a known form: the AC1015 drawing's
// (named) before AC1027, the AC1032 drawing's (coded) from AC1027.
TEST(DxfFamilyObjects, ConvertedDrawingsKeepThem) {
    for (const char* name : {"ac1015_example.dxf", "ac1032_example.dxf"}) {
        SCOPED_TRACE(name);
        auto doc = read_fixture(name);
        ASSERT_TRUE(doc) << doc.error().to_string();
        const Counts read = family_objects(*doc);
        // The expectation below is changed by erasing this name. If the drawing didn't hold the
        // object in the first place, the erase would do nothing and the rule on its identifier
        // would go untested.
        EXPECT_EQ(read.count("ACDBASSOCGEOMDEPENDENCY"), 1u);
        for (DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                  DwgVersion::AC1027}) {
            SCOPED_TRACE(static_cast<int>(target));
            Counts want = read;
            const bool coded = std::string_view(name) == "ac1032_example.dxf";
            // For the AC1015 drawing coded is false, so the name is erased only for AC1027. For
            // the AC1032 drawing it is true, so the name is erased for the four earlier targets
            // and kept for AC1027. All other counts must come back unchanged for every target.
            if (coded != (target >= DwgVersion::AC1027)) want.erase("ACDBASSOCGEOMDEPENDENCY");
            std::ostringstream out;
            ASSERT_TRUE(write_dwg(out, *doc, target));
            auto back = read_dwg_text(out.str());
            ASSERT_TRUE(back) << back.error().to_string();
            const Document& b = back->document;
            EXPECT_EQ(family_objects(b), want);
            const auto held = document_handles_in_use(b);
            // The model keeps no handles of the vertices of planar
            // polylines; a reference to one resolves in the output file.
            const auto held_before = document_handles_in_use(*doc);
            for (const auto& [h, o] : b.objects) {
                if (const auto* a = o.get_if<AssocObject>()) {
                    // The walk hands out handles by non-const reference, while the read-back
                    // document is const, so it runs over a copy. The check only reads them.
                    NonGraphicalObject copy = o;
                    // A handle passes when it is null, when the read-back document holds it, or
                    // when the source model didn't hold it either. What fails is a reference whose
                    // target was in the source and got lost on the way through the file.
                    auto check = [&](Handle& r, std::uint8_t, ReferenceTarget) {
                        EXPECT_TRUE(r == 0 || held.contains(r) || !held_before.contains(r))
                            << a->dxf_name << " " << std::hex << r;
                    };
                    for_each_object_reference(copy, HandleVisitor(check));
                }
            }
        }
    }
}

namespace {

// The hexadecimal text of a line's embedded bytes as the target writes
// them, with its bit count.
std::pair<std::string, std::uint64_t> line_hex(double x, DwgVersion v) {
    // The x value is the line's mark: both ends carry it, and the tests read it back to tell which
    // of the encoded curves ended up where.
    Line l;
    l.start_point = {x, 0, 0};
    l.end_point = {x, 1, 0};
    // The encoding depends on the version, so a drawing that uses these bytes has to state the
    // same version in its header.
    const EncodedCurve e = embedded_curve_for_writing(EmbeddedCurve{l, {}}, make_record_context(v, Encoding::Windows1252));
    std::string hex;
    // The high half of the byte comes first, so 0xA3 gives "A3". Whole bytes are written even if
    // the last one is partly used, which is why the bit count is returned along with the text.
    for (std::uint8_t b : e.bytes) {
        constexpr char digits[] = "0123456789ABCDEF";
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return {hex, e.bit_count};
}

}  // namespace

// The boundary-representation, loft and revolve steps and the ACIS-body
// parameter: their curves cut from the joined code-310 bytes one run after
// the other (a loft candidate without a bit count takes an empty run and
// gives no curve), their bodies joined from the modeler-geometry lines.
TEST(DxfFamilyObjects, ModelerAndCurveSteps) {
    const DwgVersion v = DwgVersion::AC1018;
    const auto [a, a_bits] = line_hex(1, v);
    const auto [b, b_bits] = line_hex(2, v);
    const std::string bits_a = std::to_string(a_bits), bits_b = std::to_string(b_bits);
    // The loft names three 93 candidates but gives only two 94 bit counts, so the third has no
    // curve. Its first 310 holds both curves of the first list in one text and the second 310
    // holds the curve of the 96 and 97 pairs. Reading them right means cutting by bit count and
    // not by pair. Each line's text is made of whole bytes, so the next one starts on a byte
    // boundary.
    const std::vector<std::pair<int, std::string>> objects = {
            {0, "ACSH_LOFT_CLASS"}, {5, "C1"}, {100, "AcDbShHistoryNode"}, {62, "2"}, {100, "AcDbShLoft"},
            {90, "4"}, {91, "5"}, {93, "19"}, {93, "19"}, {93, "19"}, {94, bits_a}, {94, bits_b},
            {96, "19"}, {97, bits_a}, {310, a + b}, {310, a},
            {0, "ACSH_REVOLVE_CLASS"}, {5, "C2"}, {100, "AcDbShRevolve"}, {90, "7"}, {90, "19"},
            {90, bits_b}, {310, b}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"},
            {40, "6"}, {41, "7"}, {43, "8"}, {44, "9"}, {45, "10"}, {46, "11"}, {290, "1"}, {291, "0"},
            {0, "ACSH_BREP_CLASS"}, {5, "C3"}, {100, "AcDbModelerGeometry"}, {70, "0"}, {1, "400 0 1 0"},
            {1, "body $-1 -1 $-1 $-1 #"}, {1, "End-of-ACIS-data"}, {100, "AcDbShBrep"}, {90, "3"}, {91, "1"},
            {0, "ACDBASSOCASMBODYACTIONPARAM"}, {5, "C4"}, {100, "AcDbAssocActionParam"}, {90, "0"}, {1, ""},
            {100, "AcDbAssocSingleDependencyActionParam"}, {90, "0"}, {330, "C1"},
            {100, "AcDbAssocAsmbodyActionParam"}, {90, "2"}, {100, "AcDbModelerGeometry"}, {70, "0"}, {1, "A"},
            {3, "B"}, {1, "C"},
    };
    // The header must name AC1018, the version the line bytes were encoded for. The version check
    // two lines down makes a wrong setup fail there and not in the curve values.
    auto read = read_text(drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1018"}}}, {"OBJECTS", objects}}));
    ASSERT_TRUE(read) << read.error().to_string();
    const Document& doc = *read;
    ASSERT_EQ(doc.version, v);
    const auto step = [&](Handle h) -> const KindOfSweep& {
        static const KindOfSweep none;
        const auto* o = object_at<EvalGraphObject>(doc, h);
        EXPECT_NE(o, nullptr) << h;
        return o ? std::get<KindOfSweep>(o->kind) : none;
    };
    // Returns the mark that line_hex put into the curve. It also requires the curve to be decoded
    // as a line, since std::get throws for another alternative.
    const auto x_of = [](const EmbeddedCurve& c) { return std::get<Line>(c.curve).start_point.x; };
    const KindOfSweep& loft = step(0xC1);
    EXPECT_EQ(loft.node_kind, 14);
    EXPECT_EQ(loft.first_number, 4);
    // The candidate without a bit count leaves no entry behind, so the first list has two curves
    // and not three.
    ASSERT_EQ(loft.curve_lists[0].size(), 2u);
    EXPECT_EQ(x_of(loft.curve_lists[0][0]), 1);
    EXPECT_EQ(x_of(loft.curve_lists[0][1]), 2);
    ASSERT_EQ(loft.curve_lists[1].size(), 1u);
    EXPECT_EQ(x_of(loft.curve_lists[1][0]), 1);
    const KindOfSweep& revolve = step(0xC2);
    EXPECT_EQ(revolve.node_kind, 15);
    ASSERT_TRUE(revolve.curves[0].has_value());
    EXPECT_EQ(x_of(*revolve.curves[0]), 2);
    // Eleven pairs feed this list in record order: 10, 20 and 30, then 11 and 21, then 40, 41, 43,
    // 44, 45 and 46. Their values run from 1 to 11, so a skipped or swapped code shows at its
    // position.
    EXPECT_EQ(revolve.reals, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(revolve.flags, (std::array<bool, 2>{true, false}));
    const KindOfSweep& brep = step(0xC3);
    EXPECT_EQ(brep.node_kind, 9);
    EXPECT_EQ(brep.first_number, 3);
    // The lines are joined with a line feed behind each one, and the closing End-of-ACIS-data line
    // is not part of the kept text.
    EXPECT_EQ(brep.body.modeler_data.sat_text, "400 0 1 0\nbody $-1 -1 $-1 $-1 #\n");
    const auto* param = object_at<AssocObject>(doc, 0xC4);
    ASSERT_NE(param, nullptr);
    const auto& p = std::get<AsmBodyActionParam>(param->body);
    EXPECT_EQ(p.link.link_handle, 0xC1u);
    EXPECT_EQ(p.link.link_last, 2);
    // The code-1 lines, then the code-3 one, a line feed between them (the
    // text then ends in a line feed, as every SAT text the reader keeps).
    EXPECT_EQ(p.body.modeler_data.sat_text, "A\nC\nB\n");
}

namespace {

// The drawing written for `target` and read back.
Document written_and_read(const Document& doc, DwgVersion target) {
    // Writes to memory and reads the bytes back, for comparison with the source. Errors of either
    // step are noted without ending the test; if the reading fails an empty document comes back,
    // so the callers' lookups give null and stop there.
    std::ostringstream out;
    const auto written = write_dwg(out, doc, target);
    EXPECT_TRUE(written) << written.error().to_string();
    auto back = read_dwg_text(out.str());
    EXPECT_TRUE(back) << back.error().to_string();
    return back ? std::move(back->document) : Document{};
}

// The versions the round trips write. AC1032 occurs in these tests as the version of a source
// drawing, not as a target.
constexpr DwgVersion kTargets[] = {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024,
                                   DwgVersion::AC1027};

// The pairs of a sweep or extrusion step with every option set and two line
// curves of the given encodings.
std::vector<std::pair<int, std::string>> sweep_step_pairs(const std::string& name, const std::string& handle,
                                                          const std::pair<std::string, std::uint64_t>& a,
                                                          const std::pair<std::string, std::uint64_t>& b) {
    // Sweep and extrusion differ in the record name and in the last marker; the pairs between them
    // are the same. The values are chosen to be distinct, 0.5 to 5.5 for the six reals and
    // alternating 1 and 0 for the flags from 292 to 296, so a swap of neighbouring fields changes
    // the result.
    std::vector<std::pair<int, std::string>> p = {
        {0, name}, {5, handle}, {100, "AcDbEvalExpr"}, {90, "1"}, {98, "33"}, {99, "29"},
        {100, "AcDbShHistoryNode"}, {90, "33"}, {91, "29"}, {40, "1"}, {62, "256"}, {92, "1"},
        {100, "AcDbShPrimitive"}, {100, "AcDbShSweepBase"}, {90, "33"}, {91, "29"}, {10, "1"}, {20, "2"}, {30, "3"},
        {92, "19"}, {90, std::to_string(a.second)}, {310, a.first}, {93, "19"}, {90, std::to_string(b.second)},
        {310, b.first}, {42, "0.5"}, {43, "1.5"}, {44, "2.5"}, {45, "3.5"}, {48, "4.5"}, {49, "5.5"}};
    // The two transforms get different series: 1 to 16 under code 46, and 0 down to -15 under code
    // 47. Their last elements, 16 and -15, are enough to show that all sixteen were read and that
    // the two were not mixed up.
    for (int i = 0; i < 16; ++i) p.emplace_back(46, std::to_string(i + 1));
    for (int i = 0; i < 16; ++i) p.emplace_back(47, std::to_string(-i));
    for (const auto& [code, value] : std::vector<std::pair<int, std::string>>{
             {290, "1"}, {70, "2"}, {71, "3"}, {292, "1"}, {293, "0"}, {294, "1"}, {295, "0"}, {296, "1"},
             {11, "7"}, {21, "8"}, {31, "9"}, {100, name == "ACSH_SWEEP_CLASS" ? "AcDbShSweep" : "AcDbShExtrusion"}})
        p.emplace_back(code, value);
    return p;
}

}  // namespace

// Sweep and extrusion steps read from DXF: their options and both curves
// are read, and every target gets the step with these values.
TEST(DxfFamilyObjects, SweepStepsWrittenWithTheirOptionsAndCurves) {
    const DwgVersion v = DwgVersion::AC1018;
    const auto a = line_hex(1, v), b = line_hex(2, v);
    std::vector<std::pair<int, std::string>> objects = sweep_step_pairs("ACSH_SWEEP_CLASS", "D1", a, b);
    const auto extrusion = sweep_step_pairs("ACSH_EXTRUSION_CLASS", "D2", a, b);
    // Both steps go into one drawing, so the test also covers one step's curve bytes ending where
    // the next record starts.
    objects.insert(objects.end(), extrusion.begin(), extrusion.end());
    auto read = read_text(drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1018"}}}, {"OBJECTS", objects}}));
    ASSERT_TRUE(read) << read.error().to_string();
    for (const Handle h : {Handle{0xD1}, Handle{0xD2}}) {
        SCOPED_TRACE(h);
        const auto* o = object_at<EvalGraphObject>(*read, h);
        ASSERT_NE(o, nullptr);
        const auto& k = std::get<KindOfSweep>(o->kind);
        // The node kind comes from the record's name: 12 for the sweep, 13 for the extrusion. It
        // is the field that tells the two steps apart once both are held by the same type.
        EXPECT_EQ(k.node_kind, h == 0xD1 ? 12 : 13);
        EXPECT_EQ(k.reals, (std::vector<double>{1, 2, 3}));
        const SweepOptions& s = k.sweep_options;
        EXPECT_EQ((std::array<double, 6>{s.draft_angle, s.draft_start_distance, s.draft_end_distance, s.twist_angle,
                                         s.scale_factor, s.align_angle}),
                  (std::array<double, 6>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
        EXPECT_TRUE(s.is_solid);
        EXPECT_EQ(s.sweep_alignment, 2);
        EXPECT_EQ(s.alignment_option_2, 3);
        EXPECT_EQ((std::array<bool, 5>{s.align_start, s.bank, s.base_point_set, s.sweep_transform_computed,
                                       s.path_transform_computed}),
                  (std::array<bool, 5>{true, false, true, false, true}));
        EXPECT_EQ(s.reference_vector, (Vector3{7, 8, 9}));
        EXPECT_EQ(s.sweep_entity_transform.m[15], 16.0);
        EXPECT_EQ(s.path_entity_transform.m[15], -15.0);
        ASSERT_TRUE(k.curves[0] && k.curves[1]);
        // The second curve was encoded with x = 2 and the first with x = 1, so this shows that
        // each curve got its own 310 bytes.
        EXPECT_EQ(std::get<Line>(k.curves[1]->curve).start_point.x, 2.0);
        for (const DwgVersion target : kTargets) {
            SCOPED_TRACE(static_cast<int>(target));
            const Document back = written_and_read(*read, target);
            const auto* w = object_at<EvalGraphObject>(back, h);
            ASSERT_NE(w, nullptr);
            // No tolerance is needed: the values used are whole numbers and halves, which a double
            // holds exactly, so the step must come back equal in every field, curves included.
            EXPECT_TRUE(w->kind == o->kind) << "\n  read    " << describe(o->kind) << "\n  written " << describe(w->kind);
        }
    }
}

// A lookup action whose record holds fewer cells than rows × columns gets
// the missing cells with their defaults and is written; counts that ask for
// far more cells than the record holds keep the cells present, and that
// record is not written.
TEST(DxfFamilyObjects, LookupActionCellsFilledToTheirCount) {
    const Document doc = read_objects({
        {0, "BLOCKLOOKUPACTION"}, {5, "D3"}, {100, "AcDbEvalExpr"}, {90, "1"}, {100, "AcDbBlockElement"},
        {300, "Lookup1"}, {100, "AcDbBlockAction"}, {1010, "0"}, {1020, "0"}, {1030, "0"},
        {100, "AcDbBlockLookupAction"}, {92, "2"}, {93, "3"}, {302, "a"}, {94, "1"}, {303, "x"}, {302, "b"},
        {94, "2"}, {94, "3"}, {94, "4"}, {280, "1"},
        {0, "BLOCKLOOKUPACTION"}, {5, "D4"}, {100, "AcDbBlockLookupAction"}, {92, "2147483647"}, {93, "2"},
        {302, "a"},
    });
    using Lookup = EvalGraphMember<53, LookupActionBody>;
    const auto* o = object_at<EvalGraphObject>(doc, 0xD3);
    ASSERT_NE(o, nullptr);
    const auto& k = std::get<Lookup>(o->kind);
    // The counts 2 and 3 ask for six cells, and the record has texts for two of them. The other
    // four are filled with empty strings up to the full size.
    EXPECT_EQ(k.texts, (std::vector<std::string>{"a", "b", "", "", "", ""}));
    ASSERT_EQ(k.entries.size(), 6u);
    EXPECT_EQ(k.entries[0].connections[0].id, 1);
    EXPECT_EQ(k.entries[0].connections[0].name, "x");
    // The 94 pairs are dealt out one per cell in their own order, whatever number of texts came
    // before them. The fourth one, with value 4, therefore belongs to cell 3, although that cell
    // has no text.
    EXPECT_EQ(k.entries[3].connections[0].id, 4);
    EXPECT_EQ(k.entries[5], LookupActionEntry{});
    EXPECT_TRUE(k.flag);
    const auto* damaged = object_at<EvalGraphObject>(doc, 0xD4);
    ASSERT_NE(damaged, nullptr);
    // 2147483647 × 2 cells is far more than the record can hold and more than a 32-bit number can
    // count. The list isn't filled up in this case; the single text present is kept.
    EXPECT_EQ(std::get<Lookup>(damaged->kind).texts.size(), 1u);
    for (const DwgVersion target : kTargets) {
        SCOPED_TRACE(static_cast<int>(target));
        const Document back = written_and_read(doc, target);
        const auto* w = object_at<EvalGraphObject>(back, 0xD3);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->kind == o->kind) << describe(w->kind);
        // The record with the impossible count is left out of the file, and the sound one next to
        // it is written all the same.
        EXPECT_EQ(object_at<EvalGraphObject>(back, 0xD4), nullptr);
    }
}

// Counted lists have as many entries as their count, those without pairs
// with their zero values: an action with count 2 and one reference, a
// compound parameter with count 3 and one parameter, a light list of three
// with two lights. Written and read back, they keep them.
TEST(DxfFamilyObjects, CountedListsFilledToTheirCount) {
    // The references point at objects in this same list, D5 even at itself, so the drawing can be
    // written without handles that lead nowhere. In the light list the 5 pairs after the marker
    // belong to the lights and don't change the object's own handle.
    const Document doc = read_objects({
        {0, "ACDBASSOCACTION"}, {5, "D5"}, {330, "0"}, {100, "AcDbAssocAction"}, {90, "2"}, {90, "0"}, {330, "0"},
        {360, "0"}, {90, "0"}, {90, "0"}, {90, "2"}, {330, "D5"}, {90, "0"}, {90, "0"}, {90, "0"}, {90, "0"},
        {0, "ACDBASSOCCOMPOUNDACTIONPARAM"}, {5, "D7"}, {100, "AcDbAssocActionParam"}, {90, "0"}, {1, ""},
        {100, "AcDbAssocCompoundActionParam"}, {90, "0"}, {90, "0"}, {90, "3"}, {360, "D5"},
        {0, "LIGHTLIST"}, {5, "D8"}, {100, "AcDbLightList"}, {90, "1"}, {90, "3"}, {5, "D8"}, {1, "L1"}, {5, "D8"},
        {1, "L2"},
    });
    const auto* action = object_at<AssocObject>(doc, 0xD5);
    ASSERT_NE(action, nullptr);
    // The count 2 is met by one 330, so a second entry with handle 0 and no ownership is added.
    // The four zeros behind it are read as the next fields and not as further entries.
    EXPECT_EQ(std::get<AssocActionBody>(action->body).action.handle_entries,
              (std::vector<AssocHandleEntry>{{0xD5, false}, {0, false}}));
    const auto* param = object_at<AssocObject>(doc, 0xD7);
    ASSERT_NE(param, nullptr);
    // The count 3 is met by one 360, and two zero handles fill the rest.
    EXPECT_EQ(std::get<CompoundActionParam>(param->body).compound.compound_handles,
              (std::vector<Handle>{0xD5, 0, 0}));
    // Returns an empty list when the object is missing or isn't a light list. The check right
    // below makes sure that the source gives three names, so two empty lists cannot pass as equal
    // later on.
    const auto light_names = [](const Document& d) {
        std::vector<std::string> names;
        const auto it = d.objects.find(0xD8);
        if (it == d.objects.end()) return names;
        if (const auto* n = it->second.get_if<NamedObject>())
            if (const auto* l = std::get_if<LightList>(&n->kind))
                for (const LightListEntry& e : l->lights) names.push_back(e.name);
        return names;
    };
    EXPECT_EQ(light_names(doc), (std::vector<std::string>{"L1", "L2", ""}));
    for (const DwgVersion target : kTargets) {
        SCOPED_TRACE(static_cast<int>(target));
        const Document back = written_and_read(doc, target);
        for (const Handle h : {Handle{0xD5}, Handle{0xD7}}) {
            const auto* w = object_at<AssocObject>(back, h);
            ASSERT_NE(w, nullptr) << h;
            EXPECT_TRUE(w->body == object_at<AssocObject>(doc, h)->body) << describe(w->body);
        }
        EXPECT_EQ(light_names(back), light_names(doc));
    }
}

// The parameter-based part of an action body is read from a file of any
// version that holds it (here an AC1032 file), and the targets that hold
// that part get it.
TEST(DxfFamilyObjects, ParamBasedPartReadInEveryVersion) {
    // The header is needed here because the point of the test is the file's version. All handles
    // that aren't zero lead to E1, the object itself, so one record is enough for references that
    // resolve.
    auto read = read_text(drawing({{"HEADER", {{9, "$ACADVER"}, {1, "AC1032"}}},
                                   {"OBJECTS",
                                    {{0, "ACDBASSOCALIGNEDDIMACTIONBODY"}, {5, "E1"}, {330, "0"},
                                     {100, "AcDbAssocActionBody"}, {90, "1"}, {100, "AcDbAssocParamBasedActionBody"},
                                     {90, "3"}, {90, "4"}, {90, "1"}, {360, "E1"}, {90, "5"}, {90, "0"}, {90, "6"},
                                     {330, "E1"}, {100, "ACDBASSOCALIGNEDDIMACTIONBODY"}, {90, "7"}, {330, "0"},
                                     {330, "E1"}}}}));
    ASSERT_TRUE(read) << read.error().to_string();
    ASSERT_EQ(read->version, DwgVersion::AC1032);
    const auto* o = object_at<AssocObject>(*read, 0xE1);
    ASSERT_NE(o, nullptr);
    const auto& b = std::get<ParamBasedActionBody>(o->body);
    EXPECT_EQ(b.body_version, 1);
    // The initialiser goes by position: numbers 3 and 4, the handle list, number 5, no value
    // parameters, then the fallback number 6 and its handle. Reordering the fields of
    // AssocParamBasedPart would change what this expects without an error where the types still
    // fit.
    const AssocParamBasedPart want{3, 4, {0xE1}, 5, {}, 6, 0xE1};
    EXPECT_EQ(b.param_part, want) << describe(o->body);
    EXPECT_EQ(b.number, 7);
    // Two 330s follow the 7. The first is 0 and must still take the first place, or E1 would move
    // up into it.
    EXPECT_EQ(b.handles[1], 0xE1u);
    // The whole body is compared after the round trip, so the list can name only targets whose
    // record has the parameter-based part; AC1027 is not among them.
    for (const DwgVersion target : {DwgVersion::AC1015, DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
        SCOPED_TRACE(static_cast<int>(target));
        const Document back = written_and_read(*read, target);
        const auto* w = object_at<AssocObject>(back, 0xE1);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->body == o->body) << describe(w->body);
    }
}

// Of two code-5 pairs before the first marker of these objects the last
// gives the handle.
TEST(DxfFamilyObjects, LastHandleCodeGivesTheHandle) {
    const Document doc = read_objects({
        {0, "BLOCKMOVEACTION"}, {5, "E5"}, {5, "E6"}, {100, "AcDbEvalExpr"}, {90, "1"},
        {0, "ACDBASSOCACTION"}, {5, "E7"}, {5, "E8"}, {100, "AcDbAssocAction"}, {90, "1"},
    });
    // Nothing may stay behind under the first handle: the later pair replaces it and doesn't make
    // a second entry.
    EXPECT_EQ(object_at<EvalGraphObject>(doc, 0xE5), nullptr);
    EXPECT_NE(object_at<EvalGraphObject>(doc, 0xE6), nullptr);
    EXPECT_EQ(object_at<AssocObject>(doc, 0xE7), nullptr);
    EXPECT_NE(object_at<AssocObject>(doc, 0xE8), nullptr);
}

// The sweep and extrusion steps of a real drawing whose profiles are
// regions: their options read to the transforms, the curves' part is kept
// as read, and every target reads them back alike.
TEST(DxfFamilyObjects, RegionProfileStepsKeepTheirCurvePart) {
    std::ifstream in(kFixtures / "real-faults" / "ac1021_atmos_3dsolids_acad2009.dwg", std::ios::binary);
    ASSERT_TRUE(in.is_open());
    DwgReader reader;
    reader.file = &in;
    auto read = read_dwg(reader);
    ASSERT_TRUE(read) << read.error().to_string();
    const Document& doc = read->document;
    // The map holds pointers into the document that was read, which therefore has to stay alive
    // and unchanged until the round trips are done.
    std::map<Handle, const EvalGraphObject*> steps;
    for (const auto& [h, o] : doc.objects)
        if (const auto* e = o.get_if<EvalGraphObject>())
            if (const auto* n = std::get_if<KindOfSweep>(&e->kind); n && (n->node_kind == 12 || n->node_kind == 13)) {
                steps[h] = e;
                // The size of the kept curve part is checked first, since a step that lost it in
                // reading would also come back without it and still compare equal.
                EXPECT_NE(n->curve_bits.total_bits, 0u) << std::hex << h;
                // This is the last element of the transform. Fields in a bit stream have no marks
                // between them, so a read that started at the wrong bit would hardly give exactly
                // 1 here; the check shows that the reads before it kept their place.
                EXPECT_EQ(n->sweep_options.sweep_entity_transform.m[15], 1.0) << std::hex << h;
                EXPECT_EQ(n->sweep_options.path_entity_transform.m[15], 1.0) << std::hex << h;
            }
    // The number makes sure that the loops below have something to compare.
    EXPECT_EQ(steps.size(), 9u);
    for (const DwgVersion target : {DwgVersion::AC1018, DwgVersion::AC1021, DwgVersion::AC1024}) {
        SCOPED_TRACE(static_cast<int>(target));
        const Document back = written_and_read(doc, target);
        for (const auto& [h, e] : steps) {
            const auto* w = object_at<EvalGraphObject>(back, h);
            ASSERT_NE(w, nullptr) << std::hex << h;
            EXPECT_TRUE(w->kind == e->kind) << std::hex << h;
        }
    }
}

// The point-reference part of a compound parameter is read for every
// compound kind whose pairs go on after the parameter handles (marked, but
// in the point-reference kinds, which always hold it), and every target
// keeps it; a kind without it has none after the round trip.
TEST(DxfFamilyObjects, CompoundParameterReferencePartInEveryKind) {
    const std::vector<std::pair<int, std::string>> param = {{100, "AcDbAssocActionParam"}, {90, "0"}, {1, "P"}};
    std::vector<std::pair<int, std::string>> pairs;
    // Puts the shared action-parameter pairs between a record's head and its own pairs, the order
    // in which the record has to carry them.
    const auto add = [&](std::initializer_list<std::pair<int, std::string>> head,
                         std::initializer_list<std::pair<int, std::string>> rest) {
        pairs.insert(pairs.end(), head);
        pairs.insert(pairs.end(), param.begin(), param.end());
        pairs.insert(pairs.end(), rest);
    };
    // Traced: the shorts are 1 and 2, the count 1 takes F4 as the parameter, then 3 and 1 open the
    // reference part. Because the reference number isn't 0, a second handle F5, the number 7 and a
    // third handle F4 follow the first handle F2.
    add({{0, "ACDBASSOCCOMPOUNDACTIONPARAM"}, {5, "F1"}},
        {{100, "AcDbAssocCompoundActionParam"}, {90, "1"}, {90, "2"}, {90, "1"}, {360, "F4"}, {90, "3"}, {90, "1"},
         {330, "F2"}, {330, "F5"}, {90, "7"}, {330, "F4"}});
    // The reference number is 0 here and one handle ends the part. The next marker then starts the
    // fields of the path parameter, so reading on for further handles would run into them.
    add({{0, "ACDBASSOCPATHACTIONPARAM"}, {5, "F2"}},
        {{100, "AcDbAssocCompoundActionParam"}, {90, "1"}, {90, "0"}, {90, "0"}, {90, "5"}, {90, "0"}, {330, "F1"},
         {100, "AcDbAssocPathActionParam"}, {90, "9"}});
    add({{0, "ACDBASSOCVIEWREPHATCHMANAGER"}, {5, "F3"}},
        {{100, "AcDbAssocCompoundActionParam"}, {90, "1"}, {90, "0"}, {90, "1"}, {360, "F1"}, {90, "6"}, {90, "2"},
         {330, "F1"}, {330, "F2"}, {90, "11"}, {330, "F4"}, {100, "AcDbAssocViewRepHatchManager"}, {70, "4"},
         {90, "1"}, {160, "12"}, {160, "13"}, {90, "14"}, {330, "F2"}});
    // The pairs stop after the single parameter handle, so this is the record that must come out
    // without a reference part.
    add({{0, "ACDBASSOCCOMPOUNDACTIONPARAM"}, {5, "F4"}},
        {{100, "AcDbAssocCompoundActionParam"}, {90, "1"}, {90, "0"}, {90, "1"}, {360, "F2"}});
    // A point-reference kind holds the part by its type. The values 8, 0 and F1 are read, but
    // has_ref_part stays false, as the table of expected values below states.
    add({{0, "ACDBASSOCPOINTREFACTIONPARAM"}, {5, "F5"}},
        {{100, "AcDbAssocCompoundActionParam"}, {90, "1"}, {90, "0"}, {90, "0"}, {90, "8"}, {90, "0"}, {330, "F1"}});
    const Document doc = read_objects(pairs);
    // Gives the compound part of whatever body type the object has, or null when the object is
    // missing or its body has none. The visitor takes the body by reference, because the address
    // of a copy would be invalid as soon as the visit ends.
    const auto compound = [](const Document& d, Handle h) -> const AssocCompoundParamPart* {
        const auto* o = object_at<AssocObject>(d, h);
        if (o == nullptr) return nullptr;
        return std::visit(
            [](const auto& b) -> const AssocCompoundParamPart* {
                if constexpr (requires { b.compound; }) return &b.compound;
                return nullptr;
            },
            o->body);
    };
    struct Want {
        Handle object;
        bool has_ref_part;
        std::int16_t ref_short;
        std::int32_t ref_number;
        // In the order first, second, third reference handle. In the record the second number
        // stands between the second and the third.
        std::array<Handle, 3> handles;
        std::int32_t second_number;
    };
    for (const Want& w : std::initializer_list<Want>{{0xF1, true, 3, 1, {0xF2, 0xF5, 0xF4}, 7},
                                                     {0xF2, true, 5, 0, {0xF1, 0, 0}, 0},
                                                     {0xF3, true, 6, 2, {0xF1, 0xF2, 0xF4}, 11},
                                                     {0xF4, false, 0, 0, {0, 0, 0}, 0},
                                                     {0xF5, false, 8, 0, {0xF1, 0, 0}, 0}}) {
        SCOPED_TRACE(w.object);
        const AssocCompoundParamPart* p = compound(doc, w.object);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->has_ref_part, w.has_ref_part);
        EXPECT_EQ(p->ref_short, w.ref_short);
        EXPECT_EQ(p->ref_number, w.ref_number);
        EXPECT_EQ((std::array<Handle, 3>{p->ref_handle, p->ref_second_handle, p->ref_third_handle}), w.handles);
        EXPECT_EQ(p->ref_second_number, w.second_number);
    }
    const auto* manager = object_at<AssocObject>(doc, 0xF3);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(std::get<ViewRepHatchManager>(manager->body).manager_entries.size(), 1u);
    // A path number of 9 also proves that the reference part before it was read to its exact end.
    EXPECT_EQ(std::get<PathActionParam>(object_at<AssocObject>(doc, 0xF2)->body).path_number, 9);
    for (const DwgVersion target : kTargets) {
        SCOPED_TRACE(static_cast<int>(target));
        const Document back = written_and_read(doc, target);
        // The view-representation hatch manager is not written to DWG.
        for (const Handle h : {Handle{0xF1}, Handle{0xF2}, Handle{0xF4}, Handle{0xF5}}) {
            const auto* w = object_at<AssocObject>(back, h);
            ASSERT_NE(w, nullptr) << h;
            // The whole body is compared, so this covers the fields of the concrete kind, such as
            // the path number, along with the shared compound part.
            EXPECT_TRUE(w->body == object_at<AssocObject>(doc, h)->body)
                << h << "\n  read    " << describe(object_at<AssocObject>(doc, h)->body) << "\n  written "
                << describe(w->body);
        }
    }
}

// An array parameter item keeps from its DXF pairs whether it is placed by
// a point and the handle of its own before the flagged one; the targets keep
// what their record holds: the values (the point as the first three), the
// flags and the flagged handle.
TEST(DxfFamilyObjects, ArrayParameterItemsKeepPlacementAndOwnHandle) {
    // The second 90 after the common marker is the number of items. In the first item the last 90
    // is 16, and two handles follow the point; in the second it is 0, and one handle follows the
    // sixteen reals. The handle's place alone doesn't say which of the two fields it fills.
    std::vector<std::pair<int, std::string>> pairs = {
        {0, "ACDBASSOCARRAYPATHPARAMETERS"}, {5, "F6"}, {100, "AcDbAssocArrayParameters"},
        {100, "AcDbAssocArrayCommonParameters"}, {90, "2"}, {90, "2"}, {1, "items"},
        // placed by a point, own and flagged handles
        {90, "1"}, {90, "2"}, {90, "3"}, {90, "4"}, {90, "16"}, {11, "1.5"}, {21, "2.5"}, {31, "3.5"},
        {330, "F7"}, {330, "F6"},
        // placed by a transform, own handle only
        {90, "5"}, {90, "6"}, {90, "7"}, {90, "8"}, {90, "0"}};
    // Quarters are exact both in a double and in the six decimals std::to_string writes, so 0.25
    // to 15.25 can be compared without a tolerance.
    for (int i = 0; i < 16; ++i) pairs.push_back({40, std::to_string(i + 0.25)});
    // The three numbers 21 to 23 stand behind the last item and belong to the record. The small
    // compound parameter F7 is added so that the items' own handle leads to an object in the
    // drawing.
    pairs.insert(pairs.end(), {{330, "F7"}, {90, "21"}, {90, "22"}, {90, "23"},
                               {0, "ACDBASSOCCOMPOUNDACTIONPARAM"}, {5, "F7"}, {100, "AcDbAssocActionParam"},
                               {90, "0"}, {1, ""}, {100, "AcDbAssocCompoundActionParam"}, {90, "0"}, {90, "0"},
                               {90, "0"}});
    const Document doc = read_objects(pairs);
    const auto* o = object_at<AssocObject>(doc, 0xF6);
    ASSERT_NE(o, nullptr);
    const auto& a = std::get<ArrayParameters>(o->body);
    ASSERT_EQ(a.items.size(), 2u);
    EXPECT_TRUE(a.items[0].has_position);
    // A point fills just the first three of the values a transform would use, which lets both
    // forms share one array.
    EXPECT_EQ((std::array<double, 3>{a.items[0].values[0], a.items[0].values[1], a.items[0].values[2]}),
              (std::array<double, 3>{1.5, 2.5, 3.5}));
    EXPECT_TRUE(a.items[0].has_own_handle);
    EXPECT_EQ(a.items[0].own_handle, 0xF7u);
    EXPECT_EQ(a.items[0].item_handle, 0xF6u);
    EXPECT_FALSE(a.items[1].has_position);
    EXPECT_EQ(a.items[1].values[15], 15.25);
    EXPECT_TRUE(a.items[1].has_own_handle);
    EXPECT_EQ(a.items[1].own_handle, 0xF7u);
    // With one 330 and no flag the handle counts as the item's own, and the flagged handle stays
    // 0.
    EXPECT_EQ(a.items[1].item_handle, 0u);
    EXPECT_EQ(a.trailing_numbers, (std::array<std::int32_t, 3>{21, 22, 23}));
    for (const DwgVersion target : kTargets) {
        SCOPED_TRACE(static_cast<int>(target));
        const Document back = written_and_read(doc, target);
        const auto* w = object_at<AssocObject>(back, 0xF6);
        ASSERT_NE(w, nullptr);
        const auto& b = std::get<ArrayParameters>(w->body);
        // The sizes must agree before the loop, because it indexes both lists with the same
        // number.
        ASSERT_EQ(b.items.size(), a.items.size());
        // The items are compared field by field instead of as a whole. Whether an item was placed
        // by a point and its own handle are not part of what the targets store, so comparing whole
        // items would ask for more than the file holds.
        for (std::size_t i = 0; i < a.items.size(); ++i) {
            EXPECT_EQ(b.items[i].numbers, a.items[i].numbers);
            EXPECT_EQ(b.items[i].item_flags, a.items[i].item_flags);
            EXPECT_EQ(b.items[i].values, a.items[i].values);
            EXPECT_EQ(b.items[i].item_handle, a.items[i].item_handle);
        }
        EXPECT_EQ(b.trailing_numbers, a.trailing_numbers);
    }
}
