// --set NAME=VALUE and --list-params, worked out with the plug-in's own words:
// names from effGetParamName, value texts from effGetParamDisplay and labels
// from effGetParamLabel. Values are found on a probe instance (one that never
// processes audio) so that the side effects of trying values stay there.
#pragma once

#include <cstdint>
#include <string>

#include "tools/host/hosted_plugin.h"

namespace render {

struct ParameterSetting {
    int32_t index = -1;
    float value = 0.0f;  // normalised, as setParameter takes it
    std::string name;    // the plug-in's name for it
    std::string shown;   // the value text the plug-in shows for it
};

// NAME is the plug-in's name (case and surrounding spaces ignored) or an index.
// A name two parameters share is refused with both indices.
int32_t findParameter(const host::HostedPlugin& plugin, const std::string& name, std::string& error);

// VALUE forms:
//   On / Off                 switches;
//   a number                 in the units the plug-in shows (a velocity, a gain
//                            factor, half-cycles...), a note number for
//                            parameters labelled "note", and the normalised
//                            value 0..1 for parameters that show no number;
//   norm:X                   the normalised value X, 0..1, for any parameter.
bool resolveSetting(host::HostedPlugin& probe, const std::string& request, ParameterSetting& out, std::string& error);

// index, name, value text and label of every parameter, one per line.
std::string listParameters(const host::HostedPlugin& plugin);

}  // namespace render
