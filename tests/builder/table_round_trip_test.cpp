// The table records of every fixture, written for every target version with
// the records' one field description and read back with it.
#include <gtest/gtest.h>

#include "builder_support.hpp"
#include "table_codec_support.hpp"

using namespace tessark;
using namespace builder_test;

namespace {

// These checks rely on DwgVersion values ascending with the release, so a field expected from
// AC1015 on is expected in every later target too.
bool r2000(DwgVersion v) { return v >= DwgVersion::AC1015; }
bool r2004(DwgVersion v) { return v >= DwgVersion::AC1018; }
bool r2007(DwgVersion v) { return v >= DwgVersion::AC1021; }

// The trio as a record of that version can hold it.
TableEntryFlags flags_after(TableEntryFlags f, DwgVersion v) {
    // Before AC1021 the flags come back as they went in. From AC1021 the two xref flags share one
    // value: with either of them set the result is {true, true, true}, with neither it is {true,
    // false, false}.
    if (!r2007(v)) return f;
    const bool x = f.xref_resolved || f.xref_dependent;
    return {true, x, x};
}

struct Loaded {
    std::string name;
    Document doc;
    ObjectHandleMap handles;  // the file's records
};

const std::vector<Loaded>& documents() {
    // The static local parses the fixtures once, on the first call, and the tests then share the
    // same const documents. A test must copy an entry before changing it.
    static const std::vector<Loaded> docs = [] {
        std::vector<Loaded> out;
        for (const std::string& name : fixture_names()) {
            auto r = read_bytes(file_bytes(dwg_fixture(name)));
            if (!r) {
                // A fixture that does not read fails the running test but leaves the others
                // usable. ASSERT_TRUE would not compile here, because it returns void and this
                // lambda returns a vector.
                ADD_FAILURE() << name << ": " << r.error().to_string();
                continue;
            }
            out.push_back({name, std::move(r->document), r->object_section->handle_map});
        }
        return out;
    }();
    return docs;
}

}  // namespace

TEST(TableRoundTrip, Layers) {
    for (const Loaded& f : documents())
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(f.name + " " + std::string(display_dwg_version(v)));
            const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
            for (const auto& [key, l] : f.doc.layers.entries) {
                // A layer names its line type while the record refers to it by handle. A name that
                // is not in the table is written as handle 0.
                const LineType* lt = f.doc.line_types.get(l.line_type);
                const LayerRecord image = layer_record(l, lt ? lt->handle : 0, l.material, ctx);
                const LayerRecord back = codec_round_trip(image, v, [](auto& c, auto& k) { layer_fields(c, k); });
                // The bool multiplies as 0 or 1: the word must survive from AC1015 on and must
                // read back as 0 before that.
                EXPECT_EQ(back.flags_word, image.flags_word * r2000(v));
                Layer got = layer_entry(back);
                got.handle = l.handle;
                // The record gives back only a handle, so the name is restored when that handle is
                // the one written. Otherwise "?" takes its place and makes the comparison below
                // fail.
                got.line_type = back.line_type == (lt ? lt->handle : 0) ? l.line_type : "?";
                // Transparency and description are taken from the source, as the handle is, so
                // this test does not check them.
                got.transparency = l.transparency;
                got.description = l.description;
                Layer want = l;
                // Before AC1015 these three properties are expected at fixed values, whatever the
                // source layer held.
                if (!r2000(v)) {
                    want.plotted = true;
                    want.line_weight = LineWeight::default_weight();
                    want.plot_style = 0;
                }
                // A weight with index 31 is expected back as the default weight. This comes after
                // the version step above, which may already have replaced the weight.
                if (lineweight_to_dwg_index(want.line_weight) == 31) want.line_weight = LineWeight::default_weight();
                if (!r2007(v)) want.material = 0;
                EXPECT_EQ(got, want) << l.name;
            }
        }
}

