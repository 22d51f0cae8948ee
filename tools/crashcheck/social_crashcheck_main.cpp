// parvanta-social-crashcheck: does the social database keep what the server
// acknowledged when the server is killed while writing it?
//
//   parvanta-social-crashcheck --server BINARY [--trials N] [--seed S] [--folder DIR]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "social_kill_trials.h"

// Takes its arguments as flag and value pairs and returns 2 for wrong usage, otherwise the result
// of the trials.
int main(int argc, char** argv) {
    using namespace parvanta::crashcheck;
    SocialTrialOptions options;
    bool keepFolder = false;
    // A last flag without a value is not looked at here; the even argc it causes is refused below.
    // With "--server BINARY --trials", argc is 4 and the loop reads one pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--server") options.server = value;
        else if (flag == "--trials") options.trials = std::atoi(value.c_str());
        else if (flag == "--seed") options.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (flag == "--folder") options.folder = value, keepFolder = true;
        else return std::fprintf(stderr, "unknown flag %s\n", flag.c_str()), 2;
    }
    if (options.server.empty() || options.trials <= 0 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: parvanta-social-crashcheck --server BINARY [--trials N] [--seed S] [--folder DIR]\n");
        return 2;
    }
    if (options.folder.empty())
        options.folder = (std::filesystem::temp_directory_path() /
                          ("parvanta-social-crashcheck-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(options.folder);
    const int result = runSocialKillTrials(options);
    // Only the temporary folder made above is removed, even after a failed trial; to look at the
    // database afterwards, pass --folder.
    if (!keepFolder) std::filesystem::remove_all(options.folder);
    return result;
}
