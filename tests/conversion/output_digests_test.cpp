// Every output of the converter is byte for byte the one recorded in
// data/output_digests.tsv: each DWG fixture in the five targets and each DXF
// fixture as AC1021, converted through the program's own modes, compared by
// size and SHA-256. A failure names each input and target that differs.
//
// A change that alters output bytes on purpose re-records the table (one
// process, so that no two runs write it at once), then commits it with the
// change:
//   TESSARK_RECORD_OUTPUT_DIGESTS=1 build/test/tests/test_conversion --gtest_filter='*OutputDigest*'
// The same table is checked with a pool of one worker by
// test_conversion_one_worker (one_worker/).
// The Windows build converts two DXF fixtures into other bytes than the
// native one; data/output_digests_windows.tsv holds those outputs, and a run
// of the Windows build in record mode records there only what differs from
// the native table.
#include <gtest/gtest.h>

#include <set>

#include "output_digests.hpp"

namespace output_digests {
namespace {

bool recording() {
    const auto v = platform::get_env("TESSARK_RECORD_OUTPUT_DIGESTS");
    return v && *v == "1";
}

TEST(OutputDigestHash, KnownSha256Values) {
    const std::string abc = "abc";
    EXPECT_EQ(sha256_hex(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex(nullptr, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // 56 bytes: the length no longer fits the first padding block.
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(sha256_hex(reinterpret_cast<const std::uint8_t*>(two.data()), two.size()),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    const std::vector<std::uint8_t> million(1000000, 'a');
    EXPECT_EQ(sha256_hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The table and the fixtures folder list the same inputs; the fixtures must
// be there.
TEST(OutputDigestTable, CoversEveryFixture) {
    ASSERT_TRUE(platform::is_directory(fixtures_dir())) << "fixtures missing: " << fixtures_dir();
    const std::vector<std::string> inputs = fixture_inputs();
    ASSERT_FALSE(inputs.empty());
    std::vector<Row> table = read_table(table_path());
    if (recording()) {
        // Rows of inputs that are gone go with them; the inputs' own tests
        // record theirs.
        const auto gone = [&](const Row& r) { return !std::binary_search(inputs.begin(), inputs.end(), r.file); };
        const std::string path = kWindows ? windows_table_path() : table_path();
        std::vector<Row> own = kWindows ? read_table(path) : table;
        std::erase_if(own, gone);
        ASSERT_TRUE(write_table(path, own));
        return;
    }
    std::set<std::string> recorded;
    for (const Row& r : table) recorded.insert(r.file);
    EXPECT_EQ(recorded, std::set<std::string>(inputs.begin(), inputs.end()));
}

class OutputDigest : public ::testing::TestWithParam<std::string> {};

TEST_P(OutputDigest, OutputsEqualTheRecordedBytes) {
    const std::string& input = GetParam();
    const std::vector<Row> now = convert_fixture(input);
    if (recording()) {
        if (!kWindows) {
            ASSERT_TRUE(write_table(table_path(), with_rows(read_table(table_path()), input, now))) << table_path();
            return;
        }
        const std::vector<Row> native = read_table(table_path());
        std::vector<Row> own;
        for (const Row& r : now)
            if (std::find(native.begin(), native.end(), r) == native.end()) own.push_back(r);
        ASSERT_TRUE(write_table(windows_table_path(), with_rows(read_table(windows_table_path()), input, own)));
        return;
    }
    const std::string diff = differences(rows_of(expected_rows(), input), now);
    EXPECT_TRUE(diff.empty()) << diff;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OutputDigest, ::testing::ValuesIn(fixture_inputs()),
                         [](const auto& info) { return test_name(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OutputDigest);

}  // namespace
}  // namespace output_digests
