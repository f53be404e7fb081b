// Every built sound is mastered to one loudness (music about -20 LUFS integrated, effects about
// -16 LUFS short-term, true peak at most -1 dBTP), measured with the meter the sound build uses,
// and assets/README.md lists the figures as measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/files.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMusicTarget = -20.0;
constexpr double kEffectTarget = -16.0;
// "About" the target: the build lands within 0.1 LU; this leaves room for the encoder.
constexpr double kTargetTolerance = 0.5;
constexpr double kPeakCeiling = -1.0;
// The README's figures are rounded to one decimal.
constexpr double kListedTolerance = 0.15;

constexpr const char* kMusic = "backgroundSound.mp3";

struct Figures {
    double loudness = 0;
    double truePeak = 0;
};

const char* kindOf(const std::string& name) {
    return name == kMusic ? "music" : "effect";
}

// Every MP3 of the built assets, sorted.
std::vector<std::string> soundNames() {
    std::string any = engine::FileUtils::shared().fullPathForFilename(kMusic);
    std::vector<std::string> names;
    if (any.empty()) return names;
    for (const auto& entry : fs::directory_iterator(fs::path(any).parent_path())) {
        if (entry.path().extension() == ".mp3") names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs assets/tools/loudness.py on the file; the figures are measured once for the suite.
const Figures* measured(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Figures>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    std::string command = std::string("python3 '") + BOLTWICK_SOURCE_DIR +
                          "/assets/tools/loudness.py' measure '" +
                          engine::FileUtils::shared().fullPathForFilename(name) + "' --kind " +
                          kindOf(name) + " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe))
            output += buffer.data();
        ::pclose(pipe);
    }
    auto figures = std::make_unique<Figures>();
    if (std::sscanf(output.c_str(), "loudness=%lf true_peak=%lf", &figures->loudness,
                    &figures->truePeak) != 2) {
        ADD_FAILURE() << name << ": the meter said: " << output;
        figures.reset();
    }
    return cache.emplace(name, std::move(figures)).first->second.get();
}

// The README's table row for a sound: "| name.mp3 | kind | loudness | true peak |".
std::map<std::string, Figures> listedFigures() {
    std::ifstream in(std::string(BOLTWICK_SOURCE_DIR) + "/assets/README.md");
    std::map<std::string, Figures> listed;
    std::string line;
    while (std::getline(in, line)) {
        char name[128] = {};
        char kind[16] = {};
        Figures f;
        if (std::sscanf(line.c_str(), "| %127[^ |] | %15[^ |] | %lf LUFS | %lf dBTP |", name, kind,
                        &f.loudness, &f.truePeak) == 4)
            listed[name] = f;
    }
    return listed;
}

// The table as it should read, to paste into the README when a sound changes.
std::string freshTable(const std::vector<std::string>& names) {
    std::ostringstream table;
    table << "| sound | kind | loudness | true peak |\n|---|---|---|---|\n";
    for (const std::string& name : names) {
        const Figures* f = measured(name);
        if (!f) continue;
        char row[160];
        std::snprintf(row, sizeof row, "| %s | %s | %.1f LUFS | %.1f dBTP |\n", name.c_str(),
                      kindOf(name), f->loudness, f->truePeak);
        table << row;
    }
    return table.str();
}

TEST(SoundLoudness, EverySoundMeetsItsKindsTargetUnderTheTruePeakCeiling) {
    auto names = soundNames();
    ASSERT_EQ(names.size(), 16u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Figures* f = measured(name);
        ASSERT_NE(f, nullptr);
        double target = name == kMusic ? kMusicTarget : kEffectTarget;
        EXPECT_NEAR(f->loudness, target, kTargetTolerance);
        EXPECT_LE(f->truePeak, kPeakCeiling);
    }
}

TEST(SoundLoudness, TheReadmeListsEverySoundWithItsMeasuredFigures) {
    auto names = soundNames();
    auto listed = listedFigures();
    bool stale = listed.size() != names.size();
    for (const std::string& name : names) {
        const Figures* f = measured(name);
        auto row = listed.find(name);
        if (!f || row == listed.end()) {
            stale = true;
            continue;
        }
        stale |= std::abs(row->second.loudness - f->loudness) > kListedTolerance ||
                 std::abs(row->second.truePeak - f->truePeak) > kListedTolerance;
    }
    EXPECT_FALSE(stale) << "assets/README.md should list:\n" << freshTable(names);
}

} // namespace
