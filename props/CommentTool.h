#pragma once

#include <string>

#include "platform/core/Component.h"

namespace lh {

// A note for scene authors on an object; it does nothing in the game.
class CommentTool : public Component {
  public:
    std::string Comment;

    static void reflect(TypeBuilder<CommentTool>& b) { b.field<&CommentTool::Comment>(); }
};

} // namespace lh
