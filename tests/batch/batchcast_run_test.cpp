// batchcast run and one over generated job archives, with the built
// converters: products equal to a serial tarscript run's after gunzip,
// failures reported while the other archives finish, waiting for analyses,
// and an interrupted run resumed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "batch/summary.h"
#include "support/job_archives.h"
#include "support/workdir.h"

namespace radar::batch {
namespace {

namespace fs = std::filesystem;
using radar::testing::read_file;
using radar::testing::TempDir;
using testing::entries;
using testing::JobSpec;
using testing::run_batchcast;
using testing::sh;

// Runs batchcast on generated seasons and checks what it leaves behind: summary lines, errors,
// logs, products, the page and the scratch directory. The Season fixture lays out the directories;
// a test builds job archives there, may damage or withhold something, runs the program and reads
// its standard output back through summary_of and find. Several tests compare the products, after
// gunzip, with those of a serial tarscript run. Order matters: a reference needs its archives and
// analyses in place, and later runs within a test rely on what earlier ones left in the output
// directory.
std::vector<ArchiveResult> summary_of(const std::string& out) {
    std::vector<ArchiveResult> rs;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto r = parse_summary_line(line);
        EXPECT_TRUE(r) << "not a summary line: " << line;
        if (r) rs.push_back(*r);
    }
    return rs;
}

// Gives a pointer into rs, null when the name is missing, and the first match if a name occurs
// twice. It is good for as long as the vector lives: a call on a temporary summary_of(...) must
// use the result within the same statement, as the resume test does.
const ArchiveResult* find(const std::vector<ArchiveResult>& rs, const std::string& name) {
    for (const ArchiveResult& r : rs) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

// A season laid out as on a disk: archives, analyses, output, scratch.
class Season : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"archives", "analyses", "out", "scratch"}) fs::create_directory(root_ / d);
    }
    fs::path dir(const std::string& name) const { return root_ / name; }
    // analyses may be the archives directory itself, as tarscript has it, or the separate one that
    // --analyses then names. A fatal assertion in build_job returns from that helper alone, so the
    // loop looks for it here and the callers repeat the check before going on.
    void build(const std::vector<JobSpec>& jobs, const fs::path& analyses) {
        for (const JobSpec& j : jobs) {
            testing::build_job(dir("archives"), analyses, j);
            if (HasFatalFailure()) return;
        }
    }
    std::string archive(const JobSpec& j) const { return (dir("archives") / (j.archive + ".tar")).string(); }
    std::vector<std::string> common() const {
        return {"--out", dir("out").string(), "--scratch", dir("scratch").string()};
    }

    TempDir root_;
};

