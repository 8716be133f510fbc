/*
 * Turns an SDL key symbol into the name the game uses for that key. Letters, digits and function
 * keys are found by their place in a range, the remaining keys by a search through a table.
 */
#include "app/desktop/KeyNames.h"

#include <array>
#include <utility>

namespace lh {

namespace {

// Every key the game names but letters, digits and F1..F12, which are made from their ranges.
constexpr std::array<std::pair<SDL_Keycode, std::string_view>, 30> kKeys{{
    {SDLK_SPACE, "Space"},
    {SDLK_RETURN, "Return"},
    {SDLK_KP_ENTER, "KeypadEnter"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_TAB, "Tab"},
    {SDLK_BACKSPACE, "Backspace"},
    {SDLK_LSHIFT, "LeftShift"},
    {SDLK_RSHIFT, "RightShift"},
    {SDLK_LCTRL, "LeftControl"},
    {SDLK_RCTRL, "RightControl"},
    {SDLK_LALT, "LeftAlt"},
    {SDLK_RALT, "RightAlt"},
    {SDLK_UP, "UpArrow"},
    {SDLK_DOWN, "DownArrow"},
    {SDLK_LEFT, "LeftArrow"},
    {SDLK_RIGHT, "RightArrow"},
    {SDLK_DELETE, "Delete"},
    {SDLK_INSERT, "Insert"},
    {SDLK_HOME, "Home"},
    {SDLK_END, "End"},
    {SDLK_PAGEUP, "PageUp"},
    {SDLK_PAGEDOWN, "PageDown"},
    {SDLK_MINUS, "Minus"},
    {SDLK_EQUALS, "Equals"},
    {SDLK_COMMA, "Comma"},
    {SDLK_PERIOD, "Period"},
    {SDLK_SLASH, "Slash"},
    {SDLK_SEMICOLON, "Semicolon"},
    {SDLK_LEFTBRACKET, "LeftBracket"},
    {SDLK_RIGHTBRACKET, "RightBracket"},
}};

// Order matters in this array and the next two: keyName() picks an entry by its distance from the
// first key of the range.
constexpr std::array<std::string_view, 26> kLetters{"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                    "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                    "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::array<std::string_view, 10> kDigits{"0", "1", "2", "3", "4",
                                                   "5", "6", "7", "8", "9"};
constexpr std::array<std::string_view, 12> kFunction{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                     "F7", "F8", "F9", "F10", "F11", "F12"};

} // namespace

// The views point at string literals, so a caller may keep them without copying, as KeyboardMouse
// does for the keys held down.
std::string_view keyName(SDL_Keycode key) {
    // SDL numbers these symbols in a row: SDLK_d - SDLK_a is 3, and kLetters[3] is "D".
    if (key >= SDLK_a && key <= SDLK_z) return kLetters[size_t(key - SDLK_a)];
    if (key >= SDLK_0 && key <= SDLK_9) return kDigits[size_t(key - SDLK_0)];
    // F10 lies 9 past F1, and kFunction[9] is "F10".
    if (key >= SDLK_F1 && key <= SDLK_F12) return kFunction[size_t(key - SDLK_F1)];
    for (auto& [code, name] : kKeys)
        if (code == key) return name;
    return {};
}

} // namespace lh
