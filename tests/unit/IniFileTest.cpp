// The settings file: writes through the system's private-profile service into real files,
// and how the service merges them with what the file already holds.

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "record/IniFile.h"
#include "support/TestSupport.h"

namespace {

using testsupport::Narrow;

struct DecimalCase {
    int value;
    const char* text;
};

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
        return testsupport::ReadBytes(std::wstring(path_.begin(), path_.end())).value_or("<no file>");
    }

    std::string folder_, path_;
};

TEST_F(IniFile, CreatesTheFileWithTheSectionAndKey)
{
    const TIniFile ini(path_.c_str());
    const base::Error error = ini.WriteInteger("Installation", "LicenseAgreed", 1);
    ASSERT_FALSE(error) << Narrow(error.Message());
    EXPECT_EQ(FileBytes(), "[Installation]\r\nLicenseAgreed=1\r\n");
}

TEST_F(IniFile, ReplacesTheValueOfAnExistingKey)
{
    const TIniFile ini(path_.c_str());
    ASSERT_FALSE(ini.WriteInteger("Installation", "LicenseAgreed", 1));
    const base::Error error = ini.WriteInteger("Installation", "LicenseAgreed", 0);
    ASSERT_FALSE(error) << Narrow(error.Message());
    EXPECT_EQ(FileBytes(), "[Installation]\r\nLicenseAgreed=0\r\n");
}

// The file before the write, the value written, and the file the private-profile service
// leaves: other sections, keys and comments kept, names matched without regard to case (their
// case kept), a missing section or key added; blank lines dropped and CRLF endings, as Wine's
// service rewrites the file.
struct MergeCase {
    const char* name;
    const char* before;
    int value;
    const char* after;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class IniFileMerge : public IniFile, public testing::WithParamInterface<MergeCase> {};

TEST_P(IniFileMerge, ChangesOnlyTheEntry)
{
    const MergeCase& c = GetParam();
    WriteFileBytes(c.before);
    const base::Error error = TIniFile(path_.c_str()).WriteInteger("Installation", "LicenseAgreed", c.value);
    ASSERT_FALSE(error) << Narrow(error.Message());
    EXPECT_EQ(FileBytes(), c.after);
}

const MergeCase kMergeCases[] = {
    {"OtherSectionsKeysAndCommentsKept",
     "; written by the installer\r\n[Paths]\r\nTarget=C:\\Lumbrel\r\n\r\n[Installation]\r\nStep=3\r\n"
     "LicenseAgreed=0\r\nUser=Jane\r\n\r\n[Tail]\r\nX=1\r\n",
     1,
     "; written by the installer\r\n[Paths]\r\nTarget=C:\\Lumbrel\r\n[Installation]\r\nStep=3\r\n"
     "LicenseAgreed=1\r\nUser=Jane\r\n[Tail]\r\nX=1\r\n"},
    {"SectionAddedAfterOthers", "[Paths]\r\nTarget=C:\\Lumbrel\r\n", 0,
     "[Paths]\r\nTarget=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=0\r\n"},
    {"KeyAddedToExistingSection", "[Installation]\r\nStep=3\r\n", 1, "[Installation]\r\nStep=3\r\nLicenseAgreed=1\r\n"},
    {"CaseOfExistingNamesKept", "[INSTALLATION]\r\nlicenseagreed=1\r\n", 0, "[INSTALLATION]\r\nlicenseagreed=0\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniFileMerge, testing::ValuesIn(kMergeCases),
                         [](const testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

// A write counts only once the file itself holds the entry: the program reads it back in the
// service's own terms. Whatever form the file had, a write the service made must be found there,
// and the service must read back what was written.
struct ReadBackCase {
    const char* name;
    std::string before;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

class IniFileReadBack : public IniFile, public testing::WithParamInterface<ReadBackCase> {};

TEST_P(IniFileReadBack, FindsWhatTheServiceWrote)
{
    WriteFileBytes(GetParam().before);
    for (const int value : {1, 0}) {
        SCOPED_TRACE(value);
        const base::Error error = TIniFile(path_.c_str()).WriteInteger("Installation", "LicenseAgreed", value);
        ASSERT_FALSE(error) << Narrow(error.Message()) << "\nthe file:\n" << FileBytes();
        EXPECT_EQ(::GetPrivateProfileIntA("Installation", "LicenseAgreed", -1, path_.c_str()), value);
    }
}

std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

const ReadBackCase kReadBackCases[] = {
    {"Utf8WithByteOrderMark", "\xEF\xBB\xBF[Paths]\r\nTarget=C:\\Lumbrel\r\n[Installation]\r\nLicenseAgreed=0\r\n"},
    {"Utf16LittleEndian", Utf16("[Paths]\r\nTarget=C\r\n[Installation]\r\nLicenseAgreed=0\r\n", false)},
    {"Utf16BigEndian", Utf16("[Paths]\r\nTarget=C\r\n[Installation]\r\nLicenseAgreed=0\r\n", true)},
    {"SpacesAroundNamesAndValues", " [Installation] \r\n\tLicenseAgreed = 0 \r\n"},
    {"LineFeedsOnly", "[Paths]\nX=1\n[Installation]\nLicenseAgreed=0\n"},
    // The first section of the name is the one the service updates, and the one read back.
    {"SectionTwice", "[Installation]\r\nStep=1\r\n[Other]\r\nY=2\r\n[installation]\r\nLicenseAgreed=0\r\n"},
    {"KeyTwice", "[Installation]\r\nLicenseAgreed=0\r\nLICENSEAGREED=1\r\n"},
    // Names that only begin or end like the section's, and the key in other places.
    {"SimilarNamesElsewhere",
     "LicenseAgreed=0\r\n[Installation2]\r\nLicenseAgreed=0\r\n[Paths]\r\nLicenseAgreedBy=x\r\n"
     "[Installation]\r\nLicenseAgreedBy=y\r\n"},
    {"NonAsciiTextAround", "[Pfade]\r\nZiel=C:\\Programme\\L\xFCmbrel\r\n[Installation]\r\nNutzer=J\xF6rg\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniFileReadBack, testing::ValuesIn(kReadBackCases),
                         [](const testing::TestParamInfo<ReadBackCase>& param) {
                             return std::string(param.param.name);
                         });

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
    const base::Error error = TIniFile(path_.c_str()).WriteInteger("Installation", "LicenseAgreed", 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(Narrow(error.Message()), "Unable to write to " + path_);
    // The service's refusal is the platform's, and its code is kept, though the text is fixed.
    EXPECT_NE(error.SystemCode(), 0u);
    EXPECT_EQ(error.ExitStatus(), base::kExitFailed);
}

}  // namespace
