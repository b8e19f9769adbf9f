// The DXF HEADER and DIMSTYLE readers take every dimension variable of the
// table by its name and its code.
#include <gtest/gtest.h>

#include <string>

#include "document/dimension_variables.hpp"
#include "dxf/support/dxf_support.hpp"

using namespace tessark;
using dxf_test::drawing;
using dxf_test::read_text;

// Reads one small drawing per variable, so a value that lands in the wrong field cannot be hidden
// by another variable's pair.
TEST(DxfDimensionVariables, EveryStyleCodeSetsItsField) {
    for (const DimensionVariable& v : dimension_variables()) {
        // Rows with code 0 have no pair to test; in DXF a 0 pair starts a new record and could not
        // carry a value.
        if (v.style_code == 0) continue;
        const std::string code = std::to_string(v.style_code);
        // A value that no start value has, of the field's type.
        const std::string value = std::visit(
            [](auto f) -> std::string {
                using F = decltype(f);
                // The branch is picked at compile time from the type of the member pointer, so the
                // text written always suits the field it is meant for.
                if constexpr (std::is_same_v<F, double DimStyle::*>) return "7.25";
                else if constexpr (std::is_same_v<F, std::int16_t DimStyle::*>) return "77";
                else if constexpr (std::is_same_v<F, bool DimStyle::*>) return "1";
                else return "text";
            },
            v.style);
        auto doc = read_text(drawing({{"TABLES",
                                       {{0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "S"},
                                        {v.style_code, value}, {0, "ENDTAB"}}}}));
        ASSERT_TRUE(doc) << v.name;
        const DimStyle* s = doc->dim_styles.get("S");
        ASSERT_NE(s, nullptr) << v.name;
        std::visit(
            [&](auto f) {
                using F = decltype(f);
                // These branches mirror the ones that chose the value and must use the same
                // numbers. A new field type needs a branch in both places, because a type without
                // one here is not checked at all.
                if constexpr (std::is_same_v<F, double DimStyle::*>) { EXPECT_EQ(s->*f, 7.25) << v.name; }
                else if constexpr (std::is_same_v<F, std::int16_t DimStyle::*>) { EXPECT_EQ(s->*f, 77) << v.name; }
                else if constexpr (std::is_same_v<F, bool DimStyle::*>) { EXPECT_TRUE(s->*f) << v.name; }
                else if constexpr (std::is_same_v<F, std::string DimStyle::*>) { EXPECT_EQ(s->*f, "text") << v.name; }
            },
            v.style);
    }
}

TEST(DxfDimensionVariables, EveryHeaderVariableSetsItsField) {
    using H = HeaderVariables;
    for (const DimensionVariable& v : dimension_variables()) {
        // An empty variant means that the variable has no header field, so there is nothing to
        // compare.
        if (std::holds_alternative<std::monostate>(v.header)) continue;
        const std::pair<int, std::string> pair = std::visit(
            [](auto f) -> std::pair<int, std::string> {
                using F = decltype(f);
                // The group code has to fit the field's type: 40 for reals, 70 for integers, flags
                // and the separator character, 62 for colours and 1 for texts. The 44 is the
                // character code of the comma expected below.
                if constexpr (std::is_same_v<F, double H::*>) return {40, "7.25"};
                else if constexpr (std::is_same_v<F, std::int16_t H::*>) return {70, "77"};
                else if constexpr (std::is_same_v<F, std::uint8_t H::*>) return {70, "1"};
                else if constexpr (std::is_same_v<F, Color H::*>) return {62, "5"};
                else if constexpr (std::is_same_v<F, char32_t H::*>) return {70, "44"};
                else return {1, "text"};
            },
            v.header);
        // Flags start at 1 in part: each is read once as 0 and once as 1.
        for (const std::string flag_value : {"0", "1"}) {
            std::pair<int, std::string> p = pair;
            // Only flags go through both rounds. Every other type skips the round for 0 and is
            // read once, with the value chosen above.
            if (std::holds_alternative<std::uint8_t H::*>(v.header)) p.second = flag_value;
            else if (flag_value == "0") continue;
            // The table holds the names without the dollar sign that a HEADER section puts before
            // them.
            auto doc = read_text(drawing({{"HEADER", {{9, "$" + std::string(v.name)}, p}}}));
            ASSERT_TRUE(doc) << v.name;
            const H& h = doc->header;
            std::visit(
                [&](auto f) {
                    using F = decltype(f);
                    if constexpr (std::is_same_v<F, double H::*>) { EXPECT_EQ(h.*f, 7.25) << v.name; }
                    else if constexpr (std::is_same_v<F, std::int16_t H::*>) { EXPECT_EQ(h.*f, 77) << v.name; }
                    else if constexpr (std::is_same_v<F, std::uint8_t H::*>) {
                        EXPECT_EQ(h.*f, flag_value == "1" ? 1 : 0) << v.name;
                        }
                    else if constexpr (std::is_same_v<F, Color H::*>) { EXPECT_EQ(h.*f, Color::index(5)) << v.name; }
                    else if constexpr (std::is_same_v<F, char32_t H::*>) { EXPECT_EQ(h.*f, U',') << v.name; }
                    else if constexpr (std::is_same_v<F, std::string H::*>) { EXPECT_EQ(h.*f, "text") << v.name; }
                },
                v.header);
        }
    }
}
