/*
 * Edits the source lists of inputs, writes the changed bindings as text and loads them again. A
 * slot, an input name plus one of its three lists, is the shared address: controlSlots makes them,
 * and rebind, slotName and conflicts take them. Changes reach Input through bind or parseBindings.
 * loadControls needs the default bindings in place before it runs, since it tells known names from
 * unknown ones by them.
 */
#include "app/desktop/Controls.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/desktop/ConfigFile.h"
#include "platform/core/Log.h"
#include "platform/core/Printable.h"

namespace lh {

using nlohmann::json;

namespace {

std::vector<std::string>& sourcesOf(InputBinding& b, SourceList list) {
    return list == SourceList::Positive   ? b.positive
           : list == SourceList::Negative ? b.negative
                                          : b.buttons;
}

} // namespace

const std::vector<std::string>& sourcesOf(const InputBinding& b, SourceList list) {
    // The cast selects the overload above; without it the call would resolve to this function and
    // recurse for ever. Nothing is written through it.
    return sourcesOf(const_cast<InputBinding&>(b), list);
}

// The pointer is into the given vector, so it holds only while that vector is unchanged; rebind
// copies the binding before editing.
const InputBinding* bindingOf(const std::vector<InputBinding>& bindings, const std::string& name) {
    for (const InputBinding& b : bindings)
        if (b.name == name) return &b;
    return nullptr;
}

std::vector<ControlSlot> controlSlots(const std::vector<InputBinding>& bindings) {
    std::vector<ControlSlot> slots;
    for (const InputBinding& b : bindings)
        for (SourceList l : {SourceList::Positive, SourceList::Negative, SourceList::Buttons})
            if (!sourcesOf(b, l).empty()) slots.push_back({b.name, l});
    return slots;
}

std::string rebind(Input& in, const ControlSlot& slot, int index, const std::string& source) {
    const InputBinding* found = bindingOf(in.bindings(), slot.input);
    if (!found) return "no input named " + inQuotes(slot.input);
    InputBinding b = *found;
    std::vector<std::string>& list = sourcesOf(b, slot.list);
    bool inRange = index >= 0 && size_t(index) < list.size();
    // With {A, B, C}, index 0 and source C, A is erased and C stays where it is, giving {B, C}. If
    // the index is C's own or out of range, the list is unchanged.
    auto already = std::find(list.begin(), list.end(), source);
    if (source.empty()) {
        // Removing an entry that is not there counts as done, and bind is not called.
        if (!inRange) return {};
        list.erase(list.begin() + index);
    } else if (already != list.end()) {
        // Setting a source the list has elsewhere moves it instead of listing it twice.
        if (inRange && already - list.begin() != index) list.erase(list.begin() + index);
    } else if (inRange) {
        list[size_t(index)] = source;
    } else {
        list.push_back(source);
    }
    return in.bind(std::move(b));
}

std::string slotName(const ControlSlot& slot) {
    switch (slot.list) {
    case SourceList::Positive:
        return slot.input;
    case SourceList::Negative:
        return slot.input + " -";
    case SourceList::Buttons:
        break;
    }
    return slot.input + " (held)";
}

std::vector<std::string> conflicts(const std::vector<InputBinding>& bindings,
                                   const std::string& source, const ControlSlot& except) {
    std::vector<std::string> out;
    for (const InputBinding& b : bindings)
        for (SourceList l : {SourceList::Positive, SourceList::Negative, SourceList::Buttons}) {
            // Just this one list is skipped, so a key on the positive side of Vertical still
            // conflicts with "Vertical -".
            if (b.name == except.input && l == except.list) continue;
            const auto& list = sourcesOf(b, l);
            if (std::find(list.begin(), list.end(), source) != list.end())
                out.push_back(slotName({b.name, l}));
        }
    return out;
}

std::string controlsText(const std::string& current, const std::string& defaults) {
    // Both are the bindings reader's own text, so an entry is changed exactly when it differs.
    const json now = json::parse(current), before = json::parse(defaults);
    std::string out = "{";
    const char* sep = "\n  ";
    for (auto& [name, entry] : now.items()) {
        if (before.contains(name) && before[name] == entry) continue;
        out += sep + json(name).dump() + ": " + entry.dump();
        sep = ",\n  ";
    }
    return out + (out.size() > 1 ? "\n}\n" : "}\n");
}

std::string loadControls(Input& in, const std::string& path) {
    ConfigRead file = readConfigFile(path);
    if (file.status == ConfigRead::Status::Missing) return {};
    if (file.status == ConfigRead::Status::Bad)
        return refuseBadFile(path, file.problem, "using the default controls");
    json known = json::object();
    std::vector<std::string> unknown;
    for (auto& [name, entry] : file.value.items()) {
        if (bindingOf(in.bindings(), name))
            known[name] = entry;
        else
            unknown.push_back(name);
    }
    // The bindings reader says what it refused in a line of its own; that is the line.
    size_t before = Log::lines().size() + Log::dropped();
    in.parseBindings(known.dump(), path);
    // Both numbers are summed because a log that discards old lines could keep its size while a
    // line is added. If the reader logged something, unknown names go unmentioned, which keeps it
    // to one message.
    if (Log::lines().size() + Log::dropped() != before) return {};
    if (unknown.empty()) return {};
    std::string line = printable(path) + ": no input named " + inQuotes(unknown.front());
    // Three unknown names give the first one and "2 more".
    if (unknown.size() > 1)
        line += " (and " + std::to_string(unknown.size() - 1) + " more unknown inputs)";
    return line + ": ignored";
}

} // namespace lh
