// Render settings, environments and backgrounds: the class versions each
// version stores, the predefined flag where a version has it, the mental-ray
// values by their codes, the fog colour bytes at any bit position, and every
// kind written under its class and read back in every target (the image
// environment also under the older class name it was read under).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "classes/class_collection.hpp"
#include "io/dwg/records/handle_walk.hpp"
#include "io/dwg/records/objects/named/render_setting_fields.hpp"
#include "io/dwg/records/objects/named_objects.hpp"
#include "records/support/record_harness.hpp"

using namespace tessark;
using namespace tessark::test;

namespace {

constexpr Handle kObject = 0x240;
constexpr Handle kOwner = 0x1C0;

// The strings stream of AC1021 and later holds each text as an RS length
// and its UTF-16 units: `n` empty texts.
KnownBits empty_texts(int n) {
    KnownBits k;
    for (int i = 0; i < n; ++i) k.raw(0, 2);
    return k;
}

// Reads `main` (and `strings`) through `fields` into a fresh K; `used` is
// the number of main-stream bits the fields took.
template <class K, class Fields>
K read_known(DwgVersion v, const KnownBits& main, const KnownBits& strings, Fields&& fields, std::uint64_t& used) {
    const RecordContext ctx = context_for(v);
    const WrittenBody body = body_of(main, {}, strings);
    ObjectReader r = reader_over(body, ctx);
    RecordReadCodec c(r, ctx);
    K out{};
    fields(c, out);
    used = r.main.position();
    return out;
}

// The shared part after its class version, texts in the strings stream:
// the four flags (fog on, fog background off, back faces on, image off),
// then the display index 7.
KnownBits common_after_version(KnownBits k) { return k.bits("1010").bl(7); }

TEST(RenderSettings, ClassVersionAndPredefinedFlagAsEachVersionStoresThem) {
    const struct {
        const char* name;
        bool rapid;
        DwgVersion version;
        std::int32_t stored;
        std::int32_t held;
        bool inner_flag;  // the plain kind's flag after the display index
    } cases[] = {
        {"plain AC1027 reads 2, holds 1", false, DwgVersion::AC1027, 2, 1, true},
        {"plain AC1032 reads 3, holds 2", false, DwgVersion::AC1032, 3, 2, true},
        {"plain AC1024 holds what it reads, no flag", false, DwgVersion::AC1024, 2, 2, false},
        {"rapid AC1027 reads 1, holds 2", true, DwgVersion::AC1027, 1, 2, false},
        {"rapid AC1032 reads 1, holds 1", true, DwgVersion::AC1032, 1, 1, false},
        {"rapid AC1024 reads 2, holds 2", true, DwgVersion::AC1024, 2, 2, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        KnownBits main = common_after_version(KnownBits().bl(t.stored));
        if (t.inner_flag) main.bits("1");
        std::uint64_t used = 0;
        if (t.rapid) {
            for (int i = 1; i <= 6; ++i) main.bl(i);
            main.bd(0.5).bd(1.0).bits("1");  // filter width and height; the predefined flag comes last
            const auto k = read_known<RapidRtRenderSettings>(
                t.version, main, empty_texts(3), [](auto& c, auto& x) { rapid_rt_render_settings_fields(c, x); },
                used);
            EXPECT_EQ(k.common.class_version, t.held);
            EXPECT_TRUE(k.common.is_predefined);
            EXPECT_EQ(k.common.display_index, 7);
            EXPECT_EQ(k.values, (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
            EXPECT_EQ(k.filter_width, 0.5);
            EXPECT_EQ(k.filter_height, 1.0);
        } else {
            const auto k = read_known<RenderSettings>(
                t.version, main, empty_texts(3), [](auto& c, auto& x) { render_settings_fields(c, x); }, used);
            EXPECT_EQ(k.common.class_version, t.held);
            EXPECT_EQ(k.common.is_predefined, t.inner_flag);
            EXPECT_TRUE(k.common.fog_enabled);
            EXPECT_FALSE(k.common.fog_background_enabled);
            EXPECT_TRUE(k.common.backfaces_enabled);
            EXPECT_EQ(k.common.display_index, 7);
        }
        EXPECT_EQ(used, main.text().size()) << "the fields end where the record's bits end";
    }
}

TEST(RenderSettings, WrittenClassVersionFollowsTheTarget) {
    const struct {
        bool rapid;
        DwgVersion target;
        std::int32_t written;
        bool inner_flag;
    } cases[] = {
        {true, DwgVersion::AC1027, 1, false},  {true, DwgVersion::AC1024, 2, false},
        {true, DwgVersion::AC1032, 2, false},  {false, DwgVersion::AC1027, 3, true},
        {false, DwgVersion::AC1032, 3, true},  {false, DwgVersion::AC1024, 2, false},
        {false, DwgVersion::AC1015, 2, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(std::string(t.rapid ? "rapid to " : "plain to ") + std::string(display_dwg_version(t.target)));
        RenderSettingsCommon common;
        common.class_version = 2;
        common.display_index = 7;
        common.fog_enabled = common.backfaces_enabled = true;
        common.is_predefined = true;
        KnownBits want = common_after_version(KnownBits().bl(t.written));
        if (t.inner_flag) want.bits("1");
        // Before AC1021 the three empty texts are BS 0 in the main stream.
        if (t.target < DwgVersion::AC1021) want = KnownBits().bl(t.written).bs(0).bits("1010").bs(0).bs(0).bl(7);
        WrittenBody w;
        if (t.rapid) {
            RapidRtRenderSettings k;
            k.common = common;
            w = write_streams(t.target, [&](RecordWriteCodec& c) { rapid_rt_render_settings_fields(c, k); });
            for (int i = 0; i < 6; ++i) want.bl(0);
            want.bd(0.0).bd(0.0).bits("1");
        } else {
            RenderSettings k;
            k.common = common;
            w = write_streams(t.target, [&](RecordWriteCodec& c) { render_settings_fields(c, k); });
        }
        EXPECT_EQ(bit_text(w.data, w.data_bits), want.text());
    }
}

// The mental-ray values in record order, each with its code, as the
// record stores them.
constexpr std::string_view kMentalRayCodes =
    "BL BL BL BS BD BD BD BD BD BD BS B B BL BL BL B BL B BD BL BL BL BL B BL B B B BD BD BD BS BS BD BS BS B T BL "
    "BS BL B BD";

TEST(RenderSettings, MentalRayValuesReadByTheirCodes) {
    // Value i (from 1) holds i, a bit 1, the text "x"; AC1018 keeps the
    // text in the main stream, its length counting the closing zero.
    KnownBits main = KnownBits().bl(1).bs(0).bits("0000").bs(0).bs(0).bl(0);
    std::vector<std::string> codes;
    for (std::size_t at = 0; at < kMentalRayCodes.size();) {
        const std::size_t end = std::min(kMentalRayCodes.find(' ', at), kMentalRayCodes.size());
        codes.emplace_back(kMentalRayCodes.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(codes.size(), kMentalRayValueCount);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const auto n = static_cast<std::int16_t>(i + 1);
        if (codes[i] == "BL") main.bl(n);
        if (codes[i] == "BS") main.bs(n);
        if (codes[i] == "BD") main.bd(n + 0.25);
        if (codes[i] == "B") main.bits("1");
        if (codes[i] == "T") main.bs(2).byte('x').byte(0);
    }
    std::uint64_t used = 0;
    const auto k = read_known<MentalRayRenderSettings>(
        DwgVersion::AC1018, main, {}, [](auto& c, auto& x) { mental_ray_render_settings_fields(c, x); }, used);
    EXPECT_EQ(used, main.text().size());
    EXPECT_EQ(k.text, "x");
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE("value " + std::to_string(i + 1) + " " + codes[i]);
        const double want = codes[i] == "B" ? 1.0 : codes[i] == "T" ? 0.0 : codes[i] == "BD" ? i + 1.25 : i + 1.0;
        EXPECT_EQ(k.values[i], want);
    }
    // And written back as read.
    const WrittenBody w = write_streams(DwgVersion::AC1018, [&](RecordWriteCodec& c) {
        mental_ray_render_settings_fields(c, k);
    });
    EXPECT_EQ(bit_text(w.data, w.data_bits), main.text());
}

TEST(RenderSettings, FogColourBytesFollowTheTwoFogBitsAtAnyPosition) {
    KnownBits main = KnownBits().bl(1).bits("10").byte(0x12).byte(0x34).byte(0x56);
    main.bd(0.0).bd(1.0).bd(2.5).bd(0.0).bits("1").bs(0);
    std::uint64_t used = 0;
    const auto k = read_known<RenderEnvironment>(
        DwgVersion::AC1018, main, {}, [](auto& c, auto& x) { render_environment_fields(c, x); }, used);
    EXPECT_EQ(used, main.text().size());
    EXPECT_TRUE(k.fog_enabled);
    EXPECT_FALSE(k.fog_background_enabled);
    EXPECT_EQ(k.fog_color, (std::array<std::uint8_t, 3>{0x12, 0x34, 0x56}));
    EXPECT_EQ(k.fog_density_far, 1.0);
    EXPECT_EQ(k.fog_distance_near, 2.5);
    EXPECT_TRUE(k.environment_image_enabled);
}

// --- whole records ---------------------------------------------------------------

NamedObject named(NamedObjectKind kind, std::string class_name = {}) {
    NamedObject o;
    o.handle = kObject;
    o.owner_handle = kOwner;
    o.links.reactors = {kOwner};
    o.kind = std::move(kind);
    o.class_name = std::move(class_name);
    return o;
}

RenderSettingsCommon sample_common() {
    RenderSettingsCommon s;
    s.class_version = 1;
    s.name = "Draft";
    s.fog_background_enabled = true;
    s.environment_image_enabled = true;
    s.environment_image_file_name = "sky.png";
    s.description = "quick preview";
    s.display_index = 3;
    s.is_predefined = true;
    return s;
}

struct KindCase {
    std::string_view class_name;
    NamedObjectKind kind;
};

std::vector<KindCase> every_kind() {
    std::vector<KindCase> out;
    out.push_back({"RENDERSETTINGS", RenderSettings{sample_common()}});
    MentalRayRenderSettings m;
    m.common = sample_common();
    for (std::size_t i = 0; i < kMentalRayValueCount; ++i) m.values[i] = i % 3 == 0 ? 1.0 : 0.0;
    m.values[4] = 0.125;  // a BD
    m.values[38] = 0.0;   // the text's slot
    m.text = "photon map";
    out.push_back({"MENTALRAYRENDERSETTINGS", m});
    RapidRtRenderSettings r{sample_common(), {1, 2, 3, 4, 5, 6}, 1.5, 1.5};
    r.common.class_version = 2;
    out.push_back({"RAPIDRTRENDERSETTINGS", r});
    out.push_back({"GRADIENT_BACKGROUND", GradientBackground{1, 0x00FF0000, 0x0000FF00, 0x000000FF, 0.5, 0.25, 0.1}});
    out.push_back({"GROUND_PLANE_BACKGROUND", GroundPlaneBackground{1, {1, 2, 3, 4, 5, 6}}});
    out.push_back({"RAPIDRTRENDERENVIRONMENT", RapidRtRenderEnvironment{1, true, "studio.exr", 0.75, true, kOwner}});
    out.push_back({"IMAGE_BACKGROUND", ImageBackground{1, "photo.jpg", true, false, true, {0.5, -0.5}, {2, 3}}});
    out.push_back({"SKYLIGHT_BACKGROUND", SkylightBackground{1, kOwner}});
    out.push_back({"SOLID_BACKGROUND", SolidBackground{1, 0x00808080}});
    out.push_back({"RENDERENTRY", RenderEntry{1, "out.png", "Medium", "Front", 640, 480,
                                              {2026, 12, 5, 18, 6, 54, 0}, {2026, 12, 5, 18, 7, 1, 9}, 7.5,
                                              {1, 0, 2, 0, 3}}});
    out.push_back({"RENDERENVIRONMENT",
                   RenderEnvironment{1, true, false, {10, 20, 30}, 0.0, 100.0, 1.0, 50.0, true, "fog.png"}});
    out.push_back({"RENDERGLOBAL", RenderGlobal{1, 0, 1, true, "render.png", 800, 600, true, false}});
    return out;
}

// What a target keeps of a value: the predefined flag of the plain and
// mental-ray kinds only from AC1027.
NamedObjectKind as_target_keeps(NamedObjectKind k, DwgVersion v) {
    if (v >= DwgVersion::AC1027) return k;
    if (auto* s = std::get_if<RenderSettings>(&k)) s->common.is_predefined = false;
    if (auto* s = std::get_if<MentalRayRenderSettings>(&k)) s->common.is_predefined = false;
    return k;
}

TEST(RenderRecords, EveryKindWrittenUnderItsClassAndReadBackInEveryTarget) {
    for (const DwgVersion v : kTargets)
        for (const KindCase& t : every_kind()) {
            SCOPED_TRACE(std::string(t.class_name) + " " + std::string(display_dwg_version(v)));
            const Document d = document_for(v);
            const NonGraphicalObject object(named(t.kind));
            ObjectWriter w = writer_for(d);
            ASSERT_TRUE(object_is_writable(w, object));
            write_nongraphical_object(w, object);
            ASSERT_EQ(w.map_entries.size(), 1u);
            EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(d, t.class_name));
            const DecodeOutput out = read_as_drawing(d, w);
            ASSERT_EQ(out.objects.size(), 1u);
            const NamedObject* back = out.objects[0].second.get_if<NamedObject>();
            ASSERT_NE(back, nullptr) << "kept as " << record_kind_label(out.objects[0].second);
            EXPECT_EQ(back->kind, as_target_keeps(t.kind, v));
            EXPECT_EQ(back->handle, kObject);
            EXPECT_EQ(back->owner_handle, kOwner);
            EXPECT_EQ(back->links.reactors, std::vector<Handle>{kOwner});
            EXPECT_TRUE(back->class_name.empty());
        }
}

// An image environment read under the older name "IBL_BACKGROUND" keeps the
// name and is written under it again; an output without that class writes
// it under the kind's own class.
TEST(RenderRecords, ImageEnvironmentKeepsTheClassNameItWasReadUnder) {
    const RapidRtRenderEnvironment env{1, true, "hdr.exr", 0.5, false, kOwner};
    for (const DwgVersion v : kTargets) {
        SCOPED_TRACE(display_dwg_version(v));
        Document d = document_for(v);
        ClassRecord ibl = *find_class(d.classes, "RAPIDRTRENDERENVIRONMENT");
        ibl.dxf_name = "IBL_BACKGROUND";
        ibl.class_number = static_cast<std::int16_t>(d.classes.largest_number() + 1);
        d.classes.insert(ibl);

        // A record of the older class, read as a drawing reads it.
        ObjectWriter first = writer_for(d);
        write_nongraphical_object(first, NonGraphicalObject(named(env, "IBL_BACKGROUND")));
        ASSERT_EQ(first.map_entries.size(), 1u);
        EXPECT_EQ(record_type(first, first.map_entries[0].offset, v), class_number(d, "IBL_BACKGROUND"));
        const DecodeOutput out = read_as_drawing(d, first);
        ASSERT_EQ(out.objects.size(), 1u);
        const NamedObject* back = out.objects[0].second.get_if<NamedObject>();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->class_name, "IBL_BACKGROUND");
        EXPECT_EQ(back->kind, NamedObjectKind(env));

        // Written again: under the same class.
        ObjectWriter again = writer_for(d);
        write_nongraphical_object(again, out.objects[0].second);
        ASSERT_EQ(again.map_entries.size(), 1u);
        EXPECT_EQ(record_type(again, again.map_entries[0].offset, v), class_number(d, "IBL_BACKGROUND"));
        EXPECT_EQ(again.output, first.output);

        // Into an output that lacks it: under the kind's own class.
        const Document plain = document_for(v);
        ObjectWriter w = writer_for(plain);
        write_nongraphical_object(w, out.objects[0].second);
        ASSERT_EQ(w.map_entries.size(), 1u);
        EXPECT_EQ(record_type(w, w.map_entries[0].offset, v), class_number(plain, "RAPIDRTRENDERENVIRONMENT"));
    }
}

TEST(RenderRecords, HandlesOfTheKindsAreRenumbered) {
    for (NamedObjectKind k : {NamedObjectKind(RapidRtRenderEnvironment{1, true, "", 0, false, 0x31}),
                              NamedObjectKind(SkylightBackground{1, 0x31})}) {
        NamedObject n;
        n.owner_handle = 0x30;
        n.kind = std::move(k);
        NonGraphicalObject object(std::move(n));
        std::vector<Handle> seen;
        auto rewrite = [&](Handle& h, std::uint8_t, ReferenceTarget) {
            seen.push_back(h);
            h = 0x99;
        };
        for_each_object_reference(object, HandleVisitor(rewrite));
        EXPECT_EQ(seen, (std::vector<Handle>{0x30, 0x31}));
        std::visit(
            [](const auto& x) {
                if constexpr (requires { x.background; }) {
                    EXPECT_EQ(x.background, 0x99u);
                }
                if constexpr (requires { x.sun; }) {
                    EXPECT_EQ(x.sun, 0x99u);
                }
            },
            object.get_if<NamedObject>()->kind);
    }
}

}  // namespace