TEST(TableRoundTrip, TextStylesLineTypesAppIds) {
    for (const Loaded& f : documents())
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(f.name + " " + std::string(display_dwg_version(v)));
            const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
            for (const auto& [key, s] : f.doc.text_styles.entries) {
                const auto back = codec_round_trip(text_style_record(s), v,
                                                   [](auto& c, auto& k) { text_style_fields(c, k); });
                TextStyle got = text_style_entry(back);
                TextStyle want = s;
                want.xref_dependent = false;
                // A last height of 0 or less is expected back as 2.5, while 3 stays 3. The negated
                // form also catches NaN, which `<= 0` would let through.
                if (!(want.last_height > 0)) want.last_height = 2.5;
                got.handle = s.handle;
                // The annotative mark and the font name are copied from the source, so the
                // equality below covers the remaining fields only.
                got.annotative = s.annotative;
                got.font_name = s.font_name;
                EXPECT_EQ(got, want) << s.name;
            }
            for (const auto& [key, t] : f.doc.line_types.entries) {
                const LineTypeRecord image = line_type_record(t, ctx);
                const auto back = codec_round_trip(image, v, [](auto& c, auto& k) { line_type_fields(c, k); });
                LineTypeRecord image_read = image;
                image_read.flags = flags_after(image.flags, v);
                // The records are compared before they become entries, so a fault in the codec
                // shows apart from one in line_type_entry.
                EXPECT_EQ(back, image_read);
                LineType got = line_type_entry(back, ctx);
                got.handle = t.handle;
                got.flags = t.flags;
                LineType want = t;
                want.xref_dependent = false;
                // The entry is expected with alignment 'A' even where the source held something
                // else.
                want.alignment = 'A';
                EXPECT_EQ(got, want) << t.name;
            }
            for (const auto& [key, a] : f.doc.app_ids.entries) {
                const auto back = codec_round_trip(app_id_record(a), v, [](auto& c, auto& k) { app_id_fields(c, k); });
                // The written name is the sanitized one, so the result is held against that and
                // not against a.name.
                EXPECT_EQ(back.name, sanitize_app_id_name(a.name));
            }
        }
}

TEST(TableRoundTrip, BlockHeaders) {
    for (const Loaded& f : documents())
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(f.name + " " + std::string(display_dwg_version(v)));
            for (const auto& [key, b] : f.doc.block_records.entries) {
                const BlockHeaderRecord image = block_header_record(b, b.entities, b.base_point);
                const auto back = codec_round_trip(image, v, [](auto& c, auto& k) { block_header_fields(c, k); });
                // Neither kind of xref block is expected to list its entities, even when the
                // source block has some.
                const bool listed = !b.is_xref && !b.is_xref_overlaid;
                // From AC1018 the record carries the whole list; before that, only its two ends.
                // Entities {0x30, 0x31, 0x35} come back as all three in AC1018, but in AC1015 as
                // an empty list with first 0x30 and last 0x35. An empty block gives 0 for both
                // ends.
                EXPECT_EQ(back.owned, r2004(v) && listed ? b.entities : std::vector<Handle>{});
                if (!r2004(v) && listed) {
                    EXPECT_EQ(back.first_entity, b.entities.empty() ? 0 : b.entities.front());
                    EXPECT_EQ(back.last_entity, b.entities.empty() ? 0 : b.entities.back());
                }
                BlockRecord got = block_record_entry(back);
                got.handle = b.handle;
                // The entity handles were checked on the record above, and the older layouts
                // cannot return the full list, so the entry takes them from the source.
                got.entities = b.entities;
                BlockRecord want = b;
                if (!r2000(v)) {
                    want.description.clear();
                    want.preview_data.clear();
                    want.insert_handles.clear();
                    want.insert_count_bytes.clear();
                    want.layout_handle = 0;
                }
                // Before AC1021 these fields are expected at fixed values: no units, explodable,
                // scaling 0.
                if (!r2007(v)) {
                    want.insert_units = 0;
                    want.explodable = true;
                    want.block_scaling = 0;
                }
                EXPECT_EQ(got, want) << b.name;
            }
        }
}

