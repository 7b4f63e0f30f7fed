#include "batch/slurm_script.h"

#include <sstream>

#include "files/errors.h"
#include "scripts/script_words.h"

namespace radar::batch {

namespace {

std::string checked_path(const std::filesystem::path& p, const std::string& option) {
    const std::string text = p.string();
    if (!p.is_absolute()) throw InputError(option, "path " + text + " is not absolute");
    if (auto fault = scripts::word_fault(text, scripts::WordKind::program_dir)) {
        throw InputError(option, text + ": " + *fault);
    }
    return text;
}

// A value for an #SBATCH line: letters, digits and the few marks Slurm's
// partition names, time limits and memory sizes use.
std::string checked_setting(const std::string& value, const std::string& option) {
    if (value.empty()) throw InputError(option, "empty value");
    for (char c : value) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ':' || c == ',';
        if (!ok) throw InputError(option, "'" + value + "' holds a character not allowed in an #SBATCH line");
    }
    return value;
}

std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace

std::string slurm_script_text(const SlurmSettings& s) {
    if (s.tasks < 1) throw InputError(s.list.string(), "the list names no archive");
    const std::string exe = checked_path(s.batchcast, "batchcast");
    const std::string list = checked_path(s.list, "--list");
    const std::string out = checked_path(s.out_dir, "--out");
    const std::string logs = checked_path(s.logs_dir, "--logs");
    const std::string bin = checked_path(s.bin_dir, "--bin");
    const std::string summary = checked_path(s.summary, "--summary");
    const std::string job_name = checked_setting(s.job_name, "--job-name");

    std::string array = "1-";
    array += std::to_string(s.tasks);
    if (s.max_running > 0) {
        array += '%';
        array += std::to_string(s.max_running);
    }

    std::ostringstream t;
    t << "#!/bin/sh\n";
    t << "# Written by batchcast slurm.  Converts the archives listed in\n";
    t << "# " << list << ",\n";
    t << "# one array task per line; submit with: sbatch THIS-SCRIPT\n";
    t << "#SBATCH --job-name=" << job_name << "\n";
    t << "#SBATCH --array=" << array << "\n";
    t << "#SBATCH --ntasks=1\n";
    t << "#SBATCH --cpus-per-task=1\n";
    t << "#SBATCH --output=" << logs << "/slurm-%A_%a.out\n";
    std::string partition_option;
    if (!s.partition.empty()) {
        t << "#SBATCH --partition=" << checked_setting(s.partition, "--partition") << "\n";
        partition_option = " --partition=" + s.partition;
    }
    if (!s.time_limit.empty()) t << "#SBATCH --time=" << checked_setting(s.time_limit, "--time") << "\n";
    if (!s.memory.empty()) t << "#SBATCH --mem=" << checked_setting(s.memory, "--mem") << "\n";
    t << "\n";
    t << "# The collection step, submitted once, by the first task: it starts when\n";
    t << "# every task has ended, whatever its state, and writes the summary.\n";
    t << "if [ \"$SLURM_ARRAY_TASK_ID\" = \"$SLURM_ARRAY_TASK_MIN\" ]; then\n";
    t << "    sbatch --job-name=" << job_name << "-collect --dependency=afterany:\"$SLURM_ARRAY_JOB_ID\"" << partition_option
      << " \\\n";
    t << "        --output=" << logs << "/slurm-%j-collect.out \\\n";
    t << "        --wrap=\"exec " << exe << " collect --list " << list << " --logs " << logs << " --summary " << summary
      << "\" \\\n";
    t << "        || echo \"batchcast: the collection step was not submitted; run " << exe << " collect --list " << list
      << " --logs " << logs << "\" >&2\n";
    t << "fi\n";
    t << "\n";
    t << "exec " << exe << " one --list " << list << " --task \"$SLURM_ARRAY_TASK_ID\" \\\n";
    t << "    --out " << out << " --logs " << logs << " --bin " << bin;
    if (!s.analyses_dir.empty()) t << " --analyses " << checked_path(s.analyses_dir, "--analyses");
    if (!s.scratch_dir.empty()) t << " --scratch " << checked_path(s.scratch_dir, "--scratch");
    t << " --wait " << number(s.wait_seconds);
    if (s.gzip_level != 6) t << " --gzip-level " << s.gzip_level;
    if (s.resume) t << " --resume";
    t << "\n";
    return t.str();
}

}  // namespace radar::batch
