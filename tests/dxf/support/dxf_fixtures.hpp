#pragma once
// The real DXF drawings and what is known of them: the fixture list, the
// independent reader's counts, the DXF name of an entity, and the table
// entries and blocks of a document as comparable texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entities/entity.hpp"
#include "io/dxf/reader/section_reader.hpp"

namespace dxf_test {

inline const std::filesystem::path kFixtures = TESSARK_FIXTURES_DIR;

// The DXF fixture files by name; fails (not skips) when the folder is missing.
inline std::vector<std::string> dxf_fixtures() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kFixtures / "dxf", ec))
        if (e.path().extension() == ".dxf") names.push_back(e.path().filename().string());
    if (names.empty()) ADD_FAILURE() << "no DXF fixtures in " << kFixtures;
    std::sort(names.begin(), names.end());
    return names;
}

inline tessark::Result<tessark::Document> read_fixture(const std::string& name) {
    return tessark::read_dxf_file((kFixtures / "dxf" / name).string());
}

using Counts = std::map<std::string, std::uint64_t>;

// file -> scope -> name -> count, from expected/dxf-counts.tsv.
inline std::map<std::string, std::map<std::string, Counts>> expected_counts() {
    std::map<std::string, std::map<std::string, Counts>> out;
    std::ifstream in(kFixtures / "expected" / "dxf-counts.tsv");
    if (!in) ADD_FAILURE() << "missing dxf-counts.tsv";
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, scope, name, count;
        std::getline(fields, file, '\t');
        std::getline(fields, scope, '\t');
        std::getline(fields, name, '\t');
        std::getline(fields, count, '\t');
        out[file][scope][name] += std::stoull(count);
    }
    return out;
}

// The DXF record name of an entity, as the counts name it: every dimension
// kind but the arc and large radial ones is a DIMENSION.
inline std::string record_name(const tessark::EntityType& e) {
    using namespace tessark;
    if (const auto* u = e.get_if<UnknownEntity>()) return u->name;
    if (const auto* x = e.get_if<ExtendedEntity>())
        if (const auto* w = std::get_if<WrappedRecord>(&x->data.value)) return w->dxf_name;
    if (const auto* s = e.get_if<Solid>()) return s->is_trace ? "TRACE" : "SOLID";
    if (e.is<Insert>()) return "INSERT";
    const std::string name(as_entity(e).object_name());
    if (name.starts_with("DIMENSION_")) return "DIMENSION";
    return name;
}

// Entities listed by the block records of one space: model space, or every
// paper-space layout together.
inline Counts space_counts(const tessark::Document& doc, bool paper) {
    Counts out;
    for (const auto& [key, b] : doc.block_records.entries) {
        const bool is_paper = key.starts_with("*PAPER_SPACE");
        if (paper ? !is_paper : key != "*MODEL_SPACE") continue;
        for (tessark::Handle h : b.entities)
            if (const tessark::EntityType* e = tessark::get_entity(doc, h)) ++out[record_name(*e)];
    }
    return out;
}

// Every entity record by name, the attributes inside their inserts counted
// as ATTRIB records; the block brackets are left out.
inline Counts record_counts(const tessark::Document& doc) {
    Counts out;
    for (const auto& e : doc.entities) {
        if (e->is<tessark::Block>() || e->is<tessark::BlockEnd>()) continue;
        ++out[record_name(*e)];
        if (const auto* ins = e->get_if<tessark::Insert>())
            if (!ins->attributes.empty()) out["ATTRIB"] += ins->attributes.size();
    }
    return out;
}

// The names of the records that a document holds with a reader of their
// own (not as unknown records).
inline std::set<std::string> read_kinds(const tessark::Document& doc) {
    std::set<std::string> out;
    for (const auto& e : doc.entities) {
        if (e->is<tessark::UnknownEntity>()) continue;
        out.insert(record_name(*e));
        if (const auto* ins = e->get_if<tessark::Insert>())
            if (!ins->attributes.empty()) out.insert("ATTRIB");
    }
    return out;
}

// --- Table entries and blocks as texts ---------------------------------------

