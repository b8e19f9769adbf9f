#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/color.hpp"
#include "document/geometry.hpp"
#include "document/handle.hpp"
#include "entities/box.hpp"

namespace tessark {

// One extended-data item. The tag order is fixed: readers and writers map it
// to the DXF and DWG item codes.
struct XDataValue {
    enum class Tag : std::uint16_t {
        String = 0,             // DXF 1000
        ControlString = 1,      // DXF 1002, "{" or "}"
        LayerName = 2,          // DXF 1003
        BinaryData = 3,         // DXF 1004
        Handle = 4,             // DXF 1005
        Point = 5,              // DXF 1010
        WorldPosition = 6,      // DXF 1011
        WorldDisplacement = 7,  // DXF 1012
        WorldDirection = 8,     // DXF 1013
        Real = 9,               // DXF 1040
        Distance = 10,          // DXF 1041
        ScaleFactor = 11,       // DXF 1042
        Integer16 = 12,         // DXF 1070
        Integer32 = 13,         // DXF 1071
    };
    using Payload = std::variant<std::string, std::vector<std::uint8_t>, std::uint64_t, Vector3, double, std::int16_t,
                                 std::int32_t>;

    Tag tag = Tag::String;
    Payload payload = std::string();

    static XDataValue text(Tag t, std::string s) { return {t, std::move(s)}; }  // String, ControlString, LayerName
    static XDataValue string(std::string s) { return {Tag::String, std::move(s)}; }
    static XDataValue binary(std::vector<std::uint8_t> b) { return {Tag::BinaryData, std::move(b)}; }
    static XDataValue handle(std::uint64_t h) { return {Tag::Handle, h}; }
    static XDataValue point(Tag t, Vector3 p) { return {t, p}; }  // Point .. WorldDirection
    static XDataValue real(Tag t, double v) { return {t, v}; }    // Real, Distance, ScaleFactor
    static XDataValue real(double v) { return {Tag::Real, v}; }
    static XDataValue int16(std::int16_t v) { return {Tag::Integer16, v}; }
    static XDataValue int32(std::int32_t v) { return {Tag::Integer32, v}; }

    // Typed access; nullptr when the payload is of another type.
    const std::string* as_text() const { return std::get_if<std::string>(&payload); }
    const std::vector<std::uint8_t>* as_bytes() const { return std::get_if<std::vector<std::uint8_t>>(&payload); }
    const std::uint64_t* as_handle() const { return std::get_if<std::uint64_t>(&payload); }
    const Vector3* as_point() const { return std::get_if<Vector3>(&payload); }
    const double* as_real() const { return std::get_if<double>(&payload); }
    const std::int16_t* as_int16() const { return std::get_if<std::int16_t>(&payload); }
    const std::int32_t* as_int32() const { return std::get_if<std::int32_t>(&payload); }

    bool operator==(const XDataValue&) const = default;
};

// The extended data of one registered application, items in stored order.
struct XDataRecord {
    std::string application;
    std::vector<XDataValue> values;
    bool operator==(const XDataRecord&) const = default;
};

// One item of extended data as a DWG record holds it: application handle and
// the unparsed bytes.
struct RawXData {
    Handle application = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const RawXData&) const = default;
};

// The common entity data that few entities set: colour book, colour and
// visual-style handles, material and plot style, graphics, extended data (as
// read and as decoded). Kept apart from EntityCommon so that an entity that sets none of it
// pays one pointer for all of it.
struct EntityRareData {
    std::optional<std::string> color_book_name;
    std::optional<Handle> color_handle;
    std::optional<Handle> full_visual_style;
    std::optional<Handle> face_visual_style;
    std::optional<Handle> edge_visual_style;
    std::optional<Handle> material_handle;
    std::optional<Handle> plot_style_handle;
    std::optional<std::vector<std::uint8_t>> graphics;
    std::vector<RawXData> raw_xdata;
    std::vector<XDataRecord> xdata;
    // Stored forms that the members above do not give back: the DWG
    // transparency word (by block, by layer) and line-weight index (28,
    // the other index of by layer).
    std::optional<std::uint32_t> transparency_word;
    std::optional<std::uint8_t> line_weight_index;
    bool operator==(const EntityRareData&) const = default;
};

