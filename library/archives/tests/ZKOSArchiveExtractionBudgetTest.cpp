// Which bound a run passes, and when: each row spends in steps, some refused.

#include "library/archives/ZKOSArchiveExtractionBudget.h"

#include "frame/base/ZKStringFormat.h"

#include <gtest/gtest.h>
#include <vector>

TEST(ZKOSArchiveExtractionBudget, ASpendPastABoundIsRefusedWithThatBoundAndNotCounted)
{
    ZKOSArchiveExtractionLimits limits;
    limits.maxBytes = 1000;
    limits.freeSpaceReserve = 100;
    limits.maxExpansionRatio = 10;
    limits.expansionAllowance = 500;

    const std::string tooMuch = "it would write more than " + ZKStringFormat::stringWithFileSize(1000);
    const std::string tooFull = "it would leave less than " + ZKStringFormat::stringWithFileSize(100) + " of free space";
    const std::string bomb = "it expands to more than 10 times its own size, as only a zip bomb does";
    struct Spend {
        uint64_t bytes;
        // The bound named when refused; empty when the bytes are accepted.
        std::string bound {};
    };
    struct Case {
        std::string label;
        uint64_t archiveBytes;
        std::optional<uint64_t> freeBytes;
        std::vector<Spend> spends;
    };
    const std::vector<Case> cases = {
        { "within every bound", 1000, std::nullopt, { { 400 }, { 600 } } },
        { "one byte past the total", 1000, std::nullopt, { { 400 }, { 600 }, { 1, tooMuch } } },
        { "a refused spend is not counted", 1000, std::nullopt, { { 999 }, { 2, tooMuch }, { 1 } } },
        { "the reserve stays free", 1000, 700, { { 600 }, { 1, tooFull } } },
        { "less free than the reserve", 1000, 50, { { 1, tooFull } } },
        { "an unknown free space is no bound", 1000, std::nullopt, { { 1000 } } },
        { "expansion past the allowance", 50, std::nullopt, { { 499 }, { 1 }, { 1, bomb } } },
        { "expansion within the allowance", 10, std::nullopt, { { 500 } } },
        { "no archive size, no expansion bound", 0, std::nullopt, { { 1000 } } },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        ZKOSArchiveExtractionBudget budget(limits, item.archiveBytes, item.freeBytes);
        uint64_t accepted = 0;
        for (const auto& spend : item.spends) {
            auto bound = budget.spend(spend.bytes);
            EXPECT_EQ(bound.value_or(""), spend.bound) << spend.bytes;
            if (!bound)
                accepted += spend.bytes;
        }
        EXPECT_EQ(budget.bytesWritten(), accepted);
    }
}

TEST(ZKOSArchiveExtractionBudget, EntriesPastTheBoundAreRefusedWithTheCountInWords)
{
    ZKOSArchiveExtractionLimits limits;
    limits.maxEntries = 1234567;
    ZKOSArchiveExtractionBudget budget(limits, 0, std::nullopt);
    for (uint64_t i = 0; i < limits.maxEntries; ++i)
        ASSERT_EQ(budget.countEntry(), std::nullopt) << i;
    EXPECT_EQ(budget.countEntry(), std::optional<std::string>("the archive holds more than 1,234,567 entries"));
}
