// The DXF reader's kind readers sit in files named as the DWG records'
// files that describe the same kinds: every reader source under entities/
// and objects/ has a namesake (a .cpp or .hpp of the same stem) in the DWG
// tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::set<std::string> stems_under(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(e.path().stem().string());
    return out;
}

}  // namespace

TEST(DxfReaderLayout, EveryReaderFileHasItsDwgNamesake) {
    const fs::path src = fs::path(TESSARK_SOURCE_DIR) / "tessark/src/io";
    const std::set<std::string> dwg = stems_under(src / "dwg");
    ASSERT_GT(dwg.size(), 50u);
    std::vector<std::string> missing;
    std::size_t files = 0;
    for (const char* folder : {"entities", "objects"})
        for (const auto& e : fs::recursive_directory_iterator(src / "dxf/reader" / folder)) {
            if (e.path().extension() != ".cpp") continue;
            ++files;
            const std::string stem = e.path().stem().string();
            if (!dwg.contains(stem)) missing.push_back(e.path().filename().string());
        }
    EXPECT_GT(files, 30u);
    EXPECT_EQ(missing, std::vector<std::string>{});
}
