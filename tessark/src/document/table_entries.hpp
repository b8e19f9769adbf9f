#pragma once
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"

namespace tessark {

// The flag trio that opens every table record after its name.
struct TableEntryFlags {
    bool referenced = false;     // DXF 70 bit 64
    bool xref_resolved = false;  // DXF 70 bit 32
    bool xref_dependent = false; // DXF 70 bit 16
    bool operator==(const TableEntryFlags&) const = default;
};

struct Layer {
    std::string name;
    std::string line_type = "Continuous";  // line-type name
    std::string description;
    Handle handle = 0;
    Handle xref_block = 0;
    Handle plot_style = 0;  // DXF 390
    Handle material = 0;    // DXF 347
    LineWeight line_weight = LineWeight::default_weight();
    Color color = Color::index(7);
    bool frozen = false;
    bool locked = false;
    bool frozen_in_new_viewports = false;
    bool off = false;
    bool xref_dependent = false;
    bool plotted = true;  // DXF 290
    std::uint8_t transparency = 0;  // 0 opaque; kept in "AcCmTransparency" extended data
    bool operator==(const Layer&) const = default;
};

// One element of a line-type pattern.
struct LineTypeElement {
    enum class Kind : std::uint8_t { Dash = 0, Shape = 1, Text = 2 };
    double length = 0.0;  // DXF 49
    Kind kind = Kind::Dash;
    std::int16_t shape_number = 0;  // DXF 75, for a shape
    std::string text;               // DXF 9, for a text
    Handle style = 0;               // DXF 340: text style or shape file
    double scale = 1.0;             // DXF 46
    double rotation = 0.0;          // DXF 50, radians
    double offset_x = 0.0;          // DXF 44
    double offset_y = 0.0;          // DXF 45
    bool rotation_absolute = false; // DXF 74 bit 1
    bool operator==(const LineTypeElement&) const = default;
};

struct LineType {
    std::string name;
    std::string description;
    std::vector<LineTypeElement> elements;
    Handle handle = 0;
    double pattern_length = 0.0;
    std::uint8_t alignment = 'A';
    std::uint32_t flags = 0;
    bool xref_dependent = false;
    bool operator==(const LineType&) const = default;
};

struct TextStyle {
    std::string name;           // DXF 2
    std::string font_file;      // DXF 3
    std::string big_font_file;  // DXF 4
    std::string font_name;      // the font family of a TrueType style
    Handle handle = 0;          // DXF 5
    double fixed_height = 0.0;  // DXF 40
    double width_factor = 1.0;  // DXF 41
    double oblique_angle = 0.0; // DXF 50, radians
    double last_height = 2.5;   // DXF 42
    bool is_shape_file = false; // DXF 70 bit 1
    bool is_vertical = false;   // DXF 70 bit 4
    bool xref_dependent = false;// DXF 70 bit 16
    bool backwards = false;     // DXF 71 bit 2
    bool upside_down = false;   // DXF 71 bit 4
    bool annotative = false;
    bool operator==(const TextStyle&) const = default;
};

struct BlockRecord {
    std::string name;
    std::vector<Handle> entities;  // the entities the block owns, in the order added
    std::string xref_path;         // DXF 1
    std::string description;       // DXF 4
    std::vector<std::uint8_t> insert_count_bytes;  // one non-zero byte per insert handle
    std::vector<std::uint8_t> preview_data;        // DXF 310
    std::vector<Handle> insert_handles;            // the INSERT entities that reference the block
    Handle handle = 0;
    Handle block_entity_handle = 0;  // its block-begin entity
    Handle end_block_handle = 0;     // its block-end entity
    Handle layout_handle = 0;        // the layout that shows it; 0 none
    Vector3 base_point;
    bool anonymous = false;         // DXF 70 bit 1
    bool has_attributes = false;    // bit 2
    bool is_xref = false;           // bit 4
    bool is_xref_overlaid = false;  // bit 8
    std::int16_t insert_units = 0;
    bool explodable = true;         // DXF 280
    std::uint8_t block_scaling = 0; // DXF 281, 0 or 1
    bool operator==(const BlockRecord&) const = default;
};

// A dimension style; the fields bear the names of the dimension variables.
struct DimStyle {
    std::string name = "Standard";
    Handle handle = 0;
    TableEntryFlags flags;
    std::string DIMPOST = "<>";
    std::string DIMAPOST;
    std::string DIMBLK_name, DIMBLK1_name, DIMBLK2_name;  // arrow-block names of the oldest layout
    std::string text_style_name = "Standard";             // the text style DIMTXSTY designates
    std::string DIMALTMZS, DIMMZS;
    Handle DIMTXSTY = 0, DIMLDRBLK = 0, DIMBLK = 0, DIMBLK1 = 0, DIMBLK2 = 0;
    Handle DIMLTYPE = 0, DIMLTEX1 = 0, DIMLTEX2 = 0;
    Handle xref_block = 0;
    double DIMALTMZF = 0.0, DIMMZF = 0.0;
    double DIMSCALE = 1.0, DIMASZ = 0.18, DIMEXO = 0.625, DIMDLI = 3.75, DIMEXE = 1.25;
    double DIMRND = 0.0, DIMDLE = 0.0, DIMTP = 0.0, DIMTM = 0.0, DIMFXL = 1.0;
    double DIMJOGANG = std::numbers::pi / 4;
    double DIMTXT = 0.18, DIMCEN = 0.09, DIMTSZ = 0.0, DIMALTF = 25.4, DIMLFAC = 1.0;
    double DIMTVP = 0.0, DIMTFAC = 1.0, DIMGAP = 0.625, DIMALTRND = 0.0;
    // Colour numbers (0 by block, 256 by layer, 257 none, 1..255 an index),
    // each with the full colour beside it when it is a true colour.
    std::int16_t DIMCLRD = 0, DIMCLRE = 0, DIMCLRT = 0, DIMTFILLCLR = 0;
    std::optional<Color> DIMCLRD_color, DIMCLRE_color, DIMCLRT_color, DIMTFILLCLR_color;
    std::int16_t DIMLWD = -2, DIMLWE = -2;  // line-weight numbers (-2 by block)
    std::int16_t DIMTFILL = 0, DIMTAD = 1, DIMZIN = 8, DIMAZIN = 0, DIMARCSYM = 0, DIMALTD = 3, DIMADEC = 0;
    std::int16_t DIMUNIT = 2, DIMDEC = 2, DIMTDEC = 2, DIMALTU = 2, DIMALTTD = 3, DIMAUNIT = 0, DIMFRAC = 0;
    std::int16_t DIMLUNIT = 2, DIMDSEP = '.', DIMTMOVE = 0, DIMJUST = 0, DIMTOLJ = 0, DIMTZIN = 8;
    std::int16_t DIMALTZ = 0, DIMALTTZ = 0, DIMFIT = 0, DIMATFIT = 3;
    bool DIMTOL = false, DIMLIM = false, DIMTIH = false, DIMTOH = false, DIMSE1 = false, DIMSE2 = false;
    bool DIMALT = false, DIMTOFL = false, DIMSAH = true, DIMTIX = false, DIMSOXD = false;
    bool DIMSD1 = false, DIMSD2 = false, DIMUPT = false, DIMFXLON = false, DIMTXTDIRECTION = false;
    bool annotative = false;
    bool operator==(const DimStyle&) const = default;
};

struct AppId {
    std::string name;
    Handle handle = 0;
    bool operator==(const AppId&) const = default;
};

struct View {
    std::string name;
    Handle handle = 0;
    TableEntryFlags flags;
    double view_height = 0.0, view_width = 0.0;
    Vector2 view_center;
    Vector3 view_target;
    Vector3 view_direction{0, 0, 1};
    double view_twist = 0.0, lens_length = 50.0, front_clip = 0.0, back_clip = 0.0;
    bool perspective = false, front_clipping = false, back_clipping = false, front_clip_not_at_eye = false;
    std::uint8_t render_mode = 0;
    bool use_default_lights = true;
    std::uint8_t default_lighting_type = 1;
    double brightness = 0.0, contrast = 0.0;
    Color ambient_color = Color::index(250);
    bool paper_space = false;
    bool ucs_associated = false;
    Vector3 ucs_origin;
    Vector3 ucs_x_axis{1, 0, 0};
    Vector3 ucs_y_axis{0, 1, 0};
    double ucs_elevation = 0.0;
    std::int16_t ucs_ortho_type = 0;
    bool camera_plottable = false;
    Handle xref_block = 0, background = 0, visual_style = 0, sun = 0, named_ucs = 0, base_ucs = 0,
           live_section = 0;
    bool operator==(const View&) const = default;
};

struct Ucs {
    std::string name;
    Handle handle = 0;
    TableEntryFlags flags;
    Vector3 origin;
    Vector3 x_axis{1, 0, 0};
    Vector3 y_axis{0, 1, 0};
    double elevation = 0.0;
    std::int16_t ortho_view_type = 0;
    std::int16_t ortho_type = 0;
    Handle xref_block = 0, base_ucs = 0, named_ucs = 0;
    bool operator==(const Ucs&) const = default;
};

// A viewport table entry. A default-constructed one holds the values of a
// new drawing's "*Active" viewport.
struct VPort {
    std::string name;
    Handle handle = 0;
    TableEntryFlags flags;
    Vector2 lower_left{0, 0};
    Vector2 upper_right{1, 1};
    Vector2 view_center;
    Vector2 snap_base;
    Vector2 snap_spacing{0.5, 0.5};
    Vector2 grid_spacing{10.0, 10.0};
    Vector3 view_direction{0, 0, 1};
    Vector3 view_target;
    double view_height = 10.0, aspect_ratio = 1.0, lens_length = 50.0;
    double view_twist = 0.0, front_clip = 0.0, back_clip = 0.0, snap_rotation = 0.0;
    double brightness = 0.0, contrast = 0.0;
    Vector3 ucs_origin;
    Vector3 ucs_x_axis{1, 0, 0};
    Vector3 ucs_y_axis{0, 1, 0};
    double ucs_elevation = 0.0;
    double extra_real = 0.0;
    Handle xref_block = 0, background = 0, visual_style = 0, sun = 0, named_ucs = 0, base_ucs = 0;
    bool grid_flags[4] = {false, true, false, false};  // bits 1, 2, 4, 8 of DXF 60
    Color ambient_color = Color::index(250);
    std::int16_t circle_zoom = 100;
    std::int16_t snap_isopair = 0;
    std::uint8_t default_lighting_type = 1;
    std::int16_t ucs_ortho_type = 0;
    std::int16_t grid_major = 5;
    bool ucs_follow = false;
    bool perspective = false, front_clipping = false, back_clipping = false, front_clip_not_at_eye = false;
    bool fast_zoom = true, grid_on = false, snap_on = false, snap_style = false;
    bool ucs_icon_on = true, ucs_icon_at_origin = true;
    bool use_default_lights = true;
    bool reserved_bit = false;
    bool ucs_per_viewport = true;
    std::uint8_t render_mode = 0;
    bool operator==(const VPort&) const = default;
};

struct ViewportEntityHeader {
    std::string name;
    Handle handle = 0;
    bool referenced = false, xref_resolved = false, xref_dependent = false;
    bool status_bit = false;
    Handle xref_block = 0, first_reference = 0, second_reference = 0;
    bool operator==(const ViewportEntityHeader&) const = default;
};

}  // namespace tessark