TEST(TableRoundTrip, ViewsUcssVPortsDimStylesViewportEntityHeaders) {
    for (const Loaded& f : documents())
        for (DwgVersion v : kTargets) {
            SCOPED_TRACE(f.name + " " + std::string(display_dwg_version(v)));
            const RecordContext ctx = make_record_context(v, Encoding::Windows1252);
            for (const auto& [key, view] : f.doc.views.entries) {
                // Views go through the codec as they are, with no separate record type, and the
                // read starts from a default View.
                View got = codec_round_trip(view, v, [](auto& c, auto& k) { view_fields(c, k); });
                got.handle = view.handle;
                View want = view;
                want.flags = flags_after(want.flags, v);
                // This step must precede the next one: clearing ucs_associated here is what sends
                // older versions into the reset of the UCS fields.
                if (!r2000(v)) {
                    want.render_mode = 0;
                    want.ucs_associated = false;
                }
                // A view without an associated UCS is expected with default UCS values in every
                // version, so values the source kept beside a cleared flag do not survive.
                if (!want.ucs_associated) {
                    const View d;
                    want.ucs_origin = d.ucs_origin;
                    want.ucs_x_axis = d.ucs_x_axis;
                    want.ucs_y_axis = d.ucs_y_axis;
                    want.ucs_elevation = d.ucs_elevation;
                    want.ucs_ortho_type = d.ucs_ortho_type;
                    want.named_ucs = want.base_ucs = 0;
                }
                if (!r2007(v)) {
                    const View d;
                    want.use_default_lights = d.use_default_lights;
                    want.default_lighting_type = d.default_lighting_type;
                    want.brightness = d.brightness;
                    want.contrast = d.contrast;
                    want.ambient_color = d.ambient_color;
                    want.camera_plottable = false;
                    want.background = want.visual_style = want.sun = want.live_section = 0;
                }
                EXPECT_EQ(got, want) << view.name;
            }
            for (const auto& [key, u] : f.doc.ucss.entries) {
                Ucs got = codec_round_trip(u, v, [](auto& c, auto& k) { ucs_fields(c, k); });
                got.handle = u.handle;
                Ucs want = u;
                want.flags = flags_after(want.flags, v);
                // Before AC1015 the elevation, both orthographic types and both UCS references are
                // expected as 0; name, flags and the remaining fields must still match.
                if (!r2000(v)) {
                    want.elevation = 0;
                    want.ortho_view_type = want.ortho_type = 0;
                    want.base_ucs = want.named_ucs = 0;
                }
                EXPECT_EQ(got, want) << u.name;
            }
            for (const auto& [key, port] : f.doc.vports.entries) {
                // The read starts from vport_reading_start() and not from a plain record, so
                // fields that a layout lacks keep the values set there.
                const auto back = codec_round_trip(vport_record(port), v, [](auto& c, auto& k) { vport_fields(c, k); },
                                                   vport_reading_start());
                VPort got = vport_entry(back);
                got.handle = port.handle;
                VPort want = port;
                // The ratio is held to a tolerance that grows with its size: 1e-12 up to 1, and
                // 4e-12 for a ratio of 4. It is then copied, because the equality at the end is
                // exact.
                EXPECT_NEAR(got.aspect_ratio, want.aspect_ratio, 1e-12 * std::max(1.0, std::abs(want.aspect_ratio)));
                got.aspect_ratio = want.aspect_ratio;
                got.extra_real = want.extra_real;
                want.flags = flags_after(want.flags, v);
                const VPort d;
                if (!r2000(v)) {
                    want.render_mode = 0;
                    want.reserved_bit = false;
                    // Unlike the other fields reset here, this one is expected to be true before
                    // AC1015.
                    want.ucs_per_viewport = true;
                    want.ucs_origin = d.ucs_origin;
                    want.ucs_x_axis = d.ucs_x_axis;
                    want.ucs_y_axis = d.ucs_y_axis;
                    want.ucs_elevation = 0;
                    want.ucs_ortho_type = 0;
                    want.named_ucs = want.base_ucs = 0;
                }
                if (!r2007(v)) {
                    want.use_default_lights = true;
                    want.default_lighting_type = 1;
                    want.brightness = want.contrast = 0;
                    want.ambient_color = Color::index(250);
                    // Only the flag at index 1 is expected to be set; the other three are cleared.
                    for (int i = 0; i < 4; ++i) want.grid_flags[i] = i == 1;
                    want.grid_major = 5;
                    want.background = want.visual_style = want.sun = 0;
                }
                EXPECT_EQ(got, want) << port.name;
            }
            for (const auto& [key, s] : f.doc.dim_styles.entries) {
                // A second trip through the same layout changes nothing.
                const DimStyleRecord image = dim_style_record(s, ctx);
                const auto back = codec_round_trip(image, v, [](auto& c, auto& k) { dim_style_fields(c, k); },
                                                   dim_style_reading_start(ctx));
                // The first trip may lose what the layout cannot hold, so `once` is not compared
                // with the source yet. It becomes the input of the second trip, which has to
                // return it unchanged.
                DimStyle once = dim_style_entry(back);
                const auto again = codec_round_trip(dim_style_record(once, ctx), v,
                                                    [](auto& c, auto& k) { dim_style_fields(c, k); },
                                                    dim_style_reading_start(ctx));
                EXPECT_EQ(dim_style_entry(again), once) << s.name;
                // Written for the source's own layout, the style comes back whole.
                if (stream_format_family(f.doc.version) == stream_format_family(v) && f.handles.contains(s.handle)) {
                    // Styles whose handle is not in the file's own map are held only to the stable
                    // second trip above.
                    DimStyle got = once;
                    got.handle = s.handle;
                    // The text style name and the annotative mark are taken from the source, so
                    // the comparison does not test them.
                    got.text_style_name = s.text_style_name;
                    got.annotative = s.annotative;
                    DimStyle want = s;
                    want.flags = flags_after(want.flags, v);
                    EXPECT_EQ(got, want) << s.name;
                }
            }
            for (const auto& [key, h] : f.doc.vp_ent_headers.entries) {
                // These headers need no adjustment for any version: apart from the handle, every
                // field must come back equal in all targets.
                ViewportEntityHeader got = codec_round_trip(h, v, [](auto& c, auto& k) { vp_ent_hdr_fields(c, k); });
                got.handle = h.handle;
                EXPECT_EQ(got, h);
            }
        }
}
