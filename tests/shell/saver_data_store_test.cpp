#include "saver_data_store.h"

#include "random.h"
#include "saver_file_fixture.h"

#include <gtest/gtest.h>

namespace {

using shell::SaverDataStore;

class SaverDataStoreTest : public SaverFileFixture {
 protected:
  bool read(const QString& path, shell::SaverData& data) {
    return SaverDataStore::read({path, false, false, 1}, random_, data,
                                [this](const QString& line) { lines_ << line; });
  }

  platform::Random random_{5};
  QStringList lines_;
};

// The settings the window writes at its end are the ones the next start
// reads over the package's defaults, in the user's own store.
TEST_F(SaverDataStoreTest, WrittenSettingsAreReadBackAtTheNextStart) {
  package::PackageBuilder builder;
  builder.header.DefaultSeconds = 5;
  builder.texts[package::kSaverNameText] = "Store Test Saver";
  builder.items.push_back(item("first", ".jpg", false));
  const QString saver = writeSaver(builder);

  shell::SaverData first;
  ASSERT_TRUE(read(saver, first)) << first.failure.toStdString();
  EXPECT_EQ(first.settings.Seconds, 5);
  first.settings.Seconds = 17;
  SaverDataStore::writeSettings(first);

  shell::SaverData second;
  ASSERT_TRUE(read(saver, second)) << second.failure.toStdString();
  EXPECT_EQ(second.settings.Seconds, 17);
  EXPECT_TRUE(lines_.isEmpty()) << lines_.join(QLatin1Char('|')).toStdString();
}

TEST_F(SaverDataStoreTest, AFileWithoutAPackageFailsWithOneTraceLine) {
  const QString path = writeFile(QStringLiteral("empty.scr"), QByteArray("no package here"));
  shell::SaverData data;
  EXPECT_FALSE(read(path, data));
  ASSERT_EQ(lines_.size(), 1);
  EXPECT_EQ(lines_[0], QStringLiteral("ReadData failed: ") + data.failure);
  EXPECT_FALSE(data.failure.isEmpty());
}

}  // namespace
