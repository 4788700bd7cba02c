/*
 * Holds a text field's text and cursor, keeping the cursor between 0 and the text length; each
 * setter emits only on a real change.
 */
#include "viewer/models/text_editing_state.h"

#include <algorithm>

namespace qvn {

void TextEditingState::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    // Shortening pulls the cursor back: cursor 10, new text of 4 characters, cursor 4.
    setCursorPosition(std::min<int>(m_cursorPosition, int(m_text.size())));
}

void TextEditingState::setCursorPosition(int position) {
    position = std::clamp(position, 0, int(m_text.size()));
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    emit cursorPositionChanged();
}

void TextEditingState::clear() {
    setText(QString());
    setCursorPosition(0);
}

} // namespace qvn
