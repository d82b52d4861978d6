/*
 * Translates a NAME=VALUE request into a parameter index and a normalised value from 0 to 1, and
 * prints the parameter table. Units are not known in advance: resolveSetting sets values on the
 * plug-in it is given and reads the displayed text back until the text matches the request. That
 * instance is therefore changed as a side effect, even by a request that is refused. findParameter
 * and listParameters only read.
 */
#include "tools/render/parameter_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace render {

namespace {

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The whole text has to be a finite number, so a display such as "-inf" or one with a unit after
// the digits counts as showing no number.
std::optional<double> number(const std::string& text) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Digits only: "-1" is not an index and is looked up as a name.
bool isIndex(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::string formatValue(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The number the plug-in shows for normalised value v.
std::optional<double> shownNumber(host::HostedPlugin& probe, int32_t index, float v) {
    probe.setParameter(index, v);
    return number(probe.paramDisplay(index));
}

}  // namespace

// A name made of digits is taken as an index before names are tried. Other names match without
// regard to case or surrounding blanks, and a name that several parameters share is refused rather
// than settled by picking the first.
int32_t findParameter(const host::HostedPlugin& plugin, const std::string& name, std::string& error) {
    const std::string wanted = trim(name);
    if (isIndex(wanted)) {
        const long index = std::strtol(wanted.c_str(), nullptr, 10);
        // strtol clamps a very long run of digits to the largest long, which fails the first test;
        // the length limit also turns away padded forms such as "0000001".
        if (index >= plugin.numParams() || wanted.size() > 6) {
            error = "no parameter " + wanted + " (the plug-in has " + std::to_string(plugin.numParams()) +
                    ", 0 to " + std::to_string(plugin.numParams() - 1) + ")";
            return -1;
        }
        return static_cast<int32_t>(index);
    }
    std::vector<int32_t> matches;
    for (int32_t i = 0; i < plugin.numParams(); ++i)
        if (!wanted.empty() && lower(trim(plugin.paramName(i))) == lower(wanted)) matches.push_back(i);
    if (matches.empty()) {
        error = "unknown parameter " + quoted(wanted) + " (--list-params shows the names)";
        return -1;
    }
    if (matches.size() > 1) {
        std::string list;
        for (size_t k = 0; k < matches.size(); ++k)
            list += (k ? (k + 1 == matches.size() ? " and " : ", ") : "") + std::to_string(matches[k]);
        error = quoted(wanted) + " names parameters " + list + ": give the index instead";
        return -1;
    }
    return matches.front();
}

// The forms of VALUE are tried in a fixed order: norm:X, On/Off, a note number, then a number in
// the displayed units. out.index and out.name are filled before the value is checked, so out is
// complete only when the result is true.
bool resolveSetting(host::HostedPlugin& probe, const std::string& request, ParameterSetting& out, std::string& error) {
    const size_t eq = request.find('=');
    if (eq == std::string::npos) {
        error = "--set takes NAME=VALUE, got " + quoted(request);
        return false;
    }
    const int32_t index = findParameter(probe, request.substr(0, eq), error);
    if (index < 0) return false;
    const std::string name = trim(probe.paramName(index));
    const std::string shownName = name.empty() ? "parameter " + std::to_string(index) : quoted(name);
    const std::string text = trim(request.substr(eq + 1));
    out.index = index;
    out.name = name;

    // Sets the parameter once more because the probing may have left it at another value, and the
    // shown text has to belong to v.
    auto finish = [&](float v) {
        probe.setParameter(index, v);
        out.value = v;
        out.shown = trim(probe.paramDisplay(index));
        return true;
    };

    if (lower(text).rfind("norm:", 0) == 0) {
        const auto v = number(text.substr(5));
        if (!v || *v < 0.0 || *v > 1.0) {
            error = "value " + quoted(text) + " for " + shownName + " is out of range: norm: takes 0 to 1";
            return false;
        }
        return finish(static_cast<float>(*v));
    }

    const std::string word = lower(text);
    if (word == "on" || word == "off") {
        const float v = word == "on" ? 1.0f : 0.0f;
        probe.setParameter(index, v);
        // A switch shows On/Off; a parameter that shows nothing (a request
        // button) takes them as 1 and 0.
        const std::string shown = lower(trim(probe.paramDisplay(index)));
        if (shown != word && !shown.empty()) {
            error = shownName + " is not a switch: it does not take " + quoted(text);
            return false;
        }
        return finish(v);
    }

    const auto target = number(text);
    if (!target) {
        error = "value " + quoted(text) + " for " + shownName + " is not a number, On/Off or norm:X";
        return false;
    }

    // Note numbers are converted directly, without a search: 40 becomes 40/127, about 0.315, and
    // listParameters gets 40 back by multiplying by 127 and rounding.
    if (lower(trim(probe.paramLabel(index))) == "note") {
        if (*target < 0 || *target > 127 || std::floor(*target) != *target) {
            error = "value " + quoted(text) + " for " + shownName + " is out of range: a note number 0 to 127";
            return false;
        }
        return finish(static_cast<float>(*target / 127.0));
    }

    // The two ends tell whether the parameter shows numbers at all, which range they span and in
    // which direction they run.
    const auto atZero = shownNumber(probe, index, 0.0f);
    const auto atOne = shownNumber(probe, index, 1.0f);
    if (!atZero || !atOne || *atZero == *atOne) {
        // No number shown: the value is the normalised one.
        if (*target < 0.0 || *target > 1.0) {
            error = "value " + quoted(text) + " for " + shownName +
                    " is out of range: it shows no units, so it takes 0 to 1";
            return false;
        }
        return finish(static_cast<float>(*target));
    }

    // The plug-in shows a number that grows (or falls) with the value: search
    // for the normalised value whose text shows the target.
    const bool rising = *atOne > *atZero;
    const double lo = std::min(*atZero, *atOne), hi = std::max(*atZero, *atOne);
    // Relative for large targets, with a floor for small ones: 440 allows 0.044, while 0.5 allows
    // 0.0001.
    const double tolerance = 1e-4 * std::max(1.0, std::fabs(*target));
    if (*target < lo - tolerance || *target > hi + tolerance) {
        error = "value " + quoted(text) + " for " + shownName + " is out of range: " + formatValue(lo) + " to " +
                formatValue(hi);
        return false;
    }
    float a = 0.0f, b = 1.0f;  // shown(a) before the target, shown(b) at or past it
    // Bisection, which relies on the display moving in one direction. If 0 to 1 shows 0 to 200 and
    // the target is 50, 0.5 shows 100 and becomes b, 0.25 shows 50 and becomes b, and then a
    // climbs towards 0.25. It ends early once no float lies between a and b.
    for (int i = 0; i < 40; ++i) {
        const float m = 0.5f * (a + b);
        if (m == a || m == b) break;
        const auto s = shownNumber(probe, index, m);
        if (!s) break;
        if (rising ? *s >= *target : *s <= *target)
            b = m;
        else
            a = m;
    }
    // The search ends near a value even when none fits, so the text is checked again. With a
    // display of rising whole numbers, a target of 2.5 ends at 3, misses the tolerance and is
    // refused with 3 as the nearest.
    const auto found = shownNumber(probe, index, b);
    if (!found || std::fabs(*found - *target) > tolerance) {
        error = "value " + quoted(text) + " for " + shownName + " is not one it can take (nearest: " +
                (found ? formatValue(*found) : std::string("none")) + ")";
        return false;
    }
    // What the plug-in reports back is the value it settled on.
    const float canonical = probe.getParameter(index);
    // The reported value is used only if it still shows the target; otherwise b, which has just
    // been checked, is kept.
    const auto check = shownNumber(probe, index, canonical);
    return finish(check && std::fabs(*check - *target) <= tolerance ? canonical : b);
}

std::string listParameters(const host::HostedPlugin& plugin) {
    std::string out = "index  name          value\n";
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        char line[160];
        const std::string name = plugin.paramName(i);
        std::string value = trim(plugin.paramDisplay(i));
        const std::string label = trim(plugin.paramLabel(i));
        if (!value.empty() && !label.empty()) value += " " + label;
        if (lower(label) == "note")
            value += " (" + std::to_string(static_cast<int>(std::lround(plugin.getParameter(i) * 127.0f))) + ")";
        // A parameter that shows no text is listed with its normalised value in parentheses, so
        // the column is not left blank.
        if (value.empty()) value = "(" + formatValue(plugin.getParameter(i)) + ")";
        std::snprintf(line, sizeof line, "%5d  %-12s  %s\n", i, name.empty() ? "-" : name.c_str(), value.c_str());
        out += line;
    }
    return out;
}

}  // namespace render
