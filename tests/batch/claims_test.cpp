// Product names claimed in the output directory: the first archive to name
// a product has it, in this run or a later one; another archive is refused,
// however many claim at once.
#include "batch/claims.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "files/errors.h"
#include "support/expect_throw.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

using radar::testing::TempDir;

TEST(Claims, TheFirstArchiveKeepsItsNamesAcrossRuns) {
    TempDir out;
    claim_product(out.path(), "a_xy.nc.gz", "job1", "/s/job1.tar");
    claim_product(out.path(), "a_xy.nc.gz", "job1", "/s/job1.tar");  // a conversion done again
    EXPECT_FILE_ERROR(claim_product(out.path(), "a_xy.nc.gz", "job2", "/s/job2.tar"), InputError, "/s/job2.tar",
                      "product a_xy.nc.gz is archive job1's in " + out.path().string());
    // A product there from before claims were kept goes to the first that names it.
    out.write("old.nc.gz", "from an older run\n");
    claim_product(out.path(), "old.nc.gz", "job2", "/s/job2.tar");
    EXPECT_THROW(claim_product(out.path(), "old.nc.gz", "job3", "/s/job3.tar"), InputError);
    // Nothing but the claims is left in their directory.
    EXPECT_EQ(testing::entries(claims_dir(out.path())), (std::vector<std::string>{"a_xy.nc.gz", "old.nc.gz"}));
}

TEST(Claims, OfManyClaimingAtOnceExactlyOneWins) {
    TempDir out;
    for (int round = 0; round < 20; ++round) {
        const std::string name = "p" + std::to_string(round) + ".nc.gz";
        std::atomic<int> won{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                try {
                    claim_product(out.path(), name, "job" + std::to_string(t), "/s/job.tar");
                    ++won;
                } catch (const InputError&) {
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(won.load(), 1) << name;
    }
}

}  // namespace
}  // namespace radar::batch
