#include "tools/render/output_check.h"

#include <cstdint>
#include <filesystem>
#include <map>

#include "tools/render/system.h"

namespace render {

namespace {

struct Named {
    std::string what;  // "the MIDI file", "the --csv file"...
    std::string path;
    size_t take;       // index into the takes; inputs too
    bool input;
};

// What identifies the file a path names: the file itself where it exists (so
// that links and other spellings of one file agree), else the normalised path.
std::string identityOf(const std::string& path) {
    std::string id;
    if (fileIdentity(path, id)) return "file " + id;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) p = path;
    p = std::filesystem::weakly_canonical(p, ec).lexically_normal();
    return "path " + p.string();
}

bool existsButIsNotRegular(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

}  // namespace

bool checkOutputs(const std::vector<std::string>& takes, bool takesAreFiles, const std::vector<TakeOutputs>& outputs,
                  const std::string& pluginPath, std::string& error) {
    std::map<std::string, Named> seen;
    auto claim = [&](const Named& n) {
        const auto [at, fresh] = seen.emplace(identityOf(n.path), n);
        if (fresh) return true;
        const Named& other = at->second;
        if (other.input && n.input) return true;  // a take given twice is rendered twice, to one name (below)
        if (other.input) {
            const std::string what = other.take == SIZE_MAX ? "the plug-in file " + other.path
                                     : other.take == n.take ? std::string("the take itself")
                                                            : "the take " + other.path;
            error = n.what + " " + n.path + " of " + takes[n.take] + " is " + what + ": refusing to overwrite it";
        } else if (other.take == n.take) {
            error = other.what + " and " + n.what + " of " + takes[n.take] + " are the same file " + n.path;
        } else {
            error = takes[other.take] + " and " + takes[n.take] + " would both write " + n.path +
                    " (one result would replace the other): give them names that differ";
        }
        return false;
    };
    if (!pluginPath.empty() && !claim({"the plug-in", pluginPath, SIZE_MAX, true})) return false;
    for (size_t t = 0; t < takes.size() && takesAreFiles; ++t)
        if (!claim({"the take", takes[t], t, true})) return false;
    for (size_t t = 0; t < outputs.size(); ++t) {
        const TakeOutputs& o = outputs[t];
        const std::pair<const char*, const std::string*> named[] = {
            {"the MIDI file", &o.midi},           {"the --csv file", &o.notesCsv},
            {"the --json file", &o.notesJson},    {"the --events file", &o.eventsCsv},
            {"the --automation file", &o.automationCsv}, {"the --plot file", &o.plot}};
        for (const auto& [what, path] : named) {
            if (path->empty()) continue;
            // A device such as /dev/null takes any number of outputs.
            if (existsButIsNotRegular(*path)) continue;
            if (!claim({what, *path, t, false})) return false;
        }
    }
    return true;
}

}  // namespace render