inline std::string num(double d) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}
inline std::string num(const tessark::Vector3& p) { return num(p.x) + "," + num(p.y) + "," + num(p.z); }
inline std::string num(const tessark::Vector2& p) { return num(p.x) + "," + num(p.y); }
inline std::string colour(const tessark::Color& c) {
    return c.is_rgb() ? "rgb" + std::to_string(c.rgb_value()) : std::to_string(c.colour_number());
}
inline std::string weight(const tessark::LineWeight& w) {
    switch (w.tag) {
        case tessark::LineWeight::Tag::ByLayer: return "bylayer";
        case tessark::LineWeight::Tag::ByBlock: return "byblock";
        case tessark::LineWeight::Tag::Default: return "default";
        case tessark::LineWeight::Tag::Value: return std::to_string(w.value);
    }
    return "?";
}

// The properties that a table entry carries in both DXF and DWG, by entry.
inline std::string describe(const tessark::Layer& e) {
    std::ostringstream s;
    s << "colour " << colour(e.color) << " ltype " << e.line_type << " weight " << weight(e.line_weight)
      << " frozen " << e.frozen << " off " << e.off << " locked " << e.locked << " vpfrozen "
      << e.frozen_in_new_viewports << " plotted " << e.plotted << " xref " << e.xref_dependent;
    return s.str();
}
inline std::string describe(const tessark::LineType& e) {
    std::ostringstream s;
    s << '"' << e.description << "\" align " << int(e.alignment) << " length " << num(e.pattern_length)
      << " elements";
    for (const auto& x : e.elements)
        s << ' ' << num(x.length) << '/' << int(x.kind) << '/' << x.shape_number << '/' << x.text << '/'
          << num(x.scale) << '/' << num(x.rotation) << '/' << num(x.offset_x) << '/' << num(x.offset_y);
    return s.str();
}
inline std::string describe(const tessark::TextStyle& e) {
    std::ostringstream s;
    s << "font " << e.font_file << " big " << e.big_font_file << " height " << num(e.fixed_height) << " width "
      << num(e.width_factor) << " oblique " << num(e.oblique_angle) << " last " << num(e.last_height) << " shape "
      << e.is_shape_file << " vertical " << e.is_vertical << " backwards " << e.backwards << " upside "
      << e.upside_down;
    return s.str();
}
inline std::string describe(const tessark::DimStyle& e) {
    std::ostringstream s;
    s << "post " << e.DIMPOST << " apost " << e.DIMAPOST << " txsty " << tessark::to_upper_full(e.text_style_name);
    for (double d : {e.DIMSCALE, e.DIMASZ, e.DIMEXO, e.DIMDLI, e.DIMEXE, e.DIMRND, e.DIMDLE, e.DIMTP, e.DIMTM,
                     e.DIMTXT, e.DIMCEN, e.DIMTSZ, e.DIMALTF, e.DIMLFAC, e.DIMTVP, e.DIMTFAC, e.DIMGAP, e.DIMALTRND})
        s << ' ' << num(d);
    s << " |";
    for (int v : {e.DIMCLRD, e.DIMCLRE, e.DIMCLRT, e.DIMTAD, e.DIMZIN, e.DIMAZIN, e.DIMALTD, e.DIMADEC, e.DIMUNIT,
                  e.DIMDEC, e.DIMTDEC, e.DIMALTU, e.DIMALTTD, e.DIMAUNIT, e.DIMFRAC, e.DIMLUNIT, e.DIMDSEP,
                  e.DIMTMOVE, e.DIMJUST, e.DIMTOLJ, e.DIMTZIN, e.DIMALTZ, e.DIMALTTZ, e.DIMATFIT, e.DIMLWD, e.DIMLWE})
        s << ' ' << v;
    s << " |";
    for (bool b : {e.DIMTOL, e.DIMLIM, e.DIMTIH, e.DIMTOH, e.DIMSE1, e.DIMSE2, e.DIMALT, e.DIMTOFL, e.DIMSAH,
                   e.DIMTIX, e.DIMSOXD, e.DIMSD1, e.DIMSD2, e.DIMUPT})
        s << ' ' << b;
    return s.str();
}
inline std::string describe(const tessark::AppId&) { return ""; }
inline std::string describe(const tessark::View& e) {
    return "height " + num(e.view_height) + " width " + num(e.view_width) + " centre " + num(e.view_center) +
           " target " + num(e.view_target) + " direction " + num(e.view_direction) + " twist " + num(e.view_twist) +
           " lens " + num(e.lens_length);
}
inline std::string describe(const tessark::Ucs& e) {
    return "origin " + num(e.origin) + " x " + num(e.x_axis) + " y " + num(e.y_axis);
}
inline std::string describe(const tessark::VPort& e) {
    return "ll " + num(e.lower_left) + " ur " + num(e.upper_right) + " centre " + num(e.view_center) + " height " +
           num(e.view_height) + " aspect " + num(e.aspect_ratio) + " direction " + num(e.view_direction) +
           " target " + num(e.view_target) + " snap " + num(e.snap_spacing) + " grid " + num(e.grid_spacing);
}
// A block record by its flags, base point and the DXF names of its
// entities in order, of the kinds named in `kinds` only.
inline std::string describe_block(const tessark::Document& doc, const tessark::BlockRecord& b,
                                  const std::set<std::string>& kinds) {
    std::ostringstream s;
    s << "base " << num(b.base_point) << " anonymous " << b.anonymous << " attributes " << b.has_attributes
      << " xref " << b.is_xref << " path " << b.xref_path << " entities";
    for (tessark::Handle h : b.entities) {
        const tessark::EntityType* e = tessark::get_entity(doc, h);
        if (e && !kinds.contains(record_name(*e))) continue;
        s << ' ' << (e ? record_name(*e) : "<dangling>");
    }
    return s.str();
}

