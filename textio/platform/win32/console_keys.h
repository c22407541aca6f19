// Which console input events count as a key press for the key-pending test:
// a key going down that carries a character or has an extended code.  Kept
// apart from the console calls so that it can be checked on its own.
#pragma once

#include <windows.h>

namespace textio::platform::win32 {

// Keys with an extended code: the function keys, the cursor and editing keys.
constexpr bool hasExtendedCode(WORD virtualKey) noexcept {
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return true;
  switch (virtualKey) {
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:  // Page Up
    case VK_NEXT:   // Page Down
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}

// Keys that carry a character: digits, letters, space and punctuation.
constexpr bool isCharacterKey(WORD virtualKey) noexcept {
  return (virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z') ||
         virtualKey == VK_SPACE || (virtualKey >= VK_OEM_1 && virtualKey <= VK_OEM_3) ||
         (virtualKey >= VK_OEM_4 && virtualKey <= VK_OEM_8) || virtualKey == VK_OEM_102;
}

// Keys that alone produce nothing.
constexpr bool isModifierOnly(WORD virtualKey) noexcept {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// A key going down counts when it carries a character (letters, digits,
// punctuation, space, Enter, Escape, Backspace, Tab, and their shifted and
// control forms, Ctrl-@ among them, whose character is NUL), has an
// extended code, or is an Alt combination with a key that is not a
// modifier itself.
inline bool countsAsKeyPress(const INPUT_RECORD& event) noexcept {
  if (event.EventType != KEY_EVENT) return false;  // mouse, focus, window size, menu
  const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  if (!key.bKeyDown) return false;
  if (isModifierOnly(key.wVirtualKeyCode)) return false;
  if (key.uChar.AsciiChar != 0) return true;
  if (hasExtendedCode(key.wVirtualKeyCode)) return true;
  if ((key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0 && isCharacterKey(key.wVirtualKeyCode))
    return true;
  return (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
}

}  // namespace textio::platform::win32
