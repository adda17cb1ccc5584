#pragma once

// The control bytes of the ESC/POS family by the names the makers' manuals give them: commands are
// read and written as ESC "@" or GS "V" 0, never as bare numbers. One set for the command sets that
// send them, the hooks that read them back and the preview that draws them.

namespace escpos::controle {

inline constexpr unsigned char NUL = 0x00;
inline constexpr unsigned char EOT = 0x04;
inline constexpr unsigned char ENQ = 0x05;
inline constexpr unsigned char BEL = 0x07;
inline constexpr unsigned char BS = 0x08;
inline constexpr unsigned char HT = 0x09;
inline constexpr unsigned char LF = 0x0A;
inline constexpr unsigned char FF = 0x0C;
inline constexpr unsigned char CR = 0x0D;
inline constexpr unsigned char SO = 0x0E;
inline constexpr unsigned char SI = 0x0F;
inline constexpr unsigned char DLE = 0x10;
inline constexpr unsigned char DC2 = 0x12;
inline constexpr unsigned char DC4 = 0x14;
inline constexpr unsigned char SYN = 0x16;
inline constexpr unsigned char CAN = 0x18;
inline constexpr unsigned char ESC = 0x1B;
inline constexpr unsigned char FS = 0x1C;
inline constexpr unsigned char GS = 0x1D;

} // namespace escpos::controle