TEST_F(Season, RunMatchesTarscriptAndLeavesNothingBehind) {
    const std::vector<JobSpec> jobs = testing::three_jobs();
    build(jobs, dir("analyses"));
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> analyses_before = entries(dir("analyses"));

    std::vector<std::string> args = {"run", "-j", "3", "--analyses", dir("analyses").string()};
    for (const auto& a : common()) args.push_back(a);
    for (const JobSpec& j : jobs) args.push_back(archive(j));
    const testing::Ran r = run_batchcast(args, root_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // No terminal: a plain progress line at the end (and every 30 s).
    EXPECT_EQ(r.err.rfind("batchcast: 3/3 done, 0 failed, ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

    const std::vector<ArchiveResult> summary = summary_of(r.out);
    ASSERT_EQ(summary.size(), jobs.size()) << r.out;
    // These three entries are batchcast's own. The products are appended in the loop below and the
    // whole is sorted, so that the comparison with the directory fails on an extra file as well as
    // on a missing one.
    std::vector<std::string> expected_out = {".batchcast-claims", "batchcast-logs", "index.html"};
    for (const JobSpec& j : jobs) {
        const ArchiveResult* s = find(summary, j.archive);
        ASSERT_NE(s, nullptr) << j.archive;
        EXPECT_EQ(s->status, Status::ok);
        EXPECT_EQ(s->products, static_cast<int>(testing::product_files(j).size()));
        EXPECT_EQ(s->log, dir("out") / "batchcast-logs" / (j.archive + ".log"));
        // The converters' own output is in the log.
        EXPECT_NE(read_file(s->log).find("INPUT FILE NAME IS " + j.volume_input), std::string::npos);
        for (const std::string& p : testing::product_files(j)) expected_out.push_back(p);
    }
    std::sort(expected_out.begin(), expected_out.end());
    EXPECT_EQ(entries(dir("out")), expected_out);
    EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{}) << "every scratch directory is removed";
    EXPECT_EQ(entries(dir("analyses")), analyses_before) << "the analyses stay as they were";

    const fs::path ref = testing::tarscript_reference(root_.path(), dir("archives"), dir("analyses"), jobs);
    const auto ours = testing::gunzipped_products(dir("out"));
    // expected_out holds three entries that are not products, hence minus 3. The count also keeps
    // the next comparison from passing on two empty sets.
    EXPECT_EQ(ours.size(), expected_out.size() - 3);
    EXPECT_TRUE(ours == testing::gunzipped_products(ref)) << "products differ from tarscript's after gunzip";
}

// One fault per archive, beside a good one.
TEST_F(Season, FailuresAreReportedAndTheOtherArchivesFinish) {
    // Indices run from 0 while the comments below count archives from 1: archive 4 is jobs[3]. The
    // first three come from three_jobs, and jobs[0] stays unharmed as the good one.
    std::vector<JobSpec> jobs = testing::three_jobs();
    jobs.push_back({"jobarchive_20050831_0000004", "050831xyz0000", "050831xyz0000_xyz.w"});
    jobs.push_back({"jobarchive_20050901_0000005", "050901xyz0600", "050901xyz0600_xyz.w"});
    // 6: its outfiles names a product outside the working directory.
    jobs.push_back({"jobarchive_20050902_0000006", "050902xyz1200", "050902xyz1200_xyz.w", "../escaped.nc"});
    // Analyses beside the archives, where tarscript has them.
    build(jobs, dir("archives"));
    ASSERT_FALSE(HasFatalFailure());
    const fs::path a = dir("archives");
    // 2: its analysis never came.
    fs::remove(a / testing::awaited_analysis(jobs[1]));
    // 3: the archive is cut short.
    fs::resize_file(a / (jobs[2].archive + ".tar"), 6000);
    // 4: its volume analysis is truncated: volcast stops with status 1.
    const std::string v4 = jobs[3].volume_input;
    // The content is cut to 3000 bytes after unpacking and then packed again, so the gzip file is
    // whole and it is the converter that meets the short analysis. gzip needs -f because the old
    // .gz is still there under that name.
    ASSERT_EQ(sh(a, "gunzip -c " + v4 + ".gz | head -c 3000 > " + v4 + " && gzip -f " + v4), 0);
    // 5: its volume analysis has an unknown keyword: volcast stops and
    // converts nothing.
    const std::string v5 = jobs[4].volume_input;
    // dd writes the four letters over bytes 4 to 7; conv=notrunc keeps the rest of the file, which
    // would otherwise be cut off after them. The analysis keeps its length and differs from a good
    // one in those bytes alone.
    ASSERT_EQ(sh(a, "gunzip -f " + v5 + ".gz && printf Wind | dd of=" + v5 +
                        " bs=1 seek=4 conv=notrunc 2>/dev/null && gzip -f " + v5),
              0);
    std::string list;
    for (const JobSpec& j : jobs) list += j.archive + "\n";
    radar::testing::write_file(a / "listanalysis.tars", list);

    // The list as the argument, as tarscript's directory has it.
    std::vector<std::string> args = {"run", "-j", "2", (a / "listanalysis.tars").string()};
    for (const auto& c : common()) args.push_back(c);
    const auto t0 = std::chrono::steady_clock::now();
    const testing::Ran r = run_batchcast(args, root_.path());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0);
    EXPECT_EQ(r.status, 1) << r.err;

    const std::vector<ArchiveResult> summary = summary_of(r.out);
    ASSERT_EQ(summary.size(), jobs.size()) << r.out;
    // A failed archive may still have products: archives 4 and 5 keep their 2 profile products,
    // while 2, 3 and 6 end with none. The reasons are looked for as part of the output, since a
    // path or further detail may stand around them.
    const struct {
        std::size_t job;
        Status status;
        int products;
        std::string reason;  // on standard error and in the log
    } expected[] = {
        {0, Status::ok, 6, ""},
        {1, Status::failed, 0, testing::awaited_analysis(jobs[1]) + ": not there (no wait asked: --wait SECONDS)"},
        {2, Status::failed, 0, "damaged archive"},
        {3, Status::failed, 2, "volcast failed: exit status 1"},
        {4, Status::failed, 2, "product 050901xyz0600_xy.nc was not written"},
        {5, Status::failed, 0, "outfiles: product name '../escaped.nc' holds a character not allowed in a script: '/'"},
    };
    for (const auto& e : expected) {
        const JobSpec& j = jobs[e.job];
        const ArchiveResult* s = find(summary, j.archive);
        ASSERT_NE(s, nullptr) << j.archive;
        EXPECT_EQ(s->status, e.status) << j.archive;
        EXPECT_EQ(s->products, e.products) << j.archive;
        if (e.reason.empty()) continue;
        EXPECT_NE(r.err.find("batchcast: " + archive(j) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(e.reason), std::string::npos) << j.archive << "\n" << r.err;
        EXPECT_NE(read_file(s->log).find(e.reason), std::string::npos) << j.archive;
    }
    EXPECT_LT(find(summary, jobs[1].archive)->seconds, 5.0) << "a missing analysis with --wait 0 fails at once";
    // Nothing left, and nothing written beside the scratch directories (where
    // archive 6's ../escaped.nc would have gone).
    EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{});
    // The profile products of archives 4 and 5 are complete and kept.
    EXPECT_TRUE(fs::exists(dir("out") / "050831xyz0000_in.nc.gz"));
    EXPECT_FALSE(fs::exists(dir("out") / "050831xyz0000_xy.nc.gz"));

    // The page says why, after the run and when the collection step makes
    // it again from the recorded outcomes alone.
    const std::vector<std::string> reasons = {"volcast failed: exit status 1", "damaged archive",
                                              "not there (no wait asked: --wait SECONDS)"};
    // The order false, true matters: the run's own page is checked first, then deleted and made
    // again by collect, which is given the list and the output directory but neither analyses nor
    // scratch.
    for (const bool collected : {false, true}) {
        SCOPED_TRACE(collected ? "collect" : "run");
        if (collected) {
            fs::remove(dir("out") / "index.html");
            const testing::Ran c = run_batchcast({"collect", "--list", (a / "listanalysis.tars").string(), "--out",
                                                  dir("out").string()},
                                                 root_.path());
            EXPECT_EQ(c.status, 1) << c.err;
        }
        const std::string page = read_file(dir("out") / "index.html");
        for (const std::string& reason : reasons) EXPECT_NE(page.find(reason), std::string::npos) << reason;
        EXPECT_NE(page.find("batchcast-logs/" + jobs[3].archive + ".log"), std::string::npos);
    }
}

TEST_F(Season, CompressedArchivesAreConvertedAsTheirTars) {
    const std::vector<JobSpec> jobs = testing::three_jobs();
    build(jobs, dir("archives"));
    ASSERT_FALSE(HasFatalFailure());
    // Made before the loop below, which removes the plain tars that tarscript reads.
    const fs::path ref = testing::tarscript_reference(root_.path(), dir("archives"), dir("archives"), jobs);
    const fs::path a = dir("archives");
    // As a list names them (NAME only): the file is whichever is there.
    const char* compress[] = {"gzip -c %.tar > %.tar.gz", "gzip -c %.tar > %.tgz", "bzip2 -c %.tar > %.tar.bz2"};
    std::string list;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::string command = compress[i];
        // Replaces one % at a time until none is left: with the name N, "gzip -c %.tar > %.tar.gz"
        // becomes "gzip -c N.tar > N.tar.gz". The names must not hold a % themselves, as it would
        // be found again and the loop would not end.
        for (std::size_t at; (at = command.find('%')) != std::string::npos;) command.replace(at, 1, jobs[i].archive);
        // The tar has to go once it is compressed: with two files for one listed name the archive
        // is refused as ambiguous.
        ASSERT_EQ(sh(a, command + " && rm " + jobs[i].archive + ".tar"), 0);
        list += jobs[i].archive + "\n";
    }
    radar::testing::write_file(a / "listanalysis.tars", list);
    std::vector<std::string> args = {"run", "-j", "3", (a / "listanalysis.tars").string()};
    for (const auto& c : common()) args.push_back(c);
    const testing::Ran r = run_batchcast(args, root_.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(testing::gunzipped_products(dir("out")) == testing::gunzipped_products(ref));

    // Named as a file, under `one`, an xz archive.
    ASSERT_EQ(sh(a, "gunzip -c " + jobs[0].archive + ".tar.gz | xz -c > one.tar.xz"), 0);
    // A fresh output directory, because the products in out belong to jobs[0] by name, and the
    // same ones coming from an archive called "one" would be refused there.
    fs::create_directory(dir("out2"));
    const testing::Ran one = run_batchcast({"one", (a / "one.tar.xz").string(), "--out", dir("out2").string(),
                                            "--scratch", dir("scratch").string()},
                                           root_.path());
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out.rfind("one\tok\t6\t", 0), 0u) << one.out;
    const auto ours = testing::gunzipped_products(dir("out2"));
    const auto theirs = testing::gunzipped_products(ref);
    EXPECT_EQ(ours.size(), 6u);
    // ref holds the products of three jobs and ours those of one, so the check goes one way: what
    // is in ours must be in ref with equal content. count comes first because at throws on a
    // missing name.
    for (const auto& [name, content] : ours) EXPECT_TRUE(theirs.count(name) && theirs.at(name) == content) << name;
}

