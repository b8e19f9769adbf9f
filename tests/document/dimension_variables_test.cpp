#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/dimension_variables.hpp"

using namespace tessark;

// The table of dimension variables: sorted unique names that all are DIM*
// names, each DIMSTYLE code given once, a code exactly where a style field
// is, and every variable held somewhere.
TEST(DimensionVariables, OneRowPerNameAndCode) {
    const auto all = dimension_variables();
    ASSERT_FALSE(all.empty());
    std::set<std::int16_t> codes;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const DimensionVariable& v = all[i];
        EXPECT_TRUE(v.name.starts_with("DIM")) << v.name;
        if (i > 0) {
            EXPECT_LT(all[i - 1].name, v.name);
        }
        const bool has_style = !std::holds_alternative<std::monostate>(v.style);
        const bool has_header = !std::holds_alternative<std::monostate>(v.header);
        EXPECT_TRUE(has_style || has_header) << v.name;
        EXPECT_EQ(has_style, v.style_code != 0) << v.name;
        if (v.style_code != 0) {
            EXPECT_TRUE(codes.insert(v.style_code).second) << v.name << " repeats code " << v.style_code;
            EXPECT_EQ(dimension_variable_of_style_code(v.style_code), &v) << v.name;
        }
        EXPECT_EQ(dimension_variable(v.name), &v) << v.name;
    }
    EXPECT_EQ(dimension_variable("DIMNONE"), nullptr);
    EXPECT_EQ(dimension_variable("dimscale"), nullptr);
    EXPECT_EQ(dimension_variable_of_style_code(0), nullptr);
    EXPECT_EQ(dimension_variable_of_style_code(2), nullptr);  // the style's name
}

// Rows with a meaning of their own.
TEST(DimensionVariables, NamesAndFieldsOfNote) {
    struct Case {
        std::string_view name;
        std::int16_t code;
        DimStyleField style;
        DimHeaderField header;
    };
    const Case cases[] = {
        {"DIMSCALE", 40, &DimStyle::DIMSCALE, &HeaderVariables::DIMSCALE},
        {"DIMFIT", 287, &DimStyle::DIMFIT, &HeaderVariables::DIMATFIT},  // the header holds the fit as DIMATFIT
        {"DIMBLK", 5, &DimStyle::DIMBLK_name, &HeaderVariables::DIMBLK},
        {"DIMCLRD", 176, &DimStyle::DIMCLRD, &HeaderVariables::DIMCLRD},
        {"DIMDSEP", 278, &DimStyle::DIMDSEP, &HeaderVariables::DIMDSEP},
        {"DIMFXLON", 290, &DimStyle::DIMFXLON, {}},
        {"DIMASO", 0, {}, &HeaderVariables::DIMASO},
        {"DIMSTYLE", 0, {}, &HeaderVariables::DIMSTYLE},
    };
    for (const Case& c : cases) {
        const DimensionVariable* v = dimension_variable(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->style_code, c.code) << c.name;
        EXPECT_TRUE(v->style == c.style) << c.name;
        EXPECT_TRUE(v->header == c.header) << c.name;
    }
}
