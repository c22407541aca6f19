// Console input events as the tests put them in a queue or hand them to the
// key rules: a key going up or down, with its character and modifier keys.
#pragma once

#include <windows.h>

inline INPUT_RECORD keyEvent(bool down, WORD virtualKey, char character, DWORD controlKeys = 0) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  event.Event.KeyEvent.bKeyDown = down;
  event.Event.KeyEvent.wRepeatCount = 1;
  event.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  event.Event.KeyEvent.uChar.AsciiChar = character;
  event.Event.KeyEvent.dwControlKeyState = controlKeys;
  return event;
}