TEST_F(Season, AProductNamedByTwoArchivesStaysTheFirstOnes) {
    std::vector<JobSpec> jobs = testing::three_jobs();
    jobs.resize(2);
    // The second archive's volume product has the first's name.
    jobs[1].volume_output = jobs[0].base + "_xy.nc";
    // build comes after the renaming, as the archive's own outfiles has to carry the shared name.
    build(jobs, dir("analyses"));
    ASSERT_FALSE(HasFatalFailure());
    const std::string shared = jobs[0].base + "_xy.nc.gz";
    // which picks jobs by index, so a later run can be given one archive of the two. -j 1 takes
    // them in the order given, and the first archive is thus the one that gets the product name.
    auto args_for = [&](std::vector<std::size_t> which, bool resume) {
        std::vector<std::string> args = {"run", "-j", "1", "--analyses", dir("analyses").string()};
        for (const auto& c : common()) args.push_back(c);
        if (resume) args.push_back("--resume");
        for (std::size_t i : which) args.push_back(archive(jobs[i]));
        return args;
    };
    const std::string claimed = "product " + shared + " is archive " + jobs[0].archive + "'s in " + dir("out").string();

    const testing::Ran r = run_batchcast(args_for({0, 1}, false), root_.path());
    EXPECT_EQ(r.status, 1);
    const auto summary = summary_of(r.out);
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(find(summary, jobs[0].archive)->status, Status::ok);
    EXPECT_EQ(find(summary, jobs[1].archive)->status, Status::failed);
    EXPECT_EQ(find(summary, jobs[1].archive)->products, 0) << "refused before anything is converted";
    EXPECT_NE(r.err.find("batchcast: " + archive(jobs[1]) + ": " + claimed), std::string::npos) << r.err;
    const std::string first_product = testing::gunzipped_products(dir("out")).at(shared);

    // A later run: the second still fails (with --resume too, never `skipped`),
    // and the first may be converted again.
    for (bool resume : {false, true}) {
        // The first archive is not part of these runs, so the refusal must come from what an
        // earlier run recorded in the output directory.
        const testing::Ran again = run_batchcast(args_for({1}, resume), root_.path());
        EXPECT_EQ(again.status, 1) << resume;
        EXPECT_NE(again.err.find(claimed), std::string::npos) << again.err;
        EXPECT_EQ(summary_of(again.out).at(0).status, Status::failed) << resume;
    }
    // The claim goes by the archive's name and does not stand in the way of that archive itself:
    // jobs[0] may replace its own products.
    const testing::Ran first_again = run_batchcast(args_for({0}, false), root_.path());
    EXPECT_EQ(first_again.status, 0) << first_again.err;
    EXPECT_TRUE(testing::gunzipped_products(dir("out")).at(shared) == first_product);
}

