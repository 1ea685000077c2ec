// The commands' file-name lookup: what the name's own string holds after each outcome, for a
// plain file, a pack entry, a name the pack lacks, no usable pack and names of every length.
#include "runtime/files/media_lookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "runtime/core/rt_string.h"
#include "runtime/files/media_pack.h"
#include "tests/support/pack_writer.h"
#include "tests/support/test_folder.h"

namespace {

class MediaLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_short_test_folder("lookup");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(create_media_packs());
    // Entry names carry the process id: test processes run side by side in /tmp.
    tag_ = "zt" + std::to_string(getpid()) + "_";
  }
  void TearDown() override {
    delete_media_packs();
    EXPECT_TRUE(remove_test_folder(dir_));
  }
  // Points the lookup record at a pack holding one entry.
  void UsePackWith(const std::string& entry) {
    PackWriter writer(false);
    writer.AddEntry(entry, {'p', 'k'});
    const std::string pack = dir_ + "/media.pak";
    ASSERT_TRUE(write_file(pack, writer.Finish()));
    std::strcpy(media_packs[1]->pack_path, pack.c_str());
  }
  std::string dir_, tag_;
};

TEST_F(MediaLookupTest, TheStringHoldsThePathFoundOrWhatTheLookupLeft) {
  const std::string plain = dir_ + "/plain.txt";
  ASSERT_TRUE(write_file(plain, {'x'}));
  const std::string entry = tag_ + "Entry.bin";
  UsePackWith(entry);

  RtString name(plain.c_str());
  EXPECT_EQ(resolve_media_name(&name), MediaLookup::kFound);
  EXPECT_STREQ(name.CStr(), plain.c_str());

  name = RtString(entry.c_str());
  EXPECT_EQ(resolve_media_name(&name), MediaLookup::kFound);
  EXPECT_STREQ(name.CStr(), media_packs[1]->temp_path);
  EXPECT_EQ(std::string(name.CStr()).rfind("/tmp/sbx_", 0), 0u) << name.CStr();
  EXPECT_EQ(name.Length(), static_cast<int32_t>(std::strlen(name.CStr())));
  EXPECT_EQ(read_file(name.CStr()), (std::vector<uint8_t>{'p', 'k'}));

  // Searched in the pack and not there: the lookup empties the string.
  name = RtString((tag_ + "absent.bin").c_str());
  EXPECT_EQ(resolve_media_name(&name), MediaLookup::kMissing);
  EXPECT_EQ(name.Length(), 0);

  // No pack to search: the name stays as given.
  std::strcpy(media_packs[1]->pack_path, "");
  name = RtString((tag_ + "absent.bin").c_str());
  EXPECT_EQ(resolve_media_name(&name), MediaLookup::kMissing);
  EXPECT_STREQ(name.CStr(), (tag_ + "absent.bin").c_str());

  name = RtString();
  EXPECT_EQ(resolve_media_name(&name), MediaLookup::kMissing);
  EXPECT_EQ(name.Length(), 0);
}

TEST_F(MediaLookupTest, NamesLongerThanAnyPathBufferStayWhole) {
  UsePackWith(tag_ + "entry.bin");
  const CurrentFolder here(dir_);
  ASSERT_TRUE(here.ok());
  ASSERT_TRUE(write_file("plain.txt", {'x'}));
  for (size_t length : {size_t{259}, size_t{260}, size_t{1023}, size_t{1024}, size_t{3000}}) {
    SCOPED_TRACE(length);
    // The plain file reached through a relative path of "./" steps (one ".//" for the parity).
    size_t rest = length - std::strlen("plain.txt");
    std::string path = rest % 2 != 0 ? ".//" : "";
    for (rest -= path.size(); rest > 0; rest -= 2) path += "./";
    path += "plain.txt";
    RtString name(path.c_str());
    ASSERT_EQ(name.Length(), static_cast<int32_t>(length));
    EXPECT_EQ(resolve_media_name(&name), MediaLookup::kFound);
    EXPECT_STREQ(name.CStr(), path.c_str());
  }
}

}  // namespace
