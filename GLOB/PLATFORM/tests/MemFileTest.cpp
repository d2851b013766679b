/*
 * Drives a file held in memory through the general file interface, with one position shared by
 * reads, writes and seeks.
 */
#include "PLATFORM/files/MemFile.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemFile, ReadsWritesAndSeeksLikeAFile)
{
    CMemFile file("abcdef", 6);
    CFile& asFile = file;  // used through the file interface
    char buffer[8] = {};
    EXPECT_EQ(asFile.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(asFile.Read(buffer, 8), 2u);
    EXPECT_EQ(asFile.Read(buffer, 8), 0u);

    EXPECT_EQ(asFile.Seek(-2, CFile::end), 4u);
    // From position 4 of 6, X and Y replace "ef" and Z adds a seventh byte.
    asFile.Write("XYZ", 3);  // overwrites and grows
    EXPECT_EQ(asFile.GetLength(), 7u);
    asFile.SeekToBegin();
    asFile.Write("1", 1);
    EXPECT_EQ(std::string(file.Bytes().begin(), file.Bytes().end()), "1bcdXYZ");

    asFile.Seek(10, CFile::begin);  // past the end: a write fills the gap with zeros
    asFile.Write("!", 1);
    EXPECT_EQ(asFile.GetLength(), 11u);
    // Bytes 7 to 9 are the gap between the old end and the write at 10.
    EXPECT_EQ(file.Bytes()[8], 0);

    asFile.SetLength(3);
    // The position stood at 11 and is pulled back to the new end.
    EXPECT_EQ(asFile.GetPosition(), 3u);
    // 3 - 4 would lie before the start.
    EXPECT_THROW(asFile.Seek(-4, CFile::current), CFileException);
    asFile.Close();
    EXPECT_EQ(asFile.GetLength(), 0u);
}