TEST_F(Season, HostileArchivesFailAloneAndChangeNothingElse) {
    std::vector<JobSpec> jobs;
    const char* labels[] = {"good", "hardlink", "sparse", "bomb", "tarname", "shell", "fifo", "newline", "link"};
    for (int i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i + 1);
        // Gives a different base per job, so that product names do not clash: i = 0 makes
        // 050901xyz1200, i = 8 makes 050909xyz1200.
        const std::string base = "0509" + std::string(i < 9 ? "0" : "") + n + "xyz1200";
        jobs.push_back({std::string("job_") + labels[i], base, base + "_xyz.w"});
    }
    jobs[4].volume_output = "good.tar";
    jobs[5].volume_output = "-rf $(id) `x`;.nc";
    build(jobs, dir("archives"));
    ASSERT_FALSE(HasFatalFailure());
    const fs::path a = dir("archives");
    const fs::path stage = dir("stage");
    // Unpacks an archive, changes it with `command`, packs it again.
    auto rework = [&](const JobSpec& j, const std::string& command) {
        // An emptied stage keeps members of the archive before out of this one, where a pattern
        // such as infiles* could pick them up.
        fs::remove_all(stage);
        fs::create_directory(stage);
        // The archive is removed before command packs it anew under the same name. ASSERT_EQ
        // returns from the lambda alone; the HasFatalFailure check after the last rework is what
        // stops the test.
        ASSERT_EQ(sh(stage, "tar xf '" + archive(j) + "' && rm '" + archive(j) + "' && " + command), 0);
    };
    // %s is a mark that packed replaces by hand, not a printf format. The members stay unquoted so
    // that the shell expands patterns in them.
    const std::string pack = "tar cf '" + a.string() + "/%s.tar' ";
    auto packed = [&](const JobSpec& j, const std::string& members) {
        std::string p = pack;
        p.replace(p.find("%s"), 2, j.archive);
        return p + members;
    };
    // The order of members decides here: tar stores notes as a file and, on meeting the same inode
    // again, infiles as a hard link to it.
    rework(jobs[1], "mv infiles notes && ln notes infiles && " + packed(jobs[1], "notes infiles outfiles summary"));
    // truncate extends infiles to 10 GiB with a hole, and -S lets tar leave the hole out: a small
    // archive with a member that claims 10737418240 bytes.
    rework(jobs[2], "truncate -s 10G infiles && " + packed(jobs[2], "-S infiles outfiles summary"));
    // 20 MiB of zeros, 20971520 bytes, pack into a small gz file, so the member's stored size
    // gives no hint; the limit of 16777216 is passed during unpacking.
    rework(jobs[3], "rm aziradin.gz && head -c 20M /dev/zero | gzip > aziradin.gz && " +
                        packed(jobs[3], "infiles outfiles aziradin.gz summary"));
    fs::remove(a / (jobs[6].archive + ".tar"));
    ASSERT_EQ(::mkfifo((a / (jobs[6].archive + ".tar")).c_str(), 0644), 0);
    // The doubled backslash leaves \n for the shell's printf, which turns it into a real newline
    // in the file name; infiles* then packs infiles and this odd copy. The archive is otherwise
    // complete and must convert.
    rework(jobs[7], "cp summary \"$(printf 'infiles_\\nx')\" && " + packed(jobs[7], "infiles* outfiles* azirad* parameters.txt summary"));
    // The output directory holds a link named like a product, to an archive.
    fs::create_directory(dir("out"));
    // The link leads to the good archive, so storing the product of jobs[8] by writing through it
    // would overwrite an input of the same run.
    fs::create_symlink(archive(jobs[0]), dir("out") / (jobs[8].base + "_xy.nc.gz"));
    ASSERT_FALSE(HasFatalFailure());

    std::string list;
    for (const JobSpec& j : jobs) list += j.archive + "\n";
    radar::testing::write_file(a / "listanalysis.tars", list);
    const std::vector<std::string> before = entries(a);
    const std::string good_archive = read_file(archive(jobs[0]));

    std::vector<std::string> args = {"run", "-j", "3", (a / "listanalysis.tars").string()};
    for (const auto& c : common()) args.push_back(c);
    const auto t0 = std::chrono::steady_clock::now();
    const testing::Ran r = run_batchcast(args, root_.path());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 60.0);
    EXPECT_EQ(r.status, 1);
    const struct {
        std::size_t job;
        Status status;
        std::string reason;  // what follows "batchcast: PATH: " on standard error (its end for the scratch path)
    } expected[] = {
        {0, Status::ok, ""},
        {1, Status::failed, "infiles: not taken from the archive: a hard link to 'notes', not a file"},
        {2, Status::failed, "member 'infiles' holds 10737418240 bytes; the converters' members hold at most 16 MiB"},
        {3, Status::failed, "/aziradin.gz: expands to more than 16777216 bytes, more than such a file can hold"},
        {4, Status::failed, "outfiles: product name 'good.tar' does not end in .nc"},
        {5, Status::failed, "outfiles: product name '-rf $(id) `x`;.nc' begins with '-', which a command would take for an option"},
        {6, Status::failed, "a FIFO or pipe, not a regular file"},
        {7, Status::ok, ""},
        {8, Status::failed, "product " + jobs[8].base + "_xy.nc.gz would replace " + archive(jobs[0]) +
                                ", an input of this run"},
    };
    const auto summary = summary_of(r.out);
    ASSERT_EQ(summary.size(), jobs.size()) << r.out;
    const std::vector<std::string> errors = radar::testing::lines_of(r.err);
    for (const auto& e : expected) {
        const JobSpec& j = jobs[e.job];
        SCOPED_TRACE(j.archive);
        const ArchiveResult* s = find(summary, j.archive);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->status, e.status);
        // One line for a failed archive, naming it once, then why.
        const std::string prefix = "batchcast: " + archive(j) + ": ";
        std::vector<std::string> mine;
        for (const std::string& line : errors) {
            if (line.rfind(prefix, 0) == 0) mine.push_back(line.substr(prefix.size()));
        }
        if (e.status == Status::ok) {
            EXPECT_TRUE(mine.empty()) << r.err;
            continue;
        }
        ASSERT_EQ(mine.size(), 1u) << r.err;
        // Tests that the line ends with the reason; the one for the gzip file starts at
        // "/aziradin.gz" because a scratch path stands before it. The sizes are compared first, as
        // the unsigned subtraction would wrap round for a line shorter than the reason.
        EXPECT_TRUE(mine[0].size() >= e.reason.size() &&
                    mine[0].compare(mine[0].size() - e.reason.size(), e.reason.size(), e.reason) == 0)
            << mine[0];
        EXPECT_EQ(mine[0].find(archive(j)), std::string::npos) << "the archive named again: " << mine[0];
    }
    // A control byte in a member's name is shown escaped in the log.
    const std::string log = read_file(find(summary, jobs[7].archive)->log);
    // In the log the newline appears as the four characters \x0a, and the x after them is the last
    // letter of the member's name.
    EXPECT_NE(log.find("extracted infiles_\\x0ax\n"), std::string::npos) << log;
    // Nothing of the season changed; nothing left in scratch.
    EXPECT_EQ(entries(a), before);
    EXPECT_EQ(read_file(archive(jobs[0])), good_archive);
    EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{});
}

