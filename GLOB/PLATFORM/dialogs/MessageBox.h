#pragma once

#include "PLATFORM/Export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Message boxes for code below the user interface. The program binds the boxes
// to its toolkit once at start-up; tests bind a recorder. Without a binding a
// box is logged to stderr and answered with its default button.

// Buttons (low four bits of the type).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons.
inline constexpr uint32_t MB_ICONSTOP = 0x10;
inline constexpr uint32_t MB_ICONERROR = MB_ICONSTOP;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr uint32_t MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// Which button is the default one.
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows the text with that caption; an empty caption stands for the program's
// name. Returns the button chosen.
ZEB_EXPORT int MessageBox(const std::string& text, const std::string& caption, uint32_t type);
// The same with the program's name as caption.
ZEB_EXPORT int AfxMessageBox(const std::string& text, uint32_t type = MB_OK);

namespace plat {

// Shows one box and returns the answer (one of the ID constants).
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, uint32_t type)>;

// Binds the boxes of the whole process; an empty handler restores the default.
// Returns the handler bound before.
ZEB_EXPORT MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The buttons of the type as answers, in the order they are shown.
ZEB_EXPORT std::vector<int> MessageBoxButtons(uint32_t type);

// The answer of the type's default button.
ZEB_EXPORT int DefaultMessageBoxAnswer(uint32_t type);

}  // namespace plat
