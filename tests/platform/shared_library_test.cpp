/*
 * Tries a library that does not exist and, on Linux, zlib, and checks that each failure gives a
 * null address or a closed library with an error naming what was missing.
 */
#include "shared_library.h"

#include <gtest/gtest.h>

namespace {

using platform::SharedLibrary;

TEST(SharedLibrary, AMissingFileIsAClearFailure) {
  SharedLibrary library(QStringLiteral("libsaverkit-no-such-library.so.7"));
  EXPECT_FALSE(library.isOpen());
  EXPECT_TRUE(library.errorString().contains(QStringLiteral("libsaverkit-no-such-library.so.7")))
      << library.errorString().toStdString();
  // Resolving in a library that did not open gives null.
  EXPECT_EQ(library.resolve("zlibVersion"), nullptr);
}

#ifdef __linux__
TEST(SharedLibrary, ResolvesTheFunctionsALibraryHasAndNamesTheOnesItLacks) {
  SharedLibrary library(QStringLiteral("libz.so.1"));
  ASSERT_TRUE(library.isOpen()) << library.errorString().toStdString();
  // Empty at this point, so the error checked at the end comes from the failed lookup.
  EXPECT_TRUE(library.errorString().isEmpty());
  auto version = reinterpret_cast<const char* (*)()>(library.resolve("zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version()[0], '1');
  EXPECT_EQ(library.resolve("saverkit_no_such_function"), nullptr);
  EXPECT_TRUE(library.errorString().contains(QStringLiteral("saverkit_no_such_function")))
      << library.errorString().toStdString();
}
#endif

}  // namespace