TEST_F(Season, OneWaitsForTheAnalysisUpToTheLimit) {
    const JobSpec job = testing::three_jobs()[0];
    build({job}, dir("analyses"));
    ASSERT_FALSE(HasFatalFailure());
    // The analysis is moved aside, not deleted, so it can be brought back by a rename, which
    // within one file system makes it appear complete in a single step.
    const fs::path held = dir("held");
    fs::create_directory(held);
    fs::rename(dir("analyses") / testing::awaited_analysis(job), held / testing::awaited_analysis(job));

    std::vector<std::string> args = {"one", archive(job), "--analyses", dir("analyses").string()};
    for (const auto& c : common()) args.push_back(c);

    // Never comes within the limit: fails after it.
    std::vector<std::string> short_wait = args;
    short_wait.insert(short_wait.end(), {"--wait", "1"});
    const testing::Ran miss = run_batchcast(short_wait, root_.path());
    EXPECT_EQ(miss.status, 1);
    EXPECT_NE(miss.err.find("not there after waiting 1 s"), std::string::npos) << miss.err;
    const auto missed = summary_of(miss.out);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_GE(missed[0].seconds, 1.0);
    EXPECT_LT(missed[0].seconds, 10.0);

    // Moved in complete after a while, as the analysis package does.
    args.insert(args.end(), {"--wait", "60"});
    const int pid = testing::start_batchcast(args, root_ / "o", root_ / "e");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    fs::rename(held / testing::awaited_analysis(job), dir("analyses") / testing::awaited_analysis(job));
    EXPECT_EQ(testing::wait_exit(pid, 60), 0) << read_file(root_ / "e");
    const auto got = summary_of(read_file(root_ / "o"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].status, Status::ok);
    // The analysis arrives at least 1.5 s after the launch, but the archive's own clock starts a
    // little after that launch, so the bound is set slightly lower.
    EXPECT_GE(got[0].seconds, 1.4);
    EXPECT_EQ(got[0].products, 6);
}

