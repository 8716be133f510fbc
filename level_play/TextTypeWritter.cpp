/*
 * Turns elapsed time into characters copied from m_text and writes the part reached so far to the
 * label.
 */
#include "level_play/TextTypeWritter.h"

#include "platform/core/Engine.h"

namespace lh {

void TextTypeWritter::awake() {
    m_label = getComponent<Text>();
}

void TextTypeWritter::start() {
    Instance = this;
    m_partialText.clear();
    m_cumulativeDeltaTime = 0;
}

void TextTypeWritter::update() {
    m_cumulativeDeltaTime += engine().time.deltaTime();
    // From zero at 0.05 s per character, a 0.12 s frame adds two and carries 0.02 s over; an
    // interval of 0 adds the whole text at once.
    while (m_cumulativeDeltaTime >= m_characterInterval && m_partialText.size() < m_text.size()) {
        m_partialText += m_text[m_partialText.size()];
        m_cumulativeDeltaTime -= m_characterInterval;
    }
    m_label->text = m_partialText;
}

} // namespace lh
