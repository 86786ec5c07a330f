// The editor is built in floors, each including only the floors under it: Model (documents, workspace,
// settings) at the bottom, Scene on it, and App and Views (the widgets) at the top. The core's include
// root already keeps App and Views out of reach of Model and Scene (see the top CMakeLists.txt); these
// tests read every source file of the core and fail on any include that points up a floor.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// A floor and the folders its files may not include.
struct FloorRule {
    std::string floor;
    std::vector<std::string> forbidden;
};

const std::vector<FloorRule>& floorRules() {
    static const std::vector<FloorRule> rules = {
        {"Trovalinth_Stagewright/Model",
         {"Trovalinth_Stagewright/Scene", "Trovalinth_Stagewright/Views", "Trovalinth_Stagewright/App"}},
        {"Trovalinth_Stagewright/Scene", {"Trovalinth_Stagewright/Views", "Trovalinth_Stagewright/App"}},
    };
    return rules;
}

bool isWithin(const fs::path& path, const std::string& folder) {
    const fs::path base(folder);
    auto [end, at] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
    return end == base.end();
}

// The includes of a file's text that cross its floor, as "file:line: included". `file` is the file's
// path from the repository root; an include is taken from the root, or from the file's own folder when
// the file is there (as the compiler looks for a quoted include).
std::vector<std::string> floorCrossings(const fs::path& root, const fs::path& file, const std::string& text) {
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<std::string> crossings;
    for (const FloorRule& rule : floorRules()) {
        if (!isWithin(file, rule.floor)) continue;
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, include)) continue;
            const fs::path named(match[1].str());
            const fs::path besideFile = (file.parent_path() / named).lexically_normal();
            const fs::path included = fs::exists(root / besideFile) ? besideFile : named.lexically_normal();
            for (const std::string& folder : rule.forbidden)
                if (isWithin(included, folder))
                    crossings.push_back(file.generic_string() + ":" + std::to_string(number) + ": " +
                                        match[1].str());
        }
    }
    return crossings;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(Floors, TheCoreIncludesNothingAboveItsFloor) {
    const fs::path root(STAGEWRIGHT_SOURCE_ROOT);
    std::vector<std::string> crossings;
    size_t files = 0;
    for (const FloorRule& rule : floorRules()) {
        for (const auto& entry : fs::recursive_directory_iterator(root / rule.floor)) {
            const fs::path ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            const auto found =
                floorCrossings(root, entry.path().lexically_relative(root), readText(entry.path()));
            crossings.insert(crossings.end(), found.begin(), found.end());
        }
    }
    EXPECT_GT(files, 50u) << "the core's sources were not found under " << root;
    EXPECT_TRUE(crossings.empty()) << "includes that cross a floor:\n" << joined(crossings);
}

TEST(Floors, CrossingsAreFoundHoweverTheIncludeIsWritten) {
    const fs::path root(STAGEWRIGHT_SOURCE_ROOT);
    struct Case {
        const char* file;
        const char* text;
        bool crosses;
    };
    const Case cases[] = {
        {"Trovalinth_Stagewright/Model/a.cpp", "#include \"Trovalinth_Stagewright/Scene/sceneEditor.h\"",
         true},
        {"Trovalinth_Stagewright/Model/a.cpp", "#include \"../Scene/sceneEditor.h\"", true},
        {"Trovalinth_Stagewright/Model/a.h", "  #  include <Trovalinth_Stagewright/Views/Foundation/Theme.h>",
         true},
        {"Trovalinth_Stagewright/Scene/a.cpp", "#include \"Trovalinth_Stagewright/App/StagewrightApp.h\"",
         true},
        {"Trovalinth_Stagewright/Scene/a.cpp", "#include \"../Views/Foundation/Theme.h\"", true},
        {"Trovalinth_Stagewright/Scene/a.cpp", "#include \"Trovalinth_Stagewright/Model/SceneLink.h\"",
         false},
        {"Trovalinth_Stagewright/Scene/a.cpp", "#include \"Trovalinth_Stagewright/Scene/sceneEditor.h\"",
         false},
        {"Trovalinth_Stagewright/Model/a.cpp", "// #include \"Trovalinth_Stagewright/Scene/sceneEditor.h\"",
         false},
        {"Trovalinth_Stagewright/Views/a.cpp", "#include \"Trovalinth_Stagewright/Scene/sceneEditor.h\"",
         false},
        {"Trovalinth_Stagewright/App/a.cpp", "#include \"Trovalinth_Stagewright/Views/Foundation/Theme.h\"",
         false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("#pragma once\n") + c.text + "\n";
        const auto found = floorCrossings(root, c.file, text);
        EXPECT_EQ(found.size(), c.crosses ? 1u : 0u) << c.file << ": " << c.text;
        if (c.crosses && !found.empty()) {
            EXPECT_EQ(found.front().rfind(std::string(c.file) + ":2: ", 0), 0u);
        }
    }
}