TEST_F(Season, InterruptedRunIsResumed) {
    const std::vector<JobSpec> jobs = testing::three_jobs();
    build(jobs, dir("analyses"));
    ASSERT_FALSE(HasFatalFailure());
    const std::string late = testing::awaited_analysis(jobs[2]);
    fs::create_directory(dir("held"));
    fs::rename(dir("analyses") / late, dir("held") / late);

    // Three jobs at once let the first two finish while the third waits. Its 120 s outlast the 60
    // s allowed to the polling below, so it is still waiting when the signal comes.
    std::vector<std::string> args = {"run", "-j", "3", "--wait", "120", "--analyses", dir("analyses").string()};
    for (const auto& c : common()) args.push_back(c);
    for (const JobSpec& j : jobs) args.push_back(archive(j));
    const int pid = testing::start_batchcast(args, root_ / "o", root_ / "e");
    // Stopped once the two archives whose analyses are there have finished.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reads the output file while batchcast is running: a summary line has to appear when its
    // archive ends, not at the end of the run. The deadline keeps the loop from going on for ever
    // if the lines do not come.
    while (summary_of(read_file(root_ / "o")).size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(summary_of(read_file(root_ / "o")).size(), 2u);
    ::kill(pid, SIGTERM);
    const testing::Ended end = testing::wait_end(pid, 20);
    // The process must end by SIGTERM itself after its cleanup, not exit with a status, so that
    // whoever waits for it sees it was stopped.
    EXPECT_TRUE(end.signalled && end.code == SIGTERM) << "ended by signal " << end.signalled << ", " << end.code;
    const auto stopped = summary_of(read_file(root_ / "o"));
    ASSERT_EQ(stopped.size(), 3u);
    EXPECT_EQ(find(stopped, jobs[2].archive)->status, Status::interrupted);
    EXPECT_EQ(entries(dir("scratch")), std::vector<std::string>{});

    struct stat first {};
    const fs::path kept = dir("out") / testing::product_files(jobs[0])[0];
    ASSERT_EQ(::stat(kept.c_str(), &first), 0);

    fs::rename(dir("held") / late, dir("analyses") / late);
    args.push_back("--resume");
    const testing::Ran r = run_batchcast(args, root_.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const auto resumed = summary_of(r.out);
    ASSERT_EQ(resumed.size(), 3u);
    EXPECT_EQ(find(resumed, jobs[0].archive)->status, Status::skipped);
    EXPECT_EQ(find(resumed, jobs[0].archive)->products, 6);
    EXPECT_EQ(find(resumed, jobs[1].archive)->status, Status::skipped);
    EXPECT_EQ(find(resumed, jobs[2].archive)->status, Status::ok);
    struct stat again {};
    ASSERT_EQ(::stat(kept.c_str(), &again), 0);
    // Equal content would not tell a skipped archive from one converted again; a new file put in
    // the place of the old has another inode number.
    EXPECT_EQ(again.st_ino, first.st_ino) << "a complete archive's products are not rewritten";

    // A complete archive whose outcome cannot be recorded (a later collect
    // would count it missing): said, and the run fails.
    const fs::path record = dir("out") / "batchcast-logs" / (jobs[1].archive + ".result");
    // A directory under the record's name makes writing the record fail whatever the permissions,
    // even for root.
    ASSERT_TRUE(fs::remove(record));
    fs::create_directory(record);
    const testing::Ran unrecorded = run_batchcast(args, root_.path());
    EXPECT_EQ(unrecorded.status, 1) << unrecorded.err;
    EXPECT_NE(unrecorded.err.find(record.string()), std::string::npos) << unrecorded.err;
    EXPECT_EQ(find(summary_of(unrecorded.out), jobs[1].archive)->status, Status::skipped);
    // remove takes a directory only when it is empty, as here; with it gone the next run can
    // record the outcome and end with 0.
    fs::remove(record);

    // A product removed since: that archive is converted again.
    fs::remove(kept);
    const testing::Ran r2 = run_batchcast(args, root_.path());
    EXPECT_EQ(r2.status, 0) << r2.err;
    EXPECT_EQ(find(summary_of(r2.out), jobs[0].archive)->status, Status::ok);
    EXPECT_TRUE(fs::exists(kept));

    const fs::path ref = testing::tarscript_reference(root_.path(), dir("archives"), dir("analyses"), jobs);
    EXPECT_TRUE(testing::gunzipped_products(dir("out")) == testing::gunzipped_products(ref));
}

}  // namespace
}  // namespace radar::batch

