// Arranging a large board: 1,000 cards across 20 projects, with shells, odd
// sizes and threads of related agents, in each of the board's layouts.

#include "BoardArranger.h"
#include "CardSize.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using boardkit::BoardArranger;
using boardkit::BoardCard;
using boardkit::CardSize;

namespace {

constexpr int cardCount = 1000;
constexpr int projectCount = 20;

struct Board {
    std::vector<BoardCard> cards;
    std::vector<std::string> projects;
};

const Board &board()
{
    // Built at the first call and then shared unchanged, so all four layouts are given identical
    // cards.
    static const Board board = [] {
        Board b;
        for (int p = 0; p < projectCount; ++p)
            b.projects.push_back("project-" + std::to_string(p));
        // A parent's index is always a multiple of 3 and so has no parent itself: threads are
        // pairs, such as 23 under 3.
        for (int i = 0; i < cardCount; ++i) {
            BoardCard card;
            card.id = "agent-" + std::to_string(i);
            card.project = b.projects[i % projectCount];
            // Since 10 divides projectCount, shells fall only in projects 0 and 10, and fill both.
            card.isShell = i % 10 == 0;
            // The remainder stays within 0 to 3 because the result is dereferenced unchecked. As 4
            // divides 20, each project's cards share one lane.
            card.lane = *BoardCard::laneFromRaw(i % 4);
            // Every third card was started by the card before it in its project.
            if (i % 3 == 2 && i >= projectCount)
                card.parent = "agent-" + std::to_string(i - projectCount);
            // Card 350 is 550 by 450; card 8 takes presets[2].
            card.size = i % 7 == 0 ? boardkit::Size{500.0 + i % 300, 300.0 + i % 200} : CardSize::presets[i % 3];
            // Overlaps both kinds of size: card 11 keeps a preset, card 77 its odd 577 by 377.
            card.keepsSize = i % 11 == 0;
            b.cards.push_back(std::move(card));
        }
        return b;
    }();
    return board;
}

void grid(benchmark::State &state)
{
    // DoNotOptimize keeps the compiler from dropping a layout whose result nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardArranger::grid(board().cards));
}

void byStatus(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardArranger::byStatus(board().cards));
}

void columns(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardArranger::columns(board().cards, board().projects));
}

void zones(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BoardArranger::zones(board().cards, board().projects, {1600, 1000}));
}

} // namespace

BENCHMARK(grid)->Unit(benchmark::kMicrosecond);
BENCHMARK(byStatus)->Unit(benchmark::kMicrosecond);
BENCHMARK(columns)->Unit(benchmark::kMicrosecond);
BENCHMARK(zones)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