// The data every entity kind carries before its own fields.
struct EntityCommon {
    Handle handle = 0;
    Handle owner_handle = 0;
    std::string layer = "0";
    std::string line_type;  // empty: by layer
    std::optional<Handle> line_type_handle;
    double line_type_scale = 1.0;
    Color color = Color::by_layer();
    LineWeight line_weight = LineWeight::by_layer();
    std::uint8_t transparency = 0;  // 0 opaque or unset, else 255 - alpha
    bool invisible = false;
    std::optional<std::uint8_t> entity_mode;  // 0 owner by handle, 1 paper space, 2 model space
    std::uint8_t material_flags = 0;
    std::uint8_t shadow_flags = 0;
    std::uint8_t plot_style_flags = 0;
    bool has_ds_data = false;
    std::optional<Handle> xdictionary;
    std::vector<Handle> reactors;

    // The rarely set members. Reading one that was never set gives its empty
    // value; setting an empty value where nothing is stored stores nothing.
    const std::optional<std::string>& color_book_name() const { return rare_.get().color_book_name; }
    const std::optional<Handle>& color_handle() const { return rare_.get().color_handle; }
    const std::optional<Handle>& full_visual_style() const { return rare_.get().full_visual_style; }
    const std::optional<Handle>& face_visual_style() const { return rare_.get().face_visual_style; }
    const std::optional<Handle>& edge_visual_style() const { return rare_.get().edge_visual_style; }
    const std::optional<Handle>& material_handle() const { return rare_.get().material_handle; }
    const std::optional<Handle>& plot_style_handle() const { return rare_.get().plot_style_handle; }
    const std::optional<std::vector<std::uint8_t>>& graphics() const { return rare_.get().graphics; }
    const std::vector<RawXData>& raw_xdata() const { return rare_.get().raw_xdata; }
    const std::vector<XDataRecord>& xdata() const { return rare_.get().xdata; }
    const std::optional<std::uint32_t>& transparency_word() const { return rare_.get().transparency_word; }
    const std::optional<std::uint8_t>& line_weight_index() const { return rare_.get().line_weight_index; }

    void set_color_book_name(std::optional<std::string> v) { put(&EntityRareData::color_book_name, std::move(v)); }
    void set_color_handle(std::optional<Handle> v) { put(&EntityRareData::color_handle, v); }
    void set_full_visual_style(std::optional<Handle> v) { put(&EntityRareData::full_visual_style, v); }
    void set_face_visual_style(std::optional<Handle> v) { put(&EntityRareData::face_visual_style, v); }
    void set_edge_visual_style(std::optional<Handle> v) { put(&EntityRareData::edge_visual_style, v); }
    void set_material_handle(std::optional<Handle> v) { put(&EntityRareData::material_handle, v); }
    void set_plot_style_handle(std::optional<Handle> v) { put(&EntityRareData::plot_style_handle, v); }
    void set_graphics(std::optional<std::vector<std::uint8_t>> v) { put(&EntityRareData::graphics, std::move(v)); }
    void set_raw_xdata(std::vector<RawXData> v) { put(&EntityRareData::raw_xdata, std::move(v)); }
    void set_xdata(std::vector<XDataRecord> v) { put(&EntityRareData::xdata, std::move(v)); }
    void set_transparency_word(std::optional<std::uint32_t> v) { put(&EntityRareData::transparency_word, v); }
    void set_line_weight_index(std::optional<std::uint8_t> v) { put(&EntityRareData::line_weight_index, v); }
    std::vector<XDataRecord>& edit_xdata() { return rare_.edit().xdata; }

    // All of the rarely set members at once: the stored ones (nullptr when
    // none is stored), or the ones to change (stored from then on).
    const EntityRareData* rare_if() const { return rare_.get_if(); }
    EntityRareData* rare_if() { return rare_.get_if(); }
    EntityRareData& edit_rare() { return rare_.edit(); }

    // A DXF 348 value: fills the first of the full, face and edge visual
    // style handles that is still empty; a fourth value is dropped.
    void add_visual_style(Handle h);

    bool operator==(const EntityCommon&) const = default;

private:
    template <typename M>
    void put(M EntityRareData::*member, M value) {
        if (!rare_.get_if() && value == M{}) return;
        rare_.edit().*member = std::move(value);
    }

    SparseBox<EntityRareData> rare_;
};

}  // namespace tessark
