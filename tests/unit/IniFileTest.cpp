// The settings file: decimal formatting, and writes through the system's private-profile
// service into real files.

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "record/IniFile.h"

namespace {

struct DecimalCase {
    int value;
    const char* text;
};

class FormatDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(FormatDecimal, WritesTheDecimalTextIntoTheBuffer)
{
    char out[12];
    std::memset(out, 'x', sizeof out);
    const char* result = ::FormatDecimal(GetParam().value, out);
    EXPECT_EQ(result, out);
    EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Ints, FormatDecimal,
                         testing::Values(DecimalCase{0, "0"}, DecimalCase{7, "7"}, DecimalCase{10, "10"},
                                         DecimalCase{-1, "-1"}, DecimalCase{1000000, "1000000"},
                                         DecimalCase{INT_MAX, "2147483647"}, DecimalCase{INT_MIN, "-2147483648"}));

// A fresh folder of the temporary directory for each test, removed with what it holds.
class IniFile : public testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(::GetTempPathA(MAX_PATH, temp), 0u);
        char folder[MAX_PATH];
        ASSERT_NE(::GetTempFileNameA(temp, "ini", 0, folder), 0u);
        // GetTempFileName made a file of that unique name; a folder takes its place.
        ASSERT_TRUE(::DeleteFileA(folder));
        ASSERT_TRUE(::CreateDirectoryA(folder, nullptr));
        folder_ = folder;
        path_ = folder_ + "\\ORVA.INI";
    }

    void TearDown() override
    {
        ::DeleteFileA(path_.c_str());
        ::RemoveDirectoryA(path_.c_str());
        ::RemoveDirectoryA(folder_.c_str());
    }

    void WriteFileBytes(const std::string& bytes) const
    {
        const HANDLE file = ::CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
        ASSERT_TRUE(ok);
        ASSERT_EQ(written, bytes.size());
    }

    std::string FileBytes() const
    {
        const HANDLE file = ::CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<no file>";
        std::string bytes(::GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        ::CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }

    static std::string Narrow(const wchar_t* text)
    {
        char bytes[512];
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
        return bytes;
    }

    std::string folder_, path_;
};

TEST_F(IniFile, CreatesTheFileWithTheSectionAndKey)
{
    const TIniFile ini(path_.c_str());
    const winui::Error error = ini.WriteInteger("Installation", "LicenseAgreed", 1);
    ASSERT_FALSE(error) << Narrow(error.Message());
    EXPECT_EQ(FileBytes(), "[Installation]\r\nLicenseAgreed=1\r\n");
}

TEST_F(IniFile, ReplacesTheValueOfAnExistingKey)
{
    const TIniFile ini(path_.c_str());
    ASSERT_FALSE(ini.WriteInteger("Installation", "LicenseAgreed", 1));
    const winui::Error error = ini.WriteInteger("Installation", "LicenseAgreed", 0);
    ASSERT_FALSE(error) << Narrow(error.Message());
    EXPECT_EQ(FileBytes(), "[Installation]\r\nLicenseAgreed=0\r\n");
}

TEST_F(IniFile, KeepsOtherSectionsAndKeys)
{
    WriteFileBytes("[Setup]\r\nPath=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=1\r\nStep=4\r\n[Tail]\r\nX=y\r\n");
    const winui::Error error = TIniFile(path_.c_str()).WriteInteger("Installation", "LicenseAgreed", 0);
    ASSERT_FALSE(error) << Narrow(error.Message());
    EXPECT_EQ(FileBytes(), "[Setup]\r\nPath=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=0\r\nStep=4\r\n[Tail]\r\nX=y\r\n");
}

TEST_F(IniFile, AddsTheSectionAfterTheExistingOnes)
{
    WriteFileBytes("[Setup]\r\nPath=C:\\Lumbrel\r\n");
    ASSERT_FALSE(TIniFile(path_.c_str()).WriteInteger("Installation", "LicenseAgreed", 1));
    EXPECT_EQ(FileBytes(), "[Setup]\r\nPath=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=1\r\n");
}

TEST_F(IniFile, WritesAnyIntAsDecimalText)
{
    const TIniFile ini(path_.c_str());
    for (const DecimalCase& c : {DecimalCase{-1, "-1"}, DecimalCase{INT_MAX, "2147483647"},
                                 DecimalCase{INT_MIN, "-2147483648"}, DecimalCase{0, "0"}}) {
        SCOPED_TRACE(c.text);
        ASSERT_FALSE(ini.WriteInteger("Installation", "LicenseAgreed", c.value));
        EXPECT_EQ(FileBytes(), std::string("[Installation]\r\nLicenseAgreed=") + c.text + "\r\n");
    }
}

TEST_F(IniFile, AFolderInPlaceOfTheFileIsAnErrorNamingIt)
{
    ASSERT_TRUE(::CreateDirectoryA(path_.c_str(), nullptr));
    const winui::Error error = TIniFile(path_.c_str()).WriteInteger("Installation", "LicenseAgreed", 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(Narrow(error.Message()), "Unable to write to " + path_);
}

}  // namespace
