/*
 * Holds a label's string, colour and size as plain data, which WidgetDrawList reads to emit a
 * Label item; an empty string emits none.
 */
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace lh {

// A text label.
class Text : public Component {
  public:
    std::string text;
    Color color;
    int fontSize = 14; ///< pixels

    void setText(std::string s) { text = std::move(s); }

    static void reflect(TypeBuilder<Text>& b) {
        b.field<&Text::text>().field<&Text::color>().field<&Text::fontSize>();
        b.op<&Text::setText>();
    }
};

} // namespace lh