// Table -> entry name (as the file spells it) -> properties.
using TableSummary = std::map<std::string, std::map<std::string, std::string>>;

template <typename E>
void summarise(TableSummary& out, const char* table, const tessark::Table<E>& t) {
    auto& entries = out[table];
    for (const auto& [key, e] : t.entries) entries[e.name] = describe(e);
}

// The blocks list their entities of the kinds named in `kinds`.
inline TableSummary table_summary(const tessark::Document& doc, const std::set<std::string>& kinds) {
    TableSummary out;
    summarise(out, "LAYER", doc.layers);
    summarise(out, "LTYPE", doc.line_types);
    summarise(out, "STYLE", doc.text_styles);
    summarise(out, "DIMSTYLE", doc.dim_styles);
    summarise(out, "APPID", doc.app_ids);
    summarise(out, "VIEW", doc.views);
    summarise(out, "UCS", doc.ucss);
    summarise(out, "VPORT", doc.vports);
    // Anonymous blocks ("*D12", "*U3") are numbered anew by every program that
    // saves them; they are known by their kind letter and handle.
    auto& blocks = out["BLOCK_RECORD"];
    for (const auto& [key, b] : doc.block_records.entries) {
        const bool numbered = b.anonymous && b.name.size() >= 2 && !key.starts_with("*MODEL_SPACE") &&
                              !key.starts_with("*PAPER_SPACE");
        std::ostringstream name;
        if (numbered) name << b.name.substr(0, 2) << " handle " << std::hex << std::uppercase << b.handle;
        else name << b.name;
        blocks[name.str()] = describe_block(doc, b, kinds);
    }
    return out;
}

// The numbers of a description with `digits` significant digits.
inline std::string rounded(const std::string& text, int digits) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool starts = (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-') &&
                            (i == 0 || text[i - 1] == ' ' || text[i - 1] == ',');
        double v = 0;
        const auto r = starts ? std::from_chars(text.data() + i, text.data() + text.size(), v)
                              : std::from_chars_result{text.data() + i, std::errc::invalid_argument};
        if (r.ec != std::errc{}) {
            out += text[i++];
            continue;
        }
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        out += buf;
        i = static_cast<std::size_t>(r.ptr - text.data());
    }
    return out;
}

// One failure per entry that is missing from `got` or differs there; with
// `digits`, numbers are compared to that many significant digits.
inline void expect_entries_kept(const TableSummary& want, const TableSummary& got, const std::string& what,
                                int digits = 0) {
    for (const auto& [table, entries] : want) {
        const auto t = got.find(table);
        for (const auto& [name, props] : entries) {
            if (t == got.end() || !t->second.contains(name)) {
                ADD_FAILURE() << what << ": " << table << " \"" << name << "\" missing";
                continue;
            }
            const std::string& have = t->second.at(name);
            if (digits > 0) {
                EXPECT_EQ(rounded(have, digits), rounded(props, digits)) << what << ": " << table << " \"" << name << "\"";
            } else {
                EXPECT_EQ(have, props) << what << ": " << table << " \"" << name << "\"";
            }
        }
    }
}

}  // namespace dxf_test
