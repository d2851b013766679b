#include "PLATFORM/dialogs/MessageBox.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}

plat::MessageBoxHandler& Handler()
{
    static plat::MessageBoxHandler handler;
    return handler;
}

int LogAndAnswer(const std::string& text, const std::string& caption, uint32_t type)
{
    const int answer = plat::DefaultMessageBoxAnswer(type);
    std::fprintf(stderr, "MessageBox [%s] %s -> %d\n", caption.c_str(), text.c_str(), answer);
    return answer;
}

}  // namespace

int MessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    plat::MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> guard(HandlerLock());
        handler = Handler();
    }
    // Called outside the lock: a box may run an event loop that shows another.
    return handler ? handler(text, caption, type) : LogAndAnswer(text, caption, type);
}

int AfxMessageBox(const std::string& text, uint32_t type)
{
    return MessageBox(text, std::string(), type);
}

namespace plat {

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(HandlerLock());
    return std::exchange(Handler(), std::move(handler));
}

int DefaultMessageBoxAnswer(uint32_t type)
{
    // The buttons of each kind, in the order they are shown.
    static constexpr std::array<std::array<int, 3>, 6> kButtons{{
        {IDOK, 0, 0},
        {IDOK, IDCANCEL, 0},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0},
        {IDRETRY, IDCANCEL, 0},
    }};
    const uint32_t kind = type & MB_TYPEMASK;
    if (kind >= kButtons.size())
        return IDOK;
    const auto& buttons = kButtons[kind];
    const uint32_t index = (type & MB_DEFMASK) >> 8;
    // A default beyond the buttons there are falls back to the first one.
    return index < buttons.size() && buttons[index] != 0 ? buttons[index] : buttons[0];
}

}  // namespace plat
