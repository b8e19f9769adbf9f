// With one worker the converter writes the bytes recorded in the conversion
// tests' table (recorded with a pool of one worker per processor): the
// outputs do not depend on how the work is shared out.
#include <gtest/gtest.h>

#include "conversion/output_digests.hpp"
#include "platform/thread_pool.hpp"

namespace output_digests {
namespace {

class OneWorkerOutputDigest : public ::testing::TestWithParam<std::string> {};

TEST_P(OneWorkerOutputDigest, OutputsEqualTheRecordedBytes) {
    ASSERT_EQ(platform::worker_count(), 1u);
    const std::string& input = GetParam();
    const std::string diff = differences(rows_of(expected_rows(), input), convert_fixture(input));
    EXPECT_TRUE(diff.empty()) << diff;
}

TEST(OneWorkerOutputDigestTable, FixturesArePresent) {
    ASSERT_TRUE(platform::is_directory(fixtures_dir())) << "fixtures missing: " << fixtures_dir();
    EXPECT_FALSE(fixture_inputs().empty());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OneWorkerOutputDigest, ::testing::ValuesIn(fixture_inputs()),
                         [](const auto& info) { return test_name(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OneWorkerOutputDigest);

}  // namespace
}  // namespace output_digests
