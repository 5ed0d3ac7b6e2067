// File and memory streams: 64-bit positions, checked writes and reads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "cipher/CXstream.h"
#include "cipher_test_support.h"

using namespace cipher_test;

namespace {

// Gives each test an empty directory of its own and deletes it with its contents afterwards, so
// that file names such as "x" cannot clash between tests.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the template must be a writable
        // string; afterwards tmpl holds the real path.
        std::string tmpl = (std::filesystem::temp_directory_path() / "cxstream-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string file(const char *name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(ScratchFolder, FileStreamWritesReadsAndSeeks)
{
    const bytes data = pattern(100000, 71);
    {
        // The inner scope ends the writing stream before the same file is opened again for
        // reading.
        TCX_filestream f(file("a.bin"), TCX_filemode::Create);
        f.Write(data.data(), data.size());
        EXPECT_EQ(f.Size(), data.size());
        EXPECT_EQ(f.Position(), data.size());
        f.Flush();
        f.Close();
        EXPECT_FALSE(f.IsOpen());
        EXPECT_THROW(f.Write(data.data(), 1), ECX_stream);
    }
    TCX_filestream f(file("a.bin"), TCX_filemode::OpenRead);
    // Ten bytes more than the file holds, so that Read has to report a short count.
    bytes back(data.size() + 10);
    EXPECT_EQ(f.Read(back.data(), back.size()), data.size());  // short only at the end
    back.resize(data.size());
    EXPECT_EQ(back, data);
    EXPECT_EQ(f.Seek(-10, TCX_seekorigin::soEnd), data.size() - 10);
    std::uint8_t tail[10];
    f.ReadBuffer(tail, 10);
    EXPECT_TRUE(std::equal(tail, tail + 10, data.end() - 10));
    // At the end of the file ReadBuffer raises when it cannot deliver the full count, whereas Read
    // just returns 0.
    EXPECT_THROW(f.ReadBuffer(tail, 1), ECX_stream);
    EXPECT_EQ(f.Read(tail, 10), 0u);
}

TEST_F(ScratchFolder, SixtyFourBitPositions)
{
    // A sparse file past 4 GiB: positions and sizes keep their high bits.
    TCX_filestream f(file("big.bin"), TCX_filemode::Create);
    // This is 5,368,709,123. Cut to 32 bits it would become 1,073,741,827, so a lost high half
    // would show up in the size.
    const std::uint64_t far = (std::uint64_t{5} << 30) + 3;
    f.SetPosition(far);
    f.Write("xy", 2);
    EXPECT_EQ(f.Size(), far + 2);
    f.SetPosition(far);
    char buf[2];
    f.ReadBuffer(buf, 2);
    EXPECT_EQ(std::string(buf, 2), "xy");
    f.SetSize(10);
    EXPECT_EQ(f.Size(), 10u);
}

TEST_F(ScratchFolder, OpeningRules)
{
    EXPECT_THROW(TCX_filestream(file("missing"), TCX_filemode::OpenRead), ECX_stream);
    { TCX_filestream f(file("x"), TCX_filemode::CreateNew, 0600); }
    EXPECT_THROW(TCX_filestream(file("x"), TCX_filemode::CreateNew), ECX_stream);
    // Mode 0600 must reach the file system, leaving no rights for group or others.
    EXPECT_EQ(std::filesystem::status(file("x")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        TCX_filestream f(file("x"), TCX_filemode::Create);
        f.Write("abc", 3);
    }
    // Create accepts an existing file and empties it, unlike CreateNew, which refuses it.
    TCX_filestream f(file("x"), TCX_filemode::Create);  // truncates
    EXPECT_EQ(f.Size(), 0u);
}

TEST(FileStream, FullDeviceRaisesOnWrite)
{
    // On Linux this device fails each write with "no space left", which tests the error path
    // without filling a disk.
    TCX_filestream f("/dev/full", TCX_filemode::OpenReadWrite);
    const bytes data = pattern(100, 72);
    EXPECT_THROW(f.Write(data.data(), data.size()), ECX_stream);
}

TEST(MemoryStream, GrowsSeeksAndCuts)
{
    TCX_memorystream m;
    const bytes data = pattern(10000, 73);
    m.Write(data.data(), data.size());
    EXPECT_EQ(m.Size(), 10000u);
    m.SetPosition(20000);  // writing past the end fills the gap with zeros
    // One byte at position 20,000 makes the size 20,001.
    m.Write("z", 1);
    EXPECT_EQ(m.Size(), 20001u);
    EXPECT_EQ(m.Memory()[15000], 0);
    EXPECT_EQ(m.Memory()[20000], 'z');
    EXPECT_TRUE(std::equal(data.begin(), data.end(), m.Memory()));
    m.SetSize(5);
    // Cutting the stream to 5 bytes also pulls the position back from 20,001 to the new end.
    EXPECT_EQ(m.Position(), 5u);
    EXPECT_EQ(m.Seek(-2, TCX_seekorigin::soEnd), 3u);
    std::uint8_t two[4];
    // The seek to 3 leaves two of the five bytes, so asking for four gives two.
    EXPECT_EQ(m.Read(two, 4), 2u);
    EXPECT_THROW(m.Seek(-1, TCX_seekorigin::soBeginning), ECX_stream);
    m.Clear();
    EXPECT_EQ(m.Size(), 0u);
    EXPECT_EQ(m.Position(), 0u);
}

TEST(MemoryStream, CopyFromRaisesWhenTheSourceEnds)
{
    TCX_memorystream a, b;
    const bytes data = pattern(70000, 74);
    a.Write(data.data(), data.size());
    a.SetPosition(0);
    EXPECT_EQ(b.CopyFrom(a, 70000), 70000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), b.Memory()));
    // Ten bytes are left and twenty are asked for, so CopyFrom must raise instead of returning a
    // short count.
    a.SetPosition(69990);
    EXPECT_THROW(b.CopyFrom(a, 20), ECX_stream);
}

} // namespace
