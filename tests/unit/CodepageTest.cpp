// The Windows-1252 decoder against the system's own conversion table.

#include <windows.h>

#include <gtest/gtest.h>

#include <array>

#include "winui/Codepage.h"

namespace {

// What the system itself makes of `byte` in code page 1252, whatever the ANSI code page is.
wchar_t SystemCp1252(unsigned char byte)
{
    wchar_t decoded = 0xFFFF;
    const int written = ::MultiByteToWideChar(1252, 0, reinterpret_cast<const char*>(&byte), 1, &decoded, 1);
    EXPECT_EQ(written, 1) << "byte 0x" << std::hex << int{byte};
    return decoded;
}

std::array<unsigned char, 256> EveryByte()
{
    std::array<unsigned char, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

}  // namespace

// A few well-known points, so that a broken system table cannot pass as an oracle.
TEST(Cp1252, SystemTableIsTheRealOne)
{
    EXPECT_EQ(SystemCp1252(0x41), L'A');
    EXPECT_EQ(SystemCp1252(0x80), wchar_t{0x20AC});
    EXPECT_EQ(SystemCp1252(0x93), wchar_t{0x201C});
    EXPECT_EQ(SystemCp1252(0x94), wchar_t{0x201D});
    EXPECT_EQ(SystemCp1252(0x99), wchar_t{0x2122});
    EXPECT_EQ(SystemCp1252(0xE9), wchar_t{0x00E9});
}

TEST(Cp1252, EveryByteDecodesAsTheSystemDoes)
{
    for (int i = 0; i < 256; ++i) {
        const auto byte = static_cast<unsigned char>(i);
        EXPECT_EQ(int{winui::Cp1252ToUtf16(byte)}, int{SystemCp1252(byte)}) << "byte 0x" << std::hex << i;
    }
}

TEST(Cp1252, DecodeConvertsEveryByteTerminatesAndCounts)
{
    const auto bytes = EveryByte();
    // One spare slot past the terminator shows the decoder writes nothing beyond it.
    std::array<wchar_t, 258> out;
    out.fill(0xFFFF);
    const size_t count = winui::DecodeCp1252(bytes.data(), bytes.size(), out.data());
    EXPECT_EQ(count, 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(int{out[i]}, int{SystemCp1252(bytes[i])}) << "byte 0x" << std::hex << i;
    EXPECT_EQ(int{out[256]}, 0);
    EXPECT_EQ(int{out[257]}, 0xFFFF);
}

TEST(Cp1252, DecodeOfNothingIsAnEmptyString)
{
    const unsigned char none[1] = {0x41};
    wchar_t out[2] = {0xFFFF, 0xFFFF};
    EXPECT_EQ(winui::DecodeCp1252(none, 0, out), 0u);
    EXPECT_EQ(int{out[0]}, 0);
    EXPECT_EQ(int{out[1]}, 0xFFFF);
}
