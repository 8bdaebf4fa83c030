// The module's compiled-in resources, reached through the Windows resource calls: every
// resource is found by name and type without regard to case, only in the image that holds
// it, and its bytes are exactly those of the file in resources/.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WinResources.h"

namespace
{

std::vector<unsigned char> ReadResourceFile(const std::string& name)
{
  std::ifstream file(std::string(VUNO_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The handle of the image this test runs in, which also holds the resource table.
HMODULE ThisImage()
{
  static const char anchor = 0;
  HMODULE module = nullptr;
  EXPECT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, &anchor, &module));
  return module;
}

struct Lookup
{
  const char* mName; // as the framework asks for it
  const char* mType;
  const char* mFile; // in resources/
};

// The names the editor's picture and font loading builds ("%s@%dx%s", type from the
// extension), and the same names in other cases.
const Lookup kLookups[] = {
    {"BG@2x.png", "PNG", "BG@2x.png"},       {"SKNOB@2x.png", "PNG", "SKNOB@2x.png"},
    {"BKNOB@2x.png", "PNG", "BKNOB@2x.png"}, {"BUTTON@2x.png", "PNG", "BUTTON@2x.png"},
    {"OVER@2x.png", "PNG", "OVER@2x.png"},   {"Roboto-Regular.ttf", "TTF", "Roboto-Regular.ttf"},
    {"bg@2X.PNG", "png", "BG@2x.png"},       {"ROBOTO-REGULAR.TTF", "ttf", "Roboto-Regular.ttf"},
    {"Over@2x.Png", "Png", "OVER@2x.png"},
};

TEST(ModuleResources, EveryResourceIsFoundWithTheFilesBytes)
{
  const HMODULE module = ThisImage();
  ASSERT_NE(module, nullptr);
  for (const Lookup& lookup : kLookups)
  {
    SCOPED_TRACE(std::string(lookup.mName) + " / " + lookup.mType);
    const HRSRC found = FindResourceA(module, lookup.mName, lookup.mType);
    ASSERT_NE(found, nullptr);
    const HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    const std::vector<unsigned char> expected = ReadResourceFile(lookup.mFile);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(SizeofResource(module, found), expected.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + expected.size()), expected);
  }
}

TEST(ModuleResources, TableHoldsTheSixResourcesNamedInCapitals)
{
  ASSERT_EQ(win32::kModuleResourceCount, 6u);
  const char* const expected[6][2] = {{"BG@2X.PNG", "PNG"},    {"SKNOB@2X.PNG", "PNG"},
                                      {"BKNOB@2X.PNG", "PNG"}, {"BUTTON@2X.PNG", "PNG"},
                                      {"OVER@2X.PNG", "PNG"},  {"ROBOTO-REGULAR.TTF", "TTF"}};
  for (size_t i = 0; i < 6; ++i)
  {
    EXPECT_STREQ(win32::kModuleResources[i].mName, expected[i][0]);
    EXPECT_STREQ(win32::kModuleResources[i].mType, expected[i][1]);
  }
}

TEST(ModuleResources, WrongNamesTypesAndArgumentsFindNothing)
{
  const HMODULE module = ThisImage();
  struct Miss
  {
    const char* mName;
    const char* mType;
  };
  const Miss misses[] = {
      {"BG@2X.PNG", "TTF"},          // right name, other resource's type
      {"ROBOTO-REGULAR.TTF", "PNG"}, // and the other way round
      {"BG.png", "PNG"},             // only the double-resolution pictures are stored
      {"BG@2X", "PNG"},              // a prefix of a stored name
      {"BG@2X.PNG.", "PNG"},         // a stored name with more after it
      {"BG@2X.PNG", "PN"},           // a prefix of the type
      {"", "PNG"},
      {"BG@2X.PNG", ""},
      {nullptr, "PNG"},
      {"BG@2X.PNG", nullptr},
      {reinterpret_cast<LPCSTR>(1), "PNG"}, // integer identifiers
      {"BG@2X.PNG", reinterpret_cast<LPCSTR>(10)},
  };
  for (const Miss& miss : misses)
    EXPECT_EQ(FindResourceA(module, miss.mName, miss.mType), nullptr)
        << (reinterpret_cast<uintptr_t>(miss.mName) < 0x10000 ? "(id)" : miss.mName) << " / "
        << (reinterpret_cast<uintptr_t>(miss.mType) < 0x10000 ? "(id)" : miss.mType);
}

TEST(ModuleResources, OnlyTheImageHoldingTheTableHasTheResources)
{
  const HMODULE module = ThisImage();
  // The C library's image: a loaded module without these resources.
  HMODULE libc = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(stdout), &libc));
  ASSERT_NE(libc, module);
  const HMODULE notABase = reinterpret_cast<HMODULE>(reinterpret_cast<char*>(module) + 16);
  for (HMODULE other : {libc, notABase, static_cast<HMODULE>(nullptr)})
    EXPECT_EQ(FindResourceA(other, "BG@2X.PNG", "PNG"), nullptr);

  // A resource found in this image does not load through another handle.
  const HRSRC found = FindResourceA(module, "BG@2X.PNG", "PNG");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(LoadResource(libc, found), nullptr);
  EXPECT_EQ(SizeofResource(libc, found), 0u);
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
}

TEST(ModuleResources, HandlesThatAreNotResourcesGiveNothing)
{
  const HMODULE module = ThisImage();
  int notAResource[8] = {};
  const HRSRC bogus = reinterpret_cast<HRSRC>(notAResource);
  EXPECT_EQ(LoadResource(module, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(module, nullptr), 0u);
  EXPECT_EQ(LoadResource(module, bogus), nullptr);
  EXPECT_EQ(SizeofResource(module, bogus), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

} // namespace
