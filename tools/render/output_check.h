// Checks on the files a batch will write, made before any work: no output may
// be one of the takes (or the plug-in file), and no two outputs of the run may
// be the same file, or one result would silently replace another.
#pragma once

#include <string>
#include <vector>

#include "tools/render/render_job.h"

namespace render {

// False with one line naming both files (or both takes) when the outputs
// collide with an input or with each other. `takes` name the takes, one per
// entry of `outputs`; they are files too unless `takesAreFiles` is false (the
// demo take).
bool checkOutputs(const std::vector<std::string>& takes, bool takesAreFiles, const std::vector<TakeOutputs>& outputs,
                  const std::string& pluginPath, std::string& error);

}  // namespace render
