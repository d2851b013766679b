#pragma once

#include "PLATFORM/dialogs/MessageBox.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace plat::testing {

// Answers every message box of the process while it lives and keeps what was
// shown. Queued answers are given in order; without one a box gets its
// default button. Restores the binding before it on destruction.
class MessageBoxRecorder {
public:
    struct Box {
        std::string text;
        std::string caption;
        uint32_t type;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    int Answer(const std::string& text, const std::string& caption, uint32_t type);

    std::vector<Box> m_boxes;
    std::deque<int> m_answers;
    MessageBoxHandler m_previous;
};

}  // namespace plat::testing