namespace radar::batch {
namespace {

std::vector<std::string> csv_lines(const fs::path& file) { return radar::testing::lines_of(read_file(file)); }

// --pictures and --vortex: each archive's pictures in OUT/pictures/NAME/,
// its vortex products stored with the others, its lines in the season's
// table once, however often it is converted; a picture that cannot be
// drawn leaves the archive's products and outcome as they are.
TEST_F(Season, PicturesAndTheVortexTableOfEachArchive) {
    const std::vector<JobSpec> jobs = testing::three_jobs();
    build(jobs, dir("analyses"));
    ASSERT_FALSE(HasFatalFailure());
    // more goes in before the archives, and which picks them by index. The output directory stays
    // the same, so later calls meet what earlier ones stored.
    const auto args_for = [&](const std::vector<std::size_t>& which, const std::vector<std::string>& more) {
        std::vector<std::string> args = {"run", "-j", "3", "--pictures", "--vortex", "--analyses", dir("analyses").string()};
        for (const auto& c : common()) args.push_back(c);
        args.insert(args.end(), more.begin(), more.end());
        for (std::size_t i : which) args.push_back(archive(jobs[i]));
        return args;
    };
    // A picture an earlier run drew of a product this archive no longer has.
    const fs::path first_pictures = dir("out") / "pictures" / jobs[0].archive;
    fs::create_directories(first_pictures);
    radar::testing::write_file(first_pictures / "old_xy_maxdbz.png", "stale");

    const testing::Ran r = run_batchcast(args_for({0, 1, 2}, {}), root_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const JobSpec& j : jobs) {
        SCOPED_TRACE(j.archive);
        const std::string b = j.base;
        std::vector<std::string> expected = {b + "_in_section.png",        b + "_out_section.png",
                                             b + "_xy_maxdbz.png",         b + "_xy_rel_maxdbz.png",
                                             b + "_xy_rel_vortex_azimean.png", b + "_xy_rel_wind_2.0km.png",
                                             b + "_xy_vortex_azimean.png", b + "_xy_wind_2.0km.png"};
        // Comparing addresses works because j is a reference into jobs; a copy would not have the
        // first element's address.
        if (&j == &jobs[0]) {
            expected.push_back("ZEPRAMaxdb_" + b + "z_maxdbz.png");
            expected.push_back("ZEPRAWindComponents_" + b + "z_wind_2.0km.png");
        }
        std::sort(expected.begin(), expected.end());
        // The exact listing also shows that old_xy_maxdbz.png, written before the run, is gone.
        EXPECT_EQ(entries(dir("out") / "pictures" / j.archive), expected);
        for (const char* p : {"_xy_vortex.nc.gz", "_xy_rel_vortex.nc.gz"}) EXPECT_TRUE(fs::exists(dir("out") / (b + p))) << p;
    }
    const std::vector<std::string> table = csv_lines(dir("out") / "vortex.csv");
    // A heading and two lines per archive, which has two vortex products: 1 + 3 x 2 = 7.
    ASSERT_EQ(table.size(), 7u) << read_file(dir("out") / "vortex.csv");
    EXPECT_EQ(table[0].rfind("product,storm,flight,time,", 0), 0u) << table[0];
    EXPECT_EQ(table[1].rfind(jobs[0].base + "_xy.nc,", 0), 0u) << table[1];
    const std::string page = read_file(dir("out") / "index.html");
    EXPECT_NE(page.find("pictures/" + jobs[2].archive + "/" + jobs[2].base + "_xy_maxdbz.png"), std::string::npos);

    // Converted again, alone: its lines replaced, not added.
    const testing::Ran again = run_batchcast(args_for({0}, {}), root_.path());
    ASSERT_EQ(again.status, 0) << again.err;
    // Equality with the whole earlier table asks for the same seven lines in the same order; a run
    // of one archive must also keep the lines of the other two.
    EXPECT_EQ(csv_lines(dir("out") / "vortex.csv"), table);
    // A quicklook that fails: noted on standard error and in the log, the
    // products stored and the archive ok all the same.
    const fs::path bin = dir("bin");
    fs::create_directory(bin);
    // --bin moves the lookup of the programs to this directory, so the real ones are linked in
    // from beside batchcast and quicklook alone is replaced.
    for (const char* p : {"volcast", "legcast", "vortexcast"}) fs::create_symlink(fs::path(BATCHCAST_BIN).parent_path() / p, bin / p);
    radar::testing::write_file(bin / "quicklook", "#!/bin/sh\nexit 3\n");
    fs::permissions(bin / "quicklook", fs::perms::owner_all);
    const auto before = entries(first_pictures);
    const testing::Ran broken = run_batchcast(args_for({0}, {"--bin", bin.string()}), root_.path());
    EXPECT_EQ(broken.status, 0) << broken.err;
    EXPECT_EQ(summary_of(broken.out).at(0).status, Status::ok);
    const std::string note = "pictures: quicklook failed: exit status 3";
    EXPECT_NE(broken.err.find("batchcast: " + archive(jobs[0]) + ": " + note), std::string::npos) << broken.err;
    EXPECT_NE(read_file(summary_of(broken.out).at(0).log).find(note), std::string::npos);
    EXPECT_EQ(entries(first_pictures), before) << "the pictures drawn before stay";
}

}  // namespace
}  // namespace radar::batch
