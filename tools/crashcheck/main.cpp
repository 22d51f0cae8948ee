// parvanta-crashcheck: is the player record safe when the game is killed
// while saving, when the disk is full, when the folder is read-only?
//
//   parvanta-crashcheck [--trials N] [--seed S] [--folder DIR]   kill trials (200)
//   parvanta-crashcheck --full-disk | --read-only                hostile folders
//   parvanta-crashcheck save-loop DIR | read DIR                 the two processes of a trial
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "crash_record.h"
#include "hostile_folders.h"
#include "kill_trials.h"
#include "save_loop.h"

namespace {

using namespace parvanta::crashcheck;

// The kill trials judge the printed line and ignore the exit status, so the two formats here must
// match what runKillTrials scans for: "step", a number and a file name.
int readMode(const std::string& folder) {
    parvanta::Device device(folderDevice(folder));
    parvanta::Device::Scope scope(device);
    const ReadBack read = readRecord();
    if (read.step) std::printf("step %lld %s\n", *read.step, read.file.c_str());
    else std::printf("bad %s\n", read.problem.c_str());
    return read.step ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: parvanta-crashcheck [--trials N] [--seed S] [--folder DIR] | --full-disk | --read-only\n");
    return 2;
}

// The process id in the name keeps runs at the same time out of each other's folders.
std::string scratchFolder() {
    const auto path = std::filesystem::temp_directory_path() / ("parvanta-crashcheck-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
}

}  // namespace

int main(int argc, char** argv) {
    // An absolute path, because execl neither searches PATH nor should depend on how the program
    // was called.
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    // Needs no return: runSaveLoop never comes back.
    if (argc == 3 && std::string(argv[1]) == "save-loop") runSaveLoop(argv[2], STDOUT_FILENO);
    if (argc == 3 && std::string(argv[1]) == "read") return readMode(argv[2]);

    // Filled by position, so this must follow the field order of TrialOptions.
    TrialOptions options{self, "", 200, 1};
    enum class Check { Kill, FullDisk, ReadOnly } check = Check::Kill;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag that lacks its value matches no branch below and ends in usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--trials" && hasValue) options.trials = std::atoi(argv[++i]);
        else if (arg == "--seed" && hasValue) options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--folder" && hasValue) options.folder = argv[++i];
        else if (arg == "--full-disk") check = Check::FullDisk;
        else if (arg == "--read-only") check = Check::ReadOnly;
        else return usage();
    }
    // Also catches a count that is not a number, which atoi turns into 0.
    if (options.trials < 1) return usage();

    const std::string scratch = scratchFolder();
    int result = 0;
    switch (check) {
        case Check::FullDisk: result = runFullDisk(scratch); break;
        case Check::ReadOnly: result = runReadOnly(scratch); break;
        case Check::Kill:
            // The default data folder lies inside the scratch folder and goes with it at the end;
            // one given with --folder is not removed by name.
            if (options.folder.empty()) options.folder = scratch + "/data";
            result = runKillTrials(options);
            break;
    }
    // With an error code remove_all reports a failure without throwing, so the result of the check
    // still gets returned.
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return result;
}
