// A pool job of the build that throws (memory exhausted, say) does not end
// the process: its piece runs again on the calling thread, and a piece that
// fails again is handed back to the phase, which notes it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "io/dwg/dwg_document_builder/builder_state.hpp"

using namespace tessark;

namespace {

struct PieceCase {
    const char* name;
    bool serial;
};

class RunPieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(RunPieces, APieceThatFailsOnceIsRunAgainAndCounts) {
    constexpr std::size_t kPieces = 40;
    std::vector<std::atomic<int>> attempts(kPieces);
    std::vector<int> result(kPieces, 0);
    const auto failed = run_pieces(kPieces, GetParam().serial, [&](std::size_t p) {
        const int attempt = ++attempts[p];
        result[p] = 0;  // a fresh run of the piece, as the phases' jobs are
        if (p % 7 == 3 && attempt == 1) {
            result[p] = -1;  // part of the work done when the job fails
            throw std::bad_alloc();
        }
        result[p] = static_cast<int>(p) + 1;
    });
    EXPECT_TRUE(failed.empty());
    for (std::size_t p = 0; p < kPieces; ++p) {
        EXPECT_EQ(result[p], static_cast<int>(p) + 1) << p;
        EXPECT_EQ(attempts[p].load(), p % 7 == 3 ? 2 : 1) << p;
    }
}

TEST_P(RunPieces, APieceThatFailsTwiceIsHandedBackInOrder) {
    constexpr std::size_t kPieces = 30;
    std::vector<std::atomic<int>> attempts(kPieces);
    std::vector<int> result(kPieces, 0);
    const auto failed = run_pieces(kPieces, GetParam().serial, [&](std::size_t p) {
        ++attempts[p];
        if (p == 4 || p == 17 || p == 29) throw std::runtime_error("always");
        result[p] = 1;
    });
    EXPECT_EQ(failed, (std::vector<std::size_t>{4, 17, 29}));
    for (std::size_t p = 0; p < kPieces; ++p) {
        const bool bad = p == 4 || p == 17 || p == 29;
        EXPECT_EQ(result[p], bad ? 0 : 1) << p;
        EXPECT_EQ(attempts[p].load(), bad ? 2 : 1) << p;
    }
}

TEST_P(RunPieces, NoPiecesRunsNothing) {
    bool ran = false;
    EXPECT_TRUE(run_pieces(0, GetParam().serial, [&](std::size_t) { ran = true; }).empty());
    EXPECT_FALSE(ran);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunPieces,
                         ::testing::Values(PieceCase{"pool", false}, PieceCase{"calling_thread", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunPieces, SerialPiecesRunInOrderOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    std::vector<std::size_t> order;
    bool other_thread = false;
    (void)run_pieces(5, true, [&](std::size_t p) {
        order.push_back(p);
        other_thread = other_thread || std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(other_thread);
}

}  // namespace
