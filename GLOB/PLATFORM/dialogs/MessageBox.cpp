#include "PLATFORM/dialogs/MessageBox.h"
#include "PLATFORM/files/AppendFile.h"

#include <mutex>
#include <string>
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
    plat::WriteToStandardError("MessageBox [" + caption + "] " + text + " -> " + std::to_string(answer) + "\n");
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

std::vector<int> MessageBoxButtons(uint32_t type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};  // MB_OK, and kinds that do not exist
    }
}

int DefaultMessageBoxAnswer(uint32_t type)
{
    const std::vector<int> buttons = MessageBoxButtons(type);
    const uint32_t index = (type & MB_DEFMASK) >> 8;
    // A default beyond the buttons there are falls back to the first one.
    return index < buttons.size() ? buttons[index] : buttons[0];
}

}  // namespace plat
