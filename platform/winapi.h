// Message numbers, virtual keys and flags of the window layer. The values are the
// documented Windows ones, so code and saved key tables keep their meaning.
#pragma once
#include <cstdint>

using WPARAM = std::uint64_t;
using LPARAM = std::int64_t;
using LRESULT = std::int64_t;

// Also the default of Message, which GetMessage hands out when there is no video to wait on.
inline constexpr std::uint32_t WM_NULL = 0x0000;
inline constexpr std::uint32_t WM_DESTROY = 0x0002;
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUIT = 0x0012;
// Translate in window.cpp sends wParam 1 when the window gains the focus and 0 when it loses it.
inline constexpr std::uint32_t WM_ACTIVATEAPP = 0x001C;
inline constexpr std::uint32_t WM_KEYDOWN = 0x0100;
inline constexpr std::uint32_t WM_KEYUP = 0x0101;
inline constexpr std::uint32_t WM_CHAR = 0x0102;
// Replaces WM_KEYDOWN while Alt is held and for the Alt key itself, so a handler of Alt
// combinations must look here.
inline constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
// Comes in place of the second WM_LBUTTONDOWN, not after it.
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr std::uint32_t WM_RBUTTONDBLCLK = 0x0206;
// The signed wheel distance is in the high word of wParam, the MK_ flags in the low word.
inline constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr std::uint32_t WM_MOVING = 0x0216;
// lParam carries the id from the mixer's end notice.
inline constexpr std::uint32_t MM_MCINOTIFY = 0x03B9;
inline constexpr std::uint32_t WM_USER = 0x0400;

// MM_MCINOTIFY wParam values.
inline constexpr std::uint32_t MCI_NOTIFY_SUCCESSFUL = 0x0001;
inline constexpr std::uint32_t MCI_NOTIFY_SUPERSEDED = 0x0002;
inline constexpr std::uint32_t MCI_NOTIFY_ABORTED = 0x0004;
inline constexpr std::uint32_t MCI_NOTIFY_FAILURE = 0x0008;

// Mouse message wParam flags.
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;

// One wheel step. Two steps the negative way make -240, which the high word holds as 0xFF10.
inline constexpr int WHEEL_DELTA = 120;

// Virtual keys.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr int VK_NUMPAD0 = 0x60;
// The ten keypad digits are consecutive, so digit n is VK_NUMPAD0 + n.
inline constexpr int VK_NUMPAD9 = 0x69;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
// VirtualKeyOf counts up from VK_F1 to here, 0x70 + 11 = 0x7B, and relies on there being no gap.
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// VirtualKeyOf reports both Shift keys as VK_SHIFT and both Control keys as VK_CONTROL, not as
// these sided codes.
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_OEM_1 = 0xBA;
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;
inline constexpr int VK_OEM_3 = 0xC0;
inline constexpr int VK_OEM_4 = 0xDB;
inline constexpr int VK_OEM_5 = 0xDC;
inline constexpr int VK_OEM_6 = 0xDD;
inline constexpr int VK_OEM_7 = 0xDE;
inline constexpr int VK_OEM_102 = 0xE2;

// Key message lParam bits.
inline constexpr LPARAM KF_EXTENDED_BIT = 1LL << 24;
// On a key down it marks auto-repeat; on a key up Translate sets it together with KF_UP_BIT.
inline constexpr LPARAM KF_REPEAT_BIT = 1LL << 30;
// The shift is done in 64 bits, so a key-up lParam stays positive; test this bit, not the sign.
inline constexpr LPARAM KF_UP_BIT = 1LL << 31;

// Packs two coordinates into 16 bits each: (-5, 10) becomes 0x000AFFFB. The step through an
// unsigned 32-bit value keeps a negative hi from filling the upper half of the 64-bit result.
inline constexpr LPARAM MakeLParam(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// The narrowing to 16 bits brings the sign back, so 0xFFFB reads as -5. A plain mask would give
// 65531 for a point left of the window.
inline constexpr int LoWordSigned(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
inline constexpr int HiWordSigned(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }

// GetWindowRect fills it with left and top at 0, so right and bottom equal the width and height.
struct PlatformRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
