// The core's sound names against the page that plays them: a name the page
// has no recipe for is silence in the browser.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/sound_names.h"

namespace parvanta {
namespace {

// The keys of the page's RECIPES table, one recipe a line:
// `  'dice-roll': (ac, out, t) => ...` or `  win: (ac, out, t) => ...`.
std::set<std::string> pageSoundNames() {
    std::ifstream file(PARVANTA_WEB_SOUNDS);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const std::size_t begin = source.find("const RECIPES = {");
    const std::size_t end = source.find("\n};", begin);
    if (begin == std::string::npos || end == std::string::npos) return {};
    const std::string table = source.substr(begin, end - begin);
    static const std::regex recipe(R"(\n  '?([A-Za-z0-9_-]+)'?: \()");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), recipe); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return names;
}

TEST(SoundNames, TheCoreAndThePageNameTheSameSounds) {
    const std::set<std::string> page = pageSoundNames();
    ASSERT_FALSE(page.empty()) << "no RECIPES table read from " << PARVANTA_WEB_SOUNDS;
    std::set<std::string> core;
    for (std::string_view name : sounds::kAll) {
        EXPECT_TRUE(page.count(std::string(name))) << name << " is no sound of " << PARVANTA_WEB_SOUNDS;
        EXPECT_TRUE(core.insert(std::string(name)).second) << name << " is listed twice";
    }
    // A recipe nobody asks for is a sound the core lost track of.
    for (const std::string& name : page) EXPECT_TRUE(core.count(name)) << "the page's " << name << " is not listed";
}

}  // namespace
}  // namespace parvanta
