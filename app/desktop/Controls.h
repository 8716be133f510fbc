#pragma once

// Rebinding the named inputs, and the player's controls file: the inputs changed from the
// shipped bindings, in the bindings file's format, read at start over them.

#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace lh {

// Which of an input's source lists: a button's, or an axis's two directions.
enum class SourceList { Positive, Negative, Buttons };

// One row of the controls screen: a list of an input that holds buttons or keys.
struct ControlSlot {
    std::string input;
    SourceList list;
};

// The rows for these bindings: every non-empty positive, negative or buttons list (an input that
// only has analog axes, such as the mouse's, is not rebound here).
std::vector<ControlSlot> controlSlots(const std::vector<InputBinding>& bindings);

const std::vector<std::string>& sourcesOf(const InputBinding& b, SourceList list);
const InputBinding* bindingOf(const std::vector<InputBinding>& bindings, const std::string& name);

// Sets source `index` of the slot to `source` (index -1 or past the end adds it; a source the
// list already has is not added twice); empty `source` removes that entry. Returns what is wrong
// (an unknown input, a source the input cannot read), empty when done.
std::string rebind(Input& in, const ControlSlot& slot, int index, const std::string& source);

// The other inputs that a source also drives: "Brake", "Vertical -".
std::vector<std::string> conflicts(const std::vector<InputBinding>& bindings,
                                   const std::string& source, const ControlSlot& except);
// The slot as the screen names it: "Jump", "Vertical" (its positive side), "Vertical -",
// "Crouch (held)".
std::string slotName(const ControlSlot& slot);

// The controls file's text: an object of the inputs whose binding differs from the defaults,
// each written whole; "{}" when nothing was changed. Both are Input::bindingsText().
std::string controlsText(const std::string& current, const std::string& defaults);

// Reads the controls file over `in`'s bindings (which are the defaults). Missing: nothing
// changes, no message. Not a bindings file at all (not JSON, not an object, too large, a link or
// a folder): the defaults stay and the file is kept aside as <path>.corrupt-DATE-TIME. Entries
// for inputs the defaults do not have, or that are bad, are refused and the good ones taken: a
// bad entry is logged by the bindings reader, in its one line. Returns the line still to tell,
// empty when there is none.
std::string loadControls(Input& in, const std::string& path);

} // namespace lh
