/*
 * Puts a handler in front of the process's message boxes that logs a box, then answers it from a
 * queue. The handler captures this, so the destructor has to put the previous one back.
 */
#include "PLATFORM/testing/MessageBoxRecorder.h"

namespace plat::testing {

MessageBoxRecorder::MessageBoxRecorder()
    : m_previous(SetMessageBoxHandler(
          [this](const std::string& text, const std::string& caption, uint32_t type) {
              return Answer(text, caption, type);
          }))
{
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    SetMessageBoxHandler(std::move(m_previous));
}

int MessageBoxRecorder::Answer(const std::string& text, const std::string& caption, uint32_t type)
{
    m_boxes.push_back({text, caption, type});
    // The box is already logged here, so Boxes() also lists those that got the default answer.
    if (m_answers.empty())
        return DefaultMessageBoxAnswer(type);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

}  // namespace plat::testing
