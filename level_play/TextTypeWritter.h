#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace lh {

// Reveals a text on its own label character by character, on scaled time.
class TextTypeWritter : public Component {
  public:
    std::string m_text;
    float m_characterInterval = 0; ///< seconds per character
    std::string m_partialText;
    float m_cumulativeDeltaTime = 0; ///< seconds towards the next character
    static inline Ref<TextTypeWritter> Instance;
    Ref<Text> m_label;

    void awake() override;
    void start() override;
    void update() override;

    static void reflect(TypeBuilder<TextTypeWritter>& b) {
        b.needs<Text>()
            .field<&TextTypeWritter::m_text>()
            .field<&TextTypeWritter::m_characterInterval>()
            .unit("s")
            .range(0, 10)
            .field<&TextTypeWritter::m_partialText>()
            .state()
            .field<&TextTypeWritter::m_cumulativeDeltaTime>()
            .unit("s")
            .state()
            .field<&Instance>()
            .field<&TextTypeWritter::m_label>();
    }
};

} // namespace lh
